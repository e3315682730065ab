/*
 * Base implementation of an effect's parameter object, which the host drives by parameter
 * identifier and index. The identifier-based calls look the parameter up in the parameter manager
 * behind the host-call barrier, so a throw or failed allocation is answered as an error under the
 * call's name. Initialize makes the controller, automation and transport wrappers, connects the
 * manager and the packet dispatcher to them, and runs the derived class's EffectInit. The one
 * controls chunk is built by BuildChunkData from every parameter not filtered on save, and read
 * back by SetChunk and CompareActiveChunk. GetChunkSize must come before GetChunk.
 */
#include "AAX_CEffectParameters.h"

#include "AAX_Assert.h"
#include "AAX_CHostServices.h"
#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_HostCallBarrier.h"
#include "AAX_IParameter.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Assertions of this class are reported under this file name.
constexpr const char* kSourceFile = "AAX_CEffectParameters";

// Runs work on the named parameter behind the host-call barrier: the
// parameter is the plug-in's object, and a throw out of it (or a failed
// allocation) is answered under the caller's name. An identifier that names
// no parameter is refused.
template <class Manager, class Work>
AAX_Result WithParameter(const char* caller, Manager& manager, AAX_CParamID identifier, Work&& work) noexcept
{
    // The lookup itself sits inside the barrier, because a lookup by identifier builds a text key
    // and can throw.
    return AAX::GuardHostCall(caller,
                              [&]() -> AAX_Result
                              {
                                  auto* parameter = manager.GetParameterByID(identifier);
                                  if (parameter == nullptr)
                                      return AAX_ERROR_INVALID_PARAMETER_ID;
                                  return work(*parameter);
                              });
}

// Answers a value read from the named parameter; refuses a null out pointer.
template <class T, class Read>
AAX_Result ReadParameter(const char* caller, const AAX_CParameterManager& manager, AAX_CParamID identifier,
                         T* out, Read read) noexcept
{
    // The out pointer is checked before the lookup; for an unknown identifier it is left
    // untouched.
    if (out == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return WithParameter(caller, manager, identifier,
                         [&](const AAX_IParameter& parameter)
                         {
                             *out = read(parameter);
                             return AAX_Result{AAX_SUCCESS};
                         });
}

// Applies a change to the named parameter.
template <class Change>
AAX_Result ChangeParameter(const char* caller, AAX_CParameterManager& manager, AAX_CParamID identifier,
                           Change change) noexcept
{
    return WithParameter(caller, manager, identifier,
                         [&](AAX_IParameter& parameter)
                         {
                             change(parameter);
                             return AAX_Result{AAX_SUCCESS};
                         });
}

// Sets out to the longest line of the shortened name's first 255 characters
// that fits the length, the first of equal ones; when none fits, to the
// text's first characters (nothing for a length below 1). An empty name
// leaves out as it was.
void SetNameOfLength(const char* shortenedName, int32_t length, AAX_IString& out)
{
    constexpr size_t kMaxNameLength = 255;
    // Only the first 255 characters are considered, so a line past them never counts.
    const std::string text = std::string(shortenedName).substr(0, kMaxNameLength);
    if (text.empty())
        return;

    size_t best = 0;
    // Walks the lines split at newlines, and ends once start passes the text's end. Example: for
    // "Gain\nGn\nG" with length 3, "Gain" (4) is skipped, "Gn" (2) is taken and "G" is ignored as
    // not longer. With length 1, only "G" fits. A trailing newline adds an empty last line, which
    // never wins.
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const size_t size = end - start;
        if (size > best && static_cast<int64_t>(size) <= length)
        {
            out.Set(text.substr(start, size).c_str());
            best = size;
        }
        start = end + 1;
    }
    // No line fits. For "Gain\nGn" with length 1, the result is "G", the text's first character. A
    // first line longer than the length is cut to it.
    if (best == 0)
        out.Set(length < 1 ? "" : text.substr(0, static_cast<size_t>(length)).c_str());
}

// The identifier as a key of the filtered set; null is the empty identifier.
std::string IdentifierKey(AAX_CParamID identifier)
{
    // Lets IsFilteredOnSave accept null. FilterParameterIDOnSave never stores null, so only a
    // stored empty identifier can match it.
    return identifier != nullptr ? std::string(identifier) : std::string();
}

// Moves the position by a delta and keeps it between 0 and 1.
double OffsetNormalizedValue(double current, double delta)
{
    // Example: 0.9 with delta 0.25 gives 1.0, and 0.1 with delta -0.3 gives 0.0.
    double value = current + delta;
    if (value > 1.0)
        value = 1.0;
    if (value < 0.0)
        value = 0.0;
    return value;
}

// Asks the object for its parameter count; a failure is traced under the
// caller's name.
AAX_Result CountParameters(const AAX_IEffectParameters& effect, const char* caller, int32_t& count)
{
    // Goes through the virtual GetNumberOfParameters, so a derived class's count is the one used
    // for set-up and for chunks.
    const AAX_Result result = effect.GetNumberOfParameters(&count);
    if (result != AAX_SUCCESS)
        AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical,
                                 "%s - error getting the number of parameters", caller);
    return result;
}

