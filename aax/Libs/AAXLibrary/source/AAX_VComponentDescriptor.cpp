/*
 * Describes one component of a plug-in to the host. It does this through a host component
 * descriptor created from the host unknown, along with optional second and third versions queried
 * from that descriptor. Most methods forward a field or setting to the first version and answer
 * AAX_ERROR_NULL_OBJECT without it, while temporary data needs the second version. Property maps
 * made here, copies included, are kept and deleted with the descriptor. AddProcessProc hands the
 * map to the third version when the host has it; otherwise it reads the map itself and registers a
 * native and a TI process procedure through the first version, collecting their ids into the
 * caller's buffer.
 */
#include "AAX_VComponentDescriptor.h"

#include <vector>

#include "AAX_Assert.h"
#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "AAX_VPropertyMap.h"

namespace
{

// Where assertion reports of this file say they come from.
constexpr const char* kSourceFile = "AAX_VComponentDescriptor";

// A pointer property of the map, or null when the map has none.
const void* PointerProperty(const AAX_IPropertyMap& inProperties, AAX_EProperty inProperty, bool& outFound)
{
    const void* value = nullptr;
    // Any nonzero answer counts as found; a value written during a failed lookup is thrown away on
    // the next line.
    outFound = inProperties.GetPointerProperty(inProperty, &value) != 0;
    return outFound ? value : nullptr;
}

const void* PointerProperty(const AAX_IPropertyMap& inProperties, AAX_EProperty inProperty)
{
    // This overload is for callers that do not need to know whether the property was present, so a
    // null result means either absent or stored as null.
    bool found = false;
    return PointerProperty(inProperties, inProperty, found);
}

// A pointer property that must be there; its absence is traced.
const void* RequiredPointerProperty(const AAX_IPropertyMap& inProperties, AAX_EProperty inProperty,
                                    const char* inPropertyName)
{
    bool found = false;
    const void* const value = PointerProperty(inProperties, inProperty, found);
    // The absence is only traced: the null value is still returned, and registration carries on
    // with it.
    if (!found)
        AAX_CHostServices::Trace(
            AAX_eTracePriorityHost_High,
            "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for %s", inPropertyName);
    return value;
}

bool HasProperty(const AAX_IPropertyMap& inProperties, AAX_EProperty inProperty)
{
    // The value is read only to test whether the property is present, then dropped.
    AAX_CPropertyValue value = 0;
    return inProperties.GetProperty(inProperty, &value) != 0;
}

// Function pointers travel through property maps as untyped pointers.
template <typename Function>
Function AsFunction(const void* inPointer)
{
    // The const is removed first because reinterpret_cast cannot remove it. The caller must ask
    // for the function type that the pointer was stored as.
    return reinterpret_cast<Function>(const_cast<void*>(inPointer));
}

} // namespace

AAX_VComponentDescriptor::AAX_VComponentDescriptor(IACFUnknown* inHostUnknown)
{
    // The host is kept so that later NewPropertyMap calls can create their maps from it.
    mHostUnknown = inHostUnknown;
    // The factory is released only after the newer versions have been asked for.
    ACFHostComponentFactory factory(inHostUnknown);
    factory.Create(AAXCompID_ComponentDescriptor, IID_IAAXComponentDescriptorV1, mIACFComponentDescriptor);
    // The second and third versions are asked of the created descriptor, not of the host. Methods
    // that need a missing version fall back or answer AAX_ERROR_UNIMPLEMENTED.
    ACFQueryHostInterface(mIACFComponentDescriptor.get(), IID_IAAXComponentDescriptorV2,
                          mIACFComponentDescriptorV2);
    ACFQueryHostInterface(mIACFComponentDescriptor.get(), IID_IAAXComponentDescriptorV3,
                          mIACFComponentDescriptorV3);
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor()
{
    // Maps are deleted before any host interface is released, and the interfaces are released in
    // the reverse order of their creation.
    for (AAX_IPropertyMap* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();
    mIACFComponentDescriptorV3.Release();
    mIACFComponentDescriptorV2.Release();
    mIACFComponentDescriptor.Release();
    mHostUnknown.Release();
}

AAX_Result AAX_VComponentDescriptor::Clear()
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->Clear();
}

AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex inFieldIndex)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddAudioIn(inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex inFieldIndex)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddAudioOut(inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex inFieldIndex)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddAudioBufferLength(inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddSampleRate(AAX_CFieldIndex inFieldIndex)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddSampleRate(inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddClock(AAX_CFieldIndex inFieldIndex)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddClock(inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex inFieldIndex)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddSideChainIn(inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                                                   AAX_EDataInPortType inPortType)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddDataInPort(inFieldIndex, inPacketSize, inPortType);
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                                      const char* inNameUTF8)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddAuxOutputStem(inFieldIndex, inStemFormat, inNameUTF8);
}

AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex inFieldIndex, uint32_t inDataSize,
                                                    uint32_t inOptions)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddPrivateData(inFieldIndex, inDataSize, inOptions);
}

AAX_Result AAX_VComponentDescriptor::AddTemporaryData(AAX_CFieldIndex inFieldIndex,
                                                      uint32_t inDataElementSize)
{
    // Unlike the first-version calls, a missing second version is reported as unimplemented, not
    // as a null object.
    if (!mIACFComponentDescriptorV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIACFComponentDescriptorV2->AddTemporaryData(inFieldIndex, inDataElementSize);
}

AAX_Result AAX_VComponentDescriptor::AddDmaInstance(AAX_CFieldIndex inFieldIndex, int32_t inDmaMode)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddDmaInstance(inFieldIndex, inDmaMode);
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                                               uint32_t inMeterCount)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddMeters(inFieldIndex, inMeterIDs, inMeterCount);
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                                 const char* inNodeName, uint32_t inChannelMask)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddMIDINode(inFieldIndex, inNodeType, inNodeName, inChannelMask);
}

AAX_Result AAX_VComponentDescriptor::AddReservedField(AAX_CFieldIndex inFieldIndex, uint32_t inFieldType)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddReservedField(inFieldIndex, inFieldType);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    AAX_IPropertyMap* const map = AAX_VPropertyMap::Create(mHostUnknown.get());
    // Every map created here, including copies made by DuplicatePropertyMap, stays owned by this
    // descriptor until it is destroyed.
    mPropertyMaps.insert(map);
    return map;
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap(AAX_IPropertyMap* inPropertyMap)
{
    if (inPropertyMap == nullptr)
        return nullptr;
    AAX_IPropertyMap* const copy = NewPropertyMap();
    // A failed creation makes the duplicate null as well.
    if (copy == nullptr)
        return nullptr;

    // Every property id from the minimum to the maximum, both included, is tried. A property found
    // as a plain value is copied as one, and only otherwise is it looked up as a pointer, so no
    // property is copied twice.
    for (int32_t id = AAX_eProperty_MinProp; id <= AAX_eProperty_MaxProp; ++id)
    {
        const auto property = static_cast<AAX_EProperty>(id);
        AAX_CPropertyValue value = 0;
        const void* pointer = nullptr;
        if (inPropertyMap->GetProperty(property, &value))
            copy->AddProperty(property, value);
        else if (inPropertyMap->GetPointerProperty(property, &pointer))
            copy->AddPointerProperty(property, pointer);
    }
    return copy;
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc inProcessProc,
                                                           AAX_IPropertyMap* inProperties,
                                                           AAX_CInstanceInitProc inInstanceInitProc,
                                                           AAX_CBackgroundProc inBackgroundProc,
                                                           AAX_CSelector* outProcID)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    // A null map becomes a null object for the host instead of an error.
    IACFUnknown* const properties = inProperties != nullptr ? inProperties->GetIUnknown() : nullptr;
    return mIACFComponentDescriptor->AddProcessProc_Native(inProcessProc, properties, inInstanceInitProc,
                                                           inBackgroundProc, outProcID);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_TI(
    const char* inDLLFileName, const char* inProcessProcSymbol, AAX_IPropertyMap* inProperties,
    const char* inInstanceInitProcSymbol, const char* inBackgroundProcSymbol, AAX_CSelector* outProcID)
{
    if (!mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    IACFUnknown* const properties = inProperties != nullptr ? inProperties->GetIUnknown() : nullptr;
    return mIACFComponentDescriptor->AddProcessProc_TI(inDLLFileName, inProcessProcSymbol, properties,
                                                       inInstanceInitProcSymbol, inBackgroundProcSymbol,
                                                       outProcID);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc(AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs,
                                                    int32_t inProcIDsSize)
{
    // With the third version the host gets the map and the caller's id buffer directly; a null map
    // is passed on as a null object.
    if (mIACFComponentDescriptorV3)
    {
        IACFUnknown* const properties = inProperties != nullptr ? inProperties->GetIUnknown() : nullptr;
        return mIACFComponentDescriptorV3->AddProcessProc(properties, outProcIDs, inProcIDsSize);
    }
    // Without the third version the map is read here, which needs the first version and a real
    // map. A null map or a missing first version gives AAX_ERROR_NULL_OBJECT.
    if (mIACFComponentDescriptor && inProperties != nullptr)
        return ManuallyAddProcessProcs(*inProperties, outProcIDs, inProcIDsSize);
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::ManuallyAddProcessProcs(AAX_IPropertyMap& inProperties,
                                                             AAX_CSelector* outProcIDs, int32_t inProcIDsSize)
{
    // Either a Native or an AudioSuite plug-in id asks for a native procedure, and a TI plug-in id
    // asks for a TI one. A map with none of these registers nothing and, given a buffer, writes
    // only the closing 0.
    const bool wantsNative = HasProperty(inProperties, AAX_eProperty_PlugInID_Native) ||
                             HasProperty(inProperties, AAX_eProperty_PlugInID_AudioSuite);
    const bool wantsTI = HasProperty(inProperties, AAX_eProperty_PlugInID_TI);
    std::vector<AAX_CSelector> procIDs;

    if (wantsNative)
    {
        // Only the process procedure is required; the init and background procedures may be null.
        const void* const processProc = RequiredPointerProperty(inProperties, AAX_eProperty_NativeProcessProc,
                                                                "AAX_eProperty_NativeProcessProc");
        const void* const instanceInitProc =
            PointerProperty(inProperties, AAX_eProperty_NativeInstanceInitProc);
        const void* const backgroundProc = PointerProperty(inProperties, AAX_eProperty_NativeBackgroundProc);

        // A map that names a buffer length is registered as a copy without it.
        AAX_IPropertyMap* nativeProperties = &inProperties;
        if (HasProperty(inProperties, AAX_eProperty_NativeAudioBufferLength))
        {
            AAX_IPropertyMap* const copy = DuplicatePropertyMap(&inProperties);
            // If the copy cannot be made or has no host object, the original map is used with its
            // buffer length still in it.
            if (copy != nullptr && copy->GetIUnknown() != nullptr)
            {
                AAX_CPropertyValue bufferLength = 0;
                const AAX_CBoolean gotPropertySuccess =
                    copy->GetProperty(AAX_eProperty_NativeAudioBufferLength, &bufferLength);
                AAX_ASSERT_AT(kSourceFile, 99, 0 != gotPropertySuccess);
                // The copy replaces the original only once the length has been read back from it.
                // A failed removal still leaves the copy in use.
                if (gotPropertySuccess)
                {
                    const AAX_Result removeNativeAudioBufferLengthResult =
                        copy->RemoveProperty(AAX_eProperty_NativeAudioBufferLength);
                    AAX_ASSERT_AT(kSourceFile, 103, AAX_SUCCESS == removeNativeAudioBufferLengthResult);
                    nativeProperties = copy;
                }
            }
        }

        AAX_CSelector procID = 0;
        const AAX_Result result =
            AddProcessProc_Native(AsFunction<AAX_CProcessProc>(processProc), nativeProperties,
                                  AsFunction<AAX_CInstanceInitProc>(instanceInitProc),
                                  AsFunction<AAX_CBackgroundProc>(backgroundProc), &procID);
        // A native failure returns here, before any TI procedure is tried, and the procedures
        // already registered are not undone.
        if (result != AAX_SUCCESS)
            return result;
        procIDs.push_back(procID);
    }

    if (wantsTI)
    {
        // The TI path takes the DLL file name and the procedure symbols as strings stored in
        // pointer properties. It registers with the original map, so any buffer length stays in
        // it.
        const auto* const dllFileName = static_cast<const char*>(RequiredPointerProperty(
            inProperties, AAX_eProperty_TIDLLFileName, "AAX_eProperty_TIDLLFileName"));
        const auto* const processProc = static_cast<const char*>(RequiredPointerProperty(
            inProperties, AAX_eProperty_TIProcessProc, "AAX_eProperty_TIProcessProc"));
        const auto* const instanceInitProc =
            static_cast<const char*>(PointerProperty(inProperties, AAX_eProperty_TIInstanceInitProc));
        const auto* const backgroundProc =
            static_cast<const char*>(PointerProperty(inProperties, AAX_eProperty_TIBackgroundProc));

        AAX_CSelector procID = 0;
        const AAX_Result result = AddProcessProc_TI(dllFileName, processProc, &inProperties, instanceInitProc,
                                                    backgroundProc, &procID);
        // A TI failure returns without writing the native id that was already collected.
        if (result != AAX_SUCCESS)
            return result;
        procIDs.push_back(procID);
    }

    // Without a buffer the ids are simply not returned, although the procedures have already been
    // registered.
    if (outProcIDs == nullptr)
        return AAX_SUCCESS;
    // The ids and a terminating 0 must fit.
    if (static_cast<int64_t>(procIDs.size()) >= static_cast<int64_t>(inProcIDsSize))
        return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
    // Example: a native and a TI procedure give two ids, so inProcIDsSize must be at least 3, and
    // the buffer receives id, id, 0. A size of 2 fails with AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW
    // even though both procedures are already registered, and a negative size always fails.
    for (size_t i = 0; i < procIDs.size(); ++i)
        outProcIDs[i] = procIDs[i];
    outProcIDs[procIDs.size()] = 0;
    return AAX_SUCCESS;
}