struct ValueKind;

// A parameter's current value, held as the first kind of the table below
// that the parameter answers; no kind when it answers none.
struct CurrentValue
{
    // Points into kValueKinds, a static table, so the pointer stays valid for as long as the value
    // is used.
    const ValueKind* kind = nullptr;
    float asFloat = 0.0f;
    int32_t asInt32 = 0;
    bool asBool = false;
    double asDouble = 0.0;
    AAX_CString asString;
};

// What the controls chunk does with one kind of parameter value: read the
// parameter's value as the kind, write its entry, set the parameter from
// the chunk's entry of that name, and compare the value with that entry.
// Floats and doubles have "d_" entries and compare at float precision,
// integers and booleans "l_" entries, texts "r_" entries. A stored number
// that is not finite would pass the taper's bounds unchanged and never
// compare equal again: the parameter keeps its value instead.
struct ValueKind
{
    bool (*read)(const AAX_IParameter& parameter, CurrentValue& value);
    void (*write)(AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value);
    void (*restore)(AAX_CChunkDataParser& chunk, const char* name, AAX_IParameter& parameter);
    bool (*matches)(AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value);
};

// In the order in which a parameter is asked for its value.
const ValueKind kValueKinds[] = {
    {// float
     [](const AAX_IParameter& parameter, CurrentValue& value)
     { return parameter.GetValueAsFloat(&value.asFloat); },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     { chunk.AddDouble(name, static_cast<double>(value.asFloat)); },
     [](AAX_CChunkDataParser& chunk, const char* name, AAX_IParameter& parameter)
     {
         // Floats are stored as doubles, so a value such as 0.1f comes back exactly through the
         // cast to float.
         double stored = 0.0;
         if (chunk.FindDouble(name, &stored) && std::isfinite(stored))
             parameter.SetValueWithFloat(static_cast<float>(stored));
     },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     {
         double stored = 0.0;
         // The stored double is narrowed to float before comparing, which is the same value that
         // restore would set.
         return chunk.FindDouble(name, &stored) && static_cast<float>(stored) == value.asFloat;
     }},
    {// 32-bit integer
     [](const AAX_IParameter& parameter, CurrentValue& value)
     { return parameter.GetValueAsInt32(&value.asInt32); },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     { chunk.AddInt32(name, value.asInt32); },
     [](AAX_CChunkDataParser& chunk, const char* name, AAX_IParameter& parameter)
     {
         int32_t stored = 0;
         if (chunk.FindInt32(name, &stored))
             parameter.SetValueWithInt32(stored);
     },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     {
         int32_t stored = 0;
         return chunk.FindInt32(name, &stored) && stored == value.asInt32;
     }},
    {// boolean
     [](const AAX_IParameter& parameter, CurrentValue& value)
     { return parameter.GetValueAsBool(&value.asBool); },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     { chunk.AddInt32(name, value.asBool ? 1 : 0); },
     [](AAX_CChunkDataParser& chunk, const char* name, AAX_IParameter& parameter)
     {
         // Booleans share the l_ entry format with integers. True is written as 1, and any nonzero
         // stored value restores true.
         int32_t stored = 0;
         if (chunk.FindInt32(name, &stored))
             parameter.SetValueWithBool(stored != 0);
     },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     {
         int32_t stored = 0;
         return chunk.FindInt32(name, &stored) && (stored != 0) == value.asBool;
     }},
    {// double
     [](const AAX_IParameter& parameter, CurrentValue& value)
     { return parameter.GetValueAsDouble(&value.asDouble); },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     { chunk.AddDouble(name, value.asDouble); },
     [](AAX_CChunkDataParser& chunk, const char* name, AAX_IParameter& parameter)
     {
         double stored = 0.0;
         if (chunk.FindDouble(name, &stored) && std::isfinite(stored))
             parameter.SetValueWithDouble(stored);
     },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     {
         double stored = 0.0;
         // Doubles are compared at float precision, so two values that differ only beyond float's
         // resolution count as equal.
         return chunk.FindDouble(name, &stored) &&
                static_cast<float>(stored) == static_cast<float>(value.asDouble);
     }},
    {// text
     [](const AAX_IParameter& parameter, CurrentValue& value)
     { return parameter.GetValueAsString(&value.asString); },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     { chunk.AddString(name, value.asString); },
     [](AAX_CChunkDataParser& chunk, const char* name, AAX_IParameter& parameter)
     {
         AAX_CString stored;
         if (chunk.FindString(name, &stored))
             parameter.SetValueWithString(stored);
     },
     [](AAX_CChunkDataParser& chunk, const char* name, const CurrentValue& value)
     {
         AAX_CString stored;
         return chunk.FindString(name, &stored) && stored == value.asString;
     }},
};

// Tries the kinds in table order until one read succeeds, so a parameter that answers a float is
// saved as a float even if it would also answer an integer. A failed try may have written its own
// field, but only the recorded kind's field is used afterwards. SetChunk and CompareActiveChunk
// choose the kind the same way, so saving and loading agree while the parameter answers the same
// way.
CurrentValue ReadCurrentValue(const AAX_IParameter& parameter)
{
    CurrentValue value;
    for (const ValueKind& kind : kValueKinds)
    {
        if (kind.read(parameter, value))
        {
            value.kind = &kind;
            break;
        }
    }
    return value;
}
} // namespace

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    ReleaseHostInterfaces();
}

// All four version ids answer the same primary pointer, with one reference added through it. Other
// ids go to the base, which answers IACFUnknown.
ACFRESULT AAX_CEffectParameters::InternalQueryInterface(const acfIID& riid, void** ppvObjOut)
{
    if (ppvObjOut == nullptr)
        return ACF_E_INVALIDARG;
    if (riid == IID_IAAXEffectParametersV1 || riid == IID_IAAXEffectParametersV2 ||
        riid == IID_IAAXEffectParametersV3 || riid == IID_IAAXEffectParametersV4)
    {
        AAX_IEffectParameters* primary = this;
        *ppvObjOut = primary;
        primary->AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface(riid, ppvObjOut);
}

// Undoes Initialize's connections. It is the common end of the destructor, Uninitialize, a
// repeated Initialize and a failed one.
void AAX_CEffectParameters::ReleaseHostInterfaces()
{
    // The parameters go first: each unregisters from the automation delegate.
    mParameterManager.RemoveAllParameters();
    // The dispatcher is detached from the controller before the controller wrapper is destroyed.
    mPacketDispatcher.Initialize(nullptr, this);
    mController.reset();
    mAutomationDelegate.reset();
    mTransport.reset();
}

AAX_Result AAX_CEffectParameters::Initialize(IACFUnknown* iController)
{
    // A throw out of the derived class's set-up is answered as an error, and
    // what was made goes again: the derived class's Uninitialize takes back
    // its own part, then the wrappers and parameters go.
    return AAX::GuardHostCall(
        "AAX_CEffectParameters::Initialize",
        [&]() -> AAX_Result
        {
            // A second Initialize replaces the first one's wrappers, and with
            // them the parameters that talk to its automation delegate.
            if (mController || mAutomationDelegate || mTransport)
                ReleaseHostInterfaces();

            mController = std::make_unique<AAX_VController>(iController);
            mAutomationDelegate = std::make_unique<AAX_VAutomationDelegate>(iController);
            mTransport = std::make_unique<AAX_VTransport>(iController);
            // The manager and dispatcher are connected before EffectInit, so the derived class's
            // set-up already works with them.
            mParameterManager.Initialize(mAutomationDelegate.get());
            mPacketDispatcher.Initialize(mController.get(), this);

            const AAX_Result result = EffectInit();
            // An EffectInit error is returned as is, and the bypass filter and chunked-parameter
            // count below are then not set.
            if (result != AAX_SUCCESS)
                return result;

            AAX_CString bypassID;
            // Gives an empty identifier when the manager holds no master bypass. A bypass that is
            // found is kept out of saved, restored and compared chunks.
            GetMasterBypassParameter(&bypassID);
            FilterParameterIDOnSave(bypassID.Get());

            int32_t numParameters = 0;
            if (CountParameters(*this, "AAX_CEffectParameters::Initialize", numParameters) == AAX_SUCCESS &&
                numParameters > 0)
            {
                // Example: 10 parameters with the bypass filtered give 9 chunked parameters. The
                // count is left unchanged when counting fails or finds none.
                mNumChunkedParameters = numParameters - static_cast<int32_t>(mFilteredParameterIDs.size());
                AAX_ASSERT_AT(kSourceFile, 137, mNumChunkedParameters >= 0);
            }
            return AAX_SUCCESS;
        },
        [this]
        {
            AAX::GuardHostCall("AAX_CEffectParameters::Initialize", [this] { return Uninitialize(); });
            ReleaseHostInterfaces();
        });
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    ReleaseHostInterfaces();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID inNotificationType,
                                                       const void* inNotificationData,
                                                       uint32_t inNotificationDataSize)
{
    // Only the preview-state notification carrying at least four bytes is acted on; anything else
    // is answered with success.
    if (inNotificationType != AAX_eNotificationEvent_ASPreviewState || inNotificationData == nullptr ||
        inNotificationDataSize < sizeof(int32_t))
        return AAX_SUCCESS;
    int32_t state = 0;
    // Copied rather than read through a cast, so the host's buffer need not be aligned for
    // int32_t.
    std::memcpy(&state, inNotificationData, sizeof(state));
    return AAX::GuardHostCall("AAX_CEffectParameters::NotificationReceived",
                              [&]() -> AAX_Result
                              {
                                  // The preview parameter is optional; without one, the state is
                                  // ignored.
                                  if (AAX_IParameter* preview =
                                          mParameterManager.GetParameterByID(AAX_PreviewParameterID))
                                      preview->SetValueWithBool(state != 0);
                                  return AAX_SUCCESS;
                              });
}

// Answers the manager's count. CountParameters calls this method virtually, so an override here
// decides the count used for chunks and set-up.
AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* oNumControls) const
{
    if (oNumControls == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *oNumControls = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_IString* oIDString) const
{
    if (oIDString == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    // A look-up by identifier makes the key as a text.
    return AAX::GuardHostCall("AAX_CEffectParameters::GetMasterBypassParameter",
                              [&]() -> AAX_Result
                              {
                                  const bool hasBypass = mParameterManager.GetParameterByID(
                                                             AAX_MasterBypassParameterID) != nullptr;
                                  oIDString->Set(hasBypass ? AAX_MasterBypassParameterID : "");
                                  return AAX_SUCCESS;
                              });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID iParameterID,
                                                            AAX_CBoolean* oAutomatable) const
{
    if (oAutomatable == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *oAutomatable = 0;
    // The out value was cleared just before, so an unknown identifier leaves 0 together with the
    // error.
    return ReadParameter("AAX_CEffectParameters::GetParameterIsAutomatable", mParameterManager, iParameterID,
                         oAutomatable,
                         [](const AAX_IParameter& parameter)
                         { return static_cast<AAX_CBoolean>(parameter.Automatable() ? 1 : 0); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID iParameterID,
                                                            int32_t* oNumSteps) const
{
    if (oNumSteps == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return WithParameter("AAX_CEffectParameters::GetParameterNumberOfSteps", mParameterManager, iParameterID,
                         [&](const AAX_IParameter& parameter) -> AAX_Result
                         {
                             const uint32_t numSteps = parameter.GetNumberOfSteps();
                             // Example: a parameter with 3000000000 steps does not fit in int32_t
                             // and is answered as an overflow, with *oNumSteps unchanged.
                             if (numSteps > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
                                 return AAX_ERROR_SIGNED_INT_OVERFLOW;
                             *oNumSteps = static_cast<int32_t>(numSteps);
                             return AAX_SUCCESS;
                         });
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID iParameterID, AAX_IString* oName) const
{
    if (oName == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return AAX::GuardHostCall("AAX_CEffectParameters::GetParameterName",
                              [&]() -> AAX_Result
                              {
                                  const AAX_IParameter* parameter =
                                      mParameterManager.GetParameterByID(iParameterID);
                                  // An unknown identifier gives an empty name and still answers
                                  // success.
                                  oName->Set(parameter != nullptr ? parameter->Name().Get() : "");
                                  return AAX_SUCCESS;
                              });
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength(AAX_CParamID iParameterID, AAX_IString* oName,
                                                           int32_t iNameLength) const
{
    if (oName == nullptr)
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    return AAX::GuardHostCall(
        "AAX_CEffectParameters::GetParameterNameOfLength",
        [&]() -> AAX_Result
        {
            const AAX_IParameter* parameter = mParameterManager.GetParameterByID(iParameterID);
            // The shortened name for iNameLength may hold several newline-separated lines, and
            // SetNameOfLength picks the longest one that fits.
            if (parameter == nullptr)
                oName->Set("");
            else
                SetNameOfLength(parameter->ShortenedName(iNameLength).Get(), iNameLength, *oName);
            return AAX_SUCCESS;
        });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID iParameterID,
                                                                     double* oValue) const
{
    return ReadParameter(
        "AAX_CEffectParameters::GetParameterDefaultNormalizedValue", mParameterManager, iParameterID, oValue,
        [](const AAX_IParameter& parameter) { return parameter.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::SetParameterDefaultNormalizedValue(AAX_CParamID iParameterID, double iValue)
{
    return ChangeParameter("AAX_CEffectParameters::SetParameterDefaultNormalizedValue", mParameterManager,
                           iParameterID,
                           [&](AAX_IParameter& parameter) { parameter.SetNormalizedDefaultValue(iValue); });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID iParameterID,
                                                   AAX_EParameterType* oParameterType) const
{
    return ReadParameter("AAX_CEffectParameters::GetParameterType", mParameterManager, iParameterID,
                         oParameterType, [](const AAX_IParameter& parameter) { return parameter.GetType(); });
}

AAX_Result
AAX_CEffectParameters::GetParameterOrientation(AAX_CParamID iParameterID,
                                               AAX_EParameterOrientation* oParameterOrientation) const
{
    return ReadParameter("AAX_CEffectParameters::GetParameterOrientation", mParameterManager, iParameterID,
                         oParameterOrientation,
                         [](const AAX_IParameter& parameter) { return parameter.GetOrientation(); });
}

AAX_Result AAX_CEffectParameters::GetParameter(AAX_CParamID iParameterID, AAX_IParameter** oParameter)
{
    if (oParameter == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *oParameter = nullptr;
    // The out pointer was cleared first, so an unknown identifier leaves null. What is answered is
    // the manager's own parameter object.
    return WithParameter("AAX_CEffectParameters::GetParameter", mParameterManager, iParameterID,
                         [&](AAX_IParameter& parameter)
                         {
                             *oParameter = &parameter;
                             return AAX_Result{AAX_SUCCESS};
                         });
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID iParameterID, int32_t* oControlIndex) const
{
    if (oControlIndex == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    // The search asks each parameter for its identifier.
    return AAX::GuardHostCall("AAX_CEffectParameters::GetParameterIndex",
                              [&]() -> AAX_Result
                              {
                                  *oControlIndex = mParameterManager.GetParameterIndex(iParameterID);
                                  // The manager answers a negative index for an identifier it does
                                  // not hold, and that index is still written out with the error.
                                  return *oControlIndex < 0 ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
                              });
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t iControlIndex,
                                                          AAX_IString* oParameterIDString) const
{
    if (oParameterIDString == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return AAX::GuardHostCall(
        "AAX_CEffectParameters::GetParameterIDFromIndex",
        [&]() -> AAX_Result
        {
            const AAX_IParameter* parameter = mParameterManager.GetParameter(iControlIndex);
            // An index out of range writes an empty identifier and answers an invalid id.
            oParameterIDString->Set(parameter != nullptr ? parameter->Identifier() : "");
            return parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
        });
}

AAX_Result AAX_CEffectParameters::GetParameterValueInfo(AAX_CParamID /*iParameterID*/, int32_t /*iSelector*/,
                                                        int32_t* oValue) const
{
    // Zeroed so that a caller reading it despite the error sees 0.
    if (oValue != nullptr)
        *oValue = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString(AAX_CParamID iParameterID, double* oValue,
                                                              const AAX_IString& iValueString) const
{
    if (oValue == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return WithParameter(
        "AAX_CEffectParameters::GetParameterValueFromString", mParameterManager, iParameterID,
        [&](const AAX_IParameter& parameter) -> AAX_Result
        {
            double value = 0.0;
            // The parameter receives its own copy of the host's text. A text it cannot parse
            // leaves *oValue unchanged.
            if (!parameter.GetNormalizedValueFromString(AAX_CString(iValueString.Get()), &value))
                return AAX_ERROR_INVALID_STRING_CONVERSION;
            *oValue = value;
            return AAX_SUCCESS;
        });
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID iParameterID, double iValue,
                                                              AAX_IString* oValueString,
                                                              int32_t iMaxLength) const
{
    if (oValueString == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return WithParameter("AAX_CEffectParameters::GetParameterStringFromValue", mParameterManager,
                         iParameterID,
                         [&](const AAX_IParameter& parameter) -> AAX_Result
                         {
                             AAX_CString text;
                             // A failed conversion leaves the host's string unchanged.
                             if (!parameter.GetStringFromNormalizedValue(iValue, iMaxLength, text))
                                 return AAX_ERROR_INVALID_STRING_CONVERSION;
                             oValueString->Set(text.Get());
                             return AAX_SUCCESS;
                         });
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID iParameterID,
                                                          AAX_IString* oValueString, int32_t iMaxLength) const
{
    if (oValueString == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    return WithParameter("AAX_CEffectParameters::GetParameterValueString", mParameterManager, iParameterID,
                         [&](const AAX_IParameter& parameter)
                         {
                             AAX_CString text;
                             // Whatever GetValueString leaves in the text is answered with
                             // success; its own result is not examined.
                             parameter.GetValueString(iMaxLength, &text);
                             oValueString->Set(text.Get());
                             return AAX_Result{AAX_SUCCESS};
                         });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID iParameterID,
                                                              double* oValuePtr) const
{
    return ReadParameter("AAX_CEffectParameters::GetParameterNormalizedValue", mParameterManager,
                         iParameterID, oValuePtr,
                         [](const AAX_IParameter& parameter) { return parameter.GetNormalizedValue(); });
}

// Unlike the Update path, this call neither marks the dispatcher dirty nor counts a change.
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID iParameterID, double iValue)
{
    return ChangeParameter("AAX_CEffectParameters::SetParameterNormalizedValue", mParameterManager,
                           iParameterID,
                           [&](AAX_IParameter& parameter) { parameter.SetNormalizedValue(iValue); });
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedRelative(AAX_CParamID iParameterID, double iValue)
{
    // Reads through the public getter and writes through the public setter, each entering the
    // barrier again inside this one. Example: current 0.7 and delta 0.5 set 1.0. Being a set, it
    // counts no change.
    return AAX::GuardHostCall(
        "AAX_CEffectParameters::SetParameterNormalizedRelative",
        [&]() -> AAX_Result
        {
            double current = 0.0;
            const AAX_Result result = GetParameterNormalizedValue(iParameterID, &current);
            if (result != AAX_SUCCESS)
                return result;
            return SetParameterNormalizedValue(iParameterID, OffsetNormalizedValue(current, iValue));
        });
}

// Touch and Release are handed straight to the parameter. UpdateParameterTouch, by contrast, is
// accepted and ignored.
AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID iParameterID)
{
    return ChangeParameter("AAX_CEffectParameters::TouchParameter", mParameterManager, iParameterID,
                           [](AAX_IParameter& parameter) { parameter.Touch(); });
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID iParameterID)
{
    return ChangeParameter("AAX_CEffectParameters::ReleaseParameter", mParameterManager, iParameterID,
                           [](AAX_IParameter& parameter) { parameter.Release(); });
}

AAX_Result AAX_CEffectParameters::UpdateParameterTouch(AAX_CParamID /*iParameterID*/,
                                                       AAX_CBoolean /*iTouchState*/)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID iParameterID, double iValue,
                                                                 AAX_EUpdateSource /*iSource*/)
{
    return WithParameter(
        "AAX_CEffectParameters::UpdateParameterNormalizedValue", mParameterManager, iParameterID,
        [&](AAX_IParameter& parameter)
        {
            // This is the path on which the host sets a value. The parameter is marked dirty, so
            // the next GenerateCoefficients dispatches it. A change is counted only when the value
            // differs: old 0.5 and new 0.5 leave the counter as it was.
            const double oldValue = parameter.GetNormalizedValue();
            parameter.UpdateNormalizedValue(iValue);
            // SetDirty's result is what is answered, but by then the value has already been
            // updated, and the change is counted either way.
            const AAX_Result result = mPacketDispatcher.SetDirty(iParameterID);
            // Also true when either value is NaN. The counter wraps as a
            // two's-complement one: past the largest value it turns negative,
            // which GetNumberOfChanges leaves unreported.
            if (iValue != oldValue)
                mNumPlugInChanges = static_cast<int32_t>(static_cast<uint32_t>(mNumPlugInChanges) + 1u);
            return result;
        });
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedRelative(AAX_CParamID iParameterID, double iValue)
{
    return AAX::GuardHostCall(
        "AAX_CEffectParameters::UpdateParameterNormalizedRelative",
        [&]() -> AAX_Result
        {
            double current = 0.0;
            const AAX_Result result = GetParameterNormalizedValue(iParameterID, &current);
            if (result != AAX_SUCCESS)
                return result;
            // A relative update follows the same path as a host update, so it is counted and
            // marked dirty, with the source left unspecified.
            return UpdateParameterNormalizedValue(iParameterID, OffsetNormalizedValue(current, iValue),
                                                  AAX_eUpdateSource_Unspecified);
        });
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    return AAX::GuardHostCall("AAX_CEffectParameters::GenerateCoefficients",
                              [&]() -> AAX_Result
                              {
                                  // Packets go to the host through the controller: none before Initialize
                                  // or after Uninitialize. They stay dirty until there is one.
                                  if (!mController)
                                      return AAX_ERROR_NOT_INITIALIZED;
                                  return mPacketDispatcher.Dispatch();
                              });
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex /*iFieldIndex*/, void* oData,
                                                 uint32_t iDataSize) const
{
    // Only iDataSize bytes are cleared, so the caller's buffer must hold that many.
    if (oData != nullptr)
        std::memset(oData, 0, iDataSize);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* oNumChanges) const
{
    if (oNumChanges == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    if (mNumPlugInChanges >= 0)
        *oNumChanges = mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TimerWakeup()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCurveData(AAX_CTypeID /*iCurveType*/, const float* /*iValues*/,
                                               uint32_t /*iNumValues*/, float* /*oValues*/) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID /*iDataBlockID*/, uint32_t /*inDataSize*/,
                                                void* /*oData*/, uint32_t* oDataWritten) const
{
    // Reports that no custom data was written; the base keeps none.
    if (oDataWritten != nullptr)
        *oDataWritten = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetCustomData(AAX_CTypeID /*iDataBlockID*/, uint32_t /*inDataSize*/,
                                                const void* /*iData*/)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::DoMIDITransfers()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::RenderAudio_Hybrid(AAX_SHybridRenderInfo* /*ioRenderInfo*/)
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::UpdateMIDINodes(AAX_CFieldIndex /*inFieldIndex*/,
                                                  AAX_CMidiPacket& /*iPacket*/)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateControlMIDINodes(AAX_CTypeID /*nodeID*/, AAX_CMidiPacket& /*iPacket*/)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCurveDataMeterIds(AAX_CTypeID /*iCurveType*/, uint32_t* /*oXMeterId*/,
                                                       uint32_t* /*oYMeterId*/) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetCurveDataDisplayRange(AAX_CTypeID /*iCurveType*/, float* /*oXMin*/,
                                                           float* /*oXMax*/, float* /*oYMin*/,
                                                           float* /*oYMax*/) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::UpdatePageTable(uint32_t inTableType, int32_t inTablePageSize,
                                                  IACFUnknown* /*iHostUnknown*/,
                                                  IACFUnknown* ioPageTableUnknown) const
{
    return AAX::GuardHostCall("AAX_CEffectParameters::UpdatePageTable",
                              [&]() -> AAX_Result
                              {
                                  // The wrapper releases what it obtained when it goes.
                                  AAX_VPageTable pageTable(ioPageTableUnknown);
                                  // When the wrapper reports the host's page table as unsupported,
                                  // success is answered and the derived overload is not called.
                                  if (!pageTable.IsSupported())
                                      return AAX_SUCCESS;
                                  // The derived class fills the table through the wrapper; the
                                  // base overload answers unimplemented.
                                  return UpdatePageTable(inTableType, inTablePageSize, pageTable);
                              });
}

AAX_Result AAX_CEffectParameters::UpdatePageTable(uint32_t /*inTableType*/, int32_t /*inTablePageSize*/,
                                                  AAX_IPageTable& /*ioPageTable*/) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::EffectInit()
{
    return AAX_SUCCESS;
}

void AAX_CEffectParameters::FilterParameterIDOnSave(AAX_CParamID iParameterID)
{
    // Null is ignored and never becomes a filtered key.
    if (iParameterID != nullptr)
        mFilteredParameterIDs.insert(iParameterID);
}

bool AAX_CEffectParameters::IsFilteredOnSave(AAX_CParamID iParameterID) const
{
    return mFilteredParameterIDs.count(IdentifierKey(iParameterID)) != 0;
}

AAX_IController* AAX_CEffectParameters::Controller()
{
    return mController.get();
}

const AAX_IController* AAX_CEffectParameters::Controller() const
{
    return mController.get();
}

AAX_ITransport* AAX_CEffectParameters::Transport()
{
    return mTransport.get();
}

const AAX_ITransport* AAX_CEffectParameters::Transport() const
{
    return mTransport.get();
}

// --- State chunks ---

void AAX_CEffectParameters::BuildChunkData() const
{
    // The parser is state shared by the chunk calls. Clearing it drops the entries of an earlier
    // build or of a loaded chunk.
    mChunkParser.Clear();
    int32_t numParameters = 0;
    // A failed count leaves the parser empty, and the chunk is then a header of 4 bytes only.
    if (CountParameters(*this, "AAX_CEffectParameters::BuildChunkData", numParameters) != AAX_SUCCESS)
        return;
    for (int32_t index = 0; index < numParameters; ++index)
    {
        const AAX_IParameter* parameter = mParameterManager.GetParameter(index);
        AAX_ASSERT_AT(kSourceFile, 844, NULL != parameter);
        // Entries follow the parameter index order. SetChunk and CompareActiveChunk look them up
        // in that same order, so each FindName finds its entry at the next index.
        if (parameter == nullptr || IsFilteredOnSave(parameter->Identifier()))
            continue;

        const CurrentValue value = ReadCurrentValue(*parameter);
        // A parameter that answers none of the value kinds is left out of the chunk.
        if (value.kind != nullptr)
            value.kind->write(mChunkParser, parameter->Identifier(), value);
    }
}

// There is exactly one chunk, the controls chunk.
AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* oNumChunks) const
{
    if (oNumChunks == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *oNumChunks = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t iIndex, AAX_CTypeID* oChunkID) const
{
    if (oChunkID == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    // Any index other than 0 answers a chunk id of 0 and an error.
    if (iIndex != 0)
    {
        *oChunkID = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *oChunkID = AAX_ControlsChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID iChunkID, uint32_t* oSize) const
{
    return AAX::GuardHostCall("AAX_CEffectParameters::GetChunkSize",
                              [&]() -> AAX_Result
                              {
                                  if (oSize == nullptr)
                                      return AAX_ERROR_NULL_ARGUMENT;
                                  if (iChunkID != AAX_ControlsChunkID)
                                  {
                                      *oSize = 0;
                                      return AAX_ERROR_INVALID_CHUNK_ID;
                                  }
                                  // Builds the data now and records its size; GetChunk rebuilds
                                  // and must arrive at the same size. Example: a text value that
                                  // grows from "ab" to "abcd" in between takes 8 value bytes
                                  // instead of 4, and GetChunk then fails.
                                  BuildChunkData();
                                  const int32_t size = mChunkParser.GetChunkDataSize();
                                  // Negative only when the entries would not fit in int32_t.
                                  if (size < 0)
                                      return AAX_ERROR_INCORRECT_CHUNK_SIZE;
                                  mChunkSize = size;
                                  *oSize = static_cast<uint32_t>(size);
                                  return AAX_SUCCESS;
                              });
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const
{
    return AAX::GuardHostCall("AAX_CEffectParameters::GetChunk",
                              [&]() -> AAX_Result
                              {
                                  if (iChunkID != AAX_ControlsChunkID)
                                      return AAX_ERROR_INVALID_CHUNK_ID;
                                  if (oChunk == nullptr)
                                      return AAX_ERROR_NULL_ARGUMENT;

                                  // Rebuilt, so that the data holds the values of this moment; the host's
                                  // buffer holds the size it was told, so the size must not have changed.
                                  BuildChunkData();
                                  const int32_t size = mChunkParser.GetChunkDataSize();
                                  // A successful GetChunkSize records at least the four header
                                  // bytes, so a recorded zero cannot come from it and is refused.
                                  if (size != mChunkSize || mChunkSize == 0)
                                      return AAX_ERROR_INCORRECT_CHUNK_SIZE;

                                  oChunk->fVersion = mChunkParser.Version();
                                  std::memset(oChunk->fName, 0, sizeof(oChunk->fName));
                                  // The name field is zeroed and at most its size minus one is
                                  // copied, so it stays zero-terminated.
                                  std::strncpy(reinterpret_cast<char*>(oChunk->fName), AAX_ControlsChunkName,
                                               sizeof(oChunk->fName) - 1);
                                  // Writes into oChunk->fData, which the host sized from
                                  // GetChunkSize. GetChunkData also sets fSize, but only on
                                  // success.
                                  return mChunkParser.GetChunkData(oChunk);
                              });
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk)
{
    return AAX::GuardHostCall("AAX_CEffectParameters::SetChunk",
                              [&]() -> AAX_Result
                              {
                                  if (iChunkID != AAX_ControlsChunkID)
                                      return AAX_ERROR_INVALID_CHUNK_ID;
                                  if (iChunk == nullptr)
                                      return AAX_ERROR_NULL_ARGUMENT;

                                  // A damaged chunk is refused whole, before any value is set: what
                                  // could be read of it would restore the instance only in part.
                                  mChunkParser.LoadChunk(iChunk);
                                  if (!mChunkParser.LoadedChunkIsWellFormed())
                                      return AAX_ERROR_MALFORMED_CHUNK;
                                  int32_t numParameters = 0;
                                  const AAX_Result countResult = CountParameters(
                                      *this, "AAX_CEffectParameters::SetChunk", numParameters);
                                  if (countResult != AAX_SUCCESS)
                                      return countResult;

                                  // Parameters are set in index order. One whose entry is missing
                                  // or of another type keeps its value, as does a float or double
                                  // parameter whose stored number is not finite.
                                  for (int32_t index = 0; index < numParameters; ++index)
                                  {
                                      AAX_IParameter* parameter = mParameterManager.GetParameter(index);
                                      if (parameter == nullptr || IsFilteredOnSave(parameter->Identifier()))
                                          continue;
                                      // The kind is chosen by what the parameter answers now, as
                                      // in BuildChunkData, so an entry saved under that kind is
                                      // found.
                                      if (const ValueKind* kind = ReadCurrentValue(*parameter).kind)
                                          kind->restore(mChunkParser, parameter->Identifier(), *parameter);
                                  }
                                  return AAX_SUCCESS;
                              });
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* iChunkP,
                                                     AAX_CBoolean* oIsEqual) const
{
    return AAX::GuardHostCall("AAX_CEffectParameters::CompareActiveChunk",
                              [&]() -> AAX_Result
                              {
                                  if (iChunkP == nullptr || oIsEqual == nullptr)
                                      return AAX_ERROR_NULL_ARGUMENT;
                                  // A chunk of any other id is answered equal without being read.
                                  if (iChunkP->fChunkID != AAX_ControlsChunkID)
                                  {
                                      *oIsEqual = 1;
                                      return AAX_SUCCESS;
                                  }

                                  // A damaged chunk, which SetChunk refuses, never equals the
                                  // active values.
                                  *oIsEqual = 0;
                                  // Loading reuses the parser that GetChunkSize and GetChunk fill.
                                  // Both rebuild before using it, so the loaded entries never
                                  // reach a later GetChunk.
                                  mChunkParser.LoadChunk(iChunkP);
                                  if (!mChunkParser.LoadedChunkIsWellFormed())
                                      return AAX_SUCCESS;
                                  int32_t numParameters = 0;
                                  const AAX_Result countResult = CountParameters(
                                      *this, "AAX_CEffectParameters::CompareActiveChunk", numParameters);
                                  if (countResult != AAX_SUCCESS)
                                      return countResult;
                                  // With no parameters nothing can differ, so the chunk is
                                  // answered equal.
                                  if (numParameters <= 0)
                                  {
                                      *oIsEqual = 1;
                                      return AAX_SUCCESS;
                                  }

                                  for (int32_t index = 0; index < numParameters; ++index)
                                  {
                                      const AAX_IParameter* parameter = mParameterManager.GetParameter(index);
                                      AAX_ASSERT_AT(kSourceFile, 692, NULL != parameter);
                                      if (parameter == nullptr || IsFilteredOnSave(parameter->Identifier()))
                                          continue;

                                      const CurrentValue value = ReadCurrentValue(*parameter);
                                      // The first parameter whose entry is missing or differs
                                      // answers not equal. A parameter with no value kind is not
                                      // compared. Entries in the chunk that no parameter reads are
                                      // not examined.
                                      if (value.kind != nullptr &&
                                          !value.kind->matches(mChunkParser, parameter->Identifier(), value))
                                          return AAX_SUCCESS;
                                  }
                                  *oIsEqual = 1;
                                  return AAX_SUCCESS;
                              });
}
