/*
 * Implements the host objects that an AAX plug-in instance talks to: a controller, an automation
 * delegate, a transport, transport control, a page-table controller, a host-processor delegate,
 * private data access and a page table. Most methods log themselves through the inherited call,
 * write a fixed value or one from the InstanceSettings through their out pointers, and answer the
 * scripted result or their normal one. The controller holds a reference to each of its five parts
 * and passes QueryInterface on to them, so their interfaces can be asked of the controller. Posted
 * packets and set-value requests wait under a mutex until the host takes them.
 */
#include "InstanceObjects.h"

#include "DescriptionHost.h"

#include "AAX_Errors.h"

#include <utility>

namespace corvale::host
{

namespace
{
// Every integer argument reaches the log as text through this one int64_t overload.
std::string number(int64_t value)
{
    return std::to_string(value);
}

// Only whether a page table was passed is logged, never its contents.
std::string tableText(IACFUnknown* pageTable)
{
    return pageTable != nullptr ? "(page table)" : "(null)";
}

// Writes value through out when out is not null.
template <class T, class V>
void put(T* out, V value)
{
    // The value is converted to the out type, e.g. put(location, 0); skipping null lets a plug-in
    // ask for only some of several outputs.
    if (out != nullptr)
        *out = static_cast<T>(value);
}
} // namespace

// --- Controller ---

Controller::Controller(Host& host)
    : HostObject(host, "Controller"), mAutomation(new AutomationDelegate(host)),
      mSettings(std::make_shared<InstanceSettings>())
{
    // Parts start with a count of 0; the AddRef below gives the controller one reference each,
    // which the destructor gives back.
    for (IACFUnknown* const part :
         {(new PageTableController(host))->asUnknown(), mAutomation->asUnknown(),
          (new Transport(host, mSettings))->asUnknown(), (new TransportControl(host))->asUnknown(),
          (new HostProcessorDelegate(host))->asUnknown()})
    {
        // mAutomation is one of these parts; the reference held in mParts is what keeps that plain
        // pointer valid for takeSetValueRequests.
        part->AddRef();
        mParts.push_back(part);
    }
}

Controller::~Controller()
{
    // Gives back, in creation order, the references taken in the constructor.
    for (IACFUnknown* const part : mParts)
        part->Release();
}

ACFRESULT Controller::QueryInterface(const acfIID& iid, void** out)
{
    // The controller's own interfaces are tried first; parts are asked in order only while the
    // answer is ACF_E_NOINTERFACE, so any other answer, a scripted failure included, ends the
    // search.
    ACFRESULT answer = HostObject::QueryInterface(iid, out);
    for (auto it = mParts.begin(); answer == ACF_E_NOINTERFACE && it != mParts.end(); ++it)
        answer = (*it)->QueryInterface(iid, out);
    return answer;
}

AAX_Result Controller::GetEffectID(AAX_IString* effectID)
{
    // The id is written whatever result the call answers, as every getter here writes its outputs.
    const AAX_Result result = call("GetEffectID", {}, AAX_SUCCESS);
    if (effectID != nullptr)
        effectID->Set("com.corvale.test");
    return result;
}

AAX_Result Controller::GetSampleRate(AAX_CSampleRate* sampleRate)
{
    // Written before the call is logged, so a scripted failure still leaves the setting in the
    // output.
    put(sampleRate, settings().sampleRate);
    return call("GetSampleRate", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetInputStemFormat(AAX_EStemFormat* stemFormat)
{
    put(stemFormat, settings().inputStemFormat);
    return call("GetInputStemFormat", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetOutputStemFormat(AAX_EStemFormat* stemFormat)
{
    put(stemFormat, settings().outputStemFormat);
    return call("GetOutputStemFormat", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetSignalLatency(int32_t* samples)
{
    // Latency, cycle counts and time of day all read as 0.
    put(samples, 0);
    return call("GetSignalLatency", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetCycleCount(AAX_EProperty whichCycleCount, AAX_CPropertyValue* numCycles)
{
    put(numCycles, 0);
    return call("GetCycleCount", {number(whichCycleCount)}, AAX_SUCCESS);
}

AAX_Result Controller::GetTODLocation(AAX_CTimeOfDay* location)
{
    put(location, 0);
    return call("GetTODLocation", {}, AAX_SUCCESS);
}

AAX_Result Controller::SetSignalLatency(int32_t numSamples)
{
    // Only logged: GetSignalLatency still answers 0 afterwards.
    return call("SetSignalLatency", {number(numSamples)}, AAX_SUCCESS);
}

AAX_Result Controller::SetCycleCount(AAX_EProperty*, AAX_CPropertyValue*, int32_t numValues)
{
    return call("SetCycleCount", {number(numValues)}, AAX_SUCCESS);
}

AAX_Result Controller::PostPacket(AAX_CFieldIndex fieldIndex, const void* payload, uint32_t payloadSize)
{
    // A packet is kept only when the call answers success and payload is not null; a null payload
    // is logged with its size and dropped.
    const AAX_Result result =
        call("PostPacket", {number(fieldIndex), pointerText(payload), number(payloadSize)}, AAX_SUCCESS);
    if (result == AAX_SUCCESS && payload != nullptr)
    {
        const auto* bytes = static_cast<const unsigned char*>(payload);
        const std::lock_guard<std::mutex> lock(mPacketMutex);
        // The payload is copied, so the plug-in's buffer need not outlive the call; the lock pairs
        // with takePostedPackets.
        mPostedPackets.push_back({fieldIndex, std::vector<unsigned char>(bytes, bytes + payloadSize)});
    }
    return result;
}

std::vector<Controller::Packet> Controller::takePostedPackets()
{
    const std::lock_guard<std::mutex> lock(mPacketMutex);
    // Swaps in an empty list under the lock, so each packet is handed out once, in posting order.
    return std::exchange(mPostedPackets, {});
}

std::vector<SetValueRequest> Controller::takeSetValueRequests()
{
    // The automation part holds the requests; the controller only forwards.
    return mAutomation->takeSetValueRequests();
}

AAX_Result Controller::GetCurrentMeterValue(AAX_CTypeID meterID, float* value)
{
    // Every meter reads 0 and unclipped, and the meter count is 0; clearing is only logged.
    put(value, 0);
    return call("GetCurrentMeterValue", {number(meterID)}, AAX_SUCCESS);
}

AAX_Result Controller::GetMeterPeakValue(AAX_CTypeID meterID, float* value)
{
    put(value, 0);
    return call("GetMeterPeakValue", {number(meterID)}, AAX_SUCCESS);
}

AAX_Result Controller::ClearMeterPeakValue(AAX_CTypeID meterID)
{
    return call("ClearMeterPeakValue", {number(meterID)}, AAX_SUCCESS);
}

AAX_Result Controller::ClearMeterClipped(AAX_CTypeID meterID)
{
    return call("ClearMeterClipped", {number(meterID)}, AAX_SUCCESS);
}

AAX_Result Controller::GetMeterCount(uint32_t* count)
{
    put(count, 0);
    return call("GetMeterCount", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetMeterClipped(AAX_CTypeID meterID, AAX_CBoolean* clipped)
{
    put(clipped, 0);
    return call("GetMeterClipped", {number(meterID)}, AAX_SUCCESS);
}

AAX_Result Controller::GetNextMIDIPacket(AAX_CFieldIndex* port, AAX_CMidiPacket*)
{
    put(port, 0);
    // The normal answer is an error, so a plug-in asking for MIDI gets no packet unless another
    // result is scripted; port is still set to 0.
    return call("GetNextMIDIPacket", {}, AAX_ERROR_NULL_ARGUMENT);
}

AAX_Result Controller::SendNotification(AAX_CTypeID type, const void* data, uint32_t size)
{
    // The data is logged as size raw bytes taken as characters; a null pointer logs as (null).
    const std::string text = data != nullptr ? std::string(static_cast<const char*>(data), size) : "(null)";
    return call("SendNotification", {number(type), text, number(size)}, AAX_SUCCESS);
}

AAX_Result Controller::GetHybridSignalLatency(int32_t* samples)
{
    put(samples, 0);
    return call("GetHybridSignalLatency", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetCurrentAutomationTimestamp(AAX_CTimestamp* timestamp)
{
    // Like sample rate, stem formats and the AudioSuite flag, the timestamp comes from the
    // instance settings.
    put(timestamp, settings().automationTimestamp);
    return call("GetCurrentAutomationTimestamp", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetHostName(AAX_IString* hostName)
{
    if (hostName != nullptr)
        hostName->Set("Corvale Host");
    return call("GetHostName", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetPlugInTargetPlatform(AAX_CTargetPlatform* platform)
{
    put(platform, 1);
    return call("GetPlugInTargetPlatform", {}, AAX_SUCCESS);
}

AAX_Result Controller::GetIsAudioSuite(AAX_CBoolean* isAudioSuite)
{
    put(isAudioSuite, settings().isAudioSuite);
    return call("GetIsAudioSuite", {}, AAX_SUCCESS);
}

ACFRESULT Controller::CreateComponent(const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid,
                                      void** out)
{
    // The creation itself is done by the host's createComponent; its answer is the normal result,
    // which a scripted result for this call replaces.
    host().log().add(name() + ".CreateComponent", {idToString(clsid), idToString(iid)});
    return host().result(name() + ".CreateComponent", host().createComponent(clsid, outer, iid, out));
}

// --- Page-table controller ---

AAX_Result PageTableController::CopyTableForEffect(AAX_CPropertyValue manufacturerID,
                                                   AAX_CPropertyValue productID, AAX_CPropertyValue plugInID,
                                                   uint32_t tableType, int32_t pageSize,
                                                   IACFUnknown* pageTable)
{
    // Page-table copy requests are only logged; the page table passed is never touched.
    return call("CopyTableForEffect",
                {number(manufacturerID), number(productID), number(plugInID), number(tableType),
                 number(pageSize), tableText(pageTable)},
                AAX_SUCCESS);
}

AAX_Result PageTableController::CopyTableForLayout(const char* effectID, const char* layoutName,
                                                   uint32_t tableType, int32_t pageSize,
                                                   IACFUnknown* pageTable)
{
    return call(
        "CopyTableForLayout",
        {textOf(effectID), textOf(layoutName), number(tableType), number(pageSize), tableText(pageTable)},
        AAX_SUCCESS);
}

AAX_Result PageTableController::CopyTableForEffectFromFile(const char* path, AAX_ETextEncoding encoding,
                                                           AAX_CPropertyValue manufacturerID,
                                                           AAX_CPropertyValue productID,
                                                           AAX_CPropertyValue plugInID, uint32_t tableType,
                                                           int32_t pageSize, IACFUnknown* pageTable)
{
    return call("CopyTableForEffectFromFile",
                {textOf(path), number(encoding), number(manufacturerID), number(productID), number(plugInID),
                 number(tableType), number(pageSize), tableText(pageTable)},
                AAX_SUCCESS);
}

AAX_Result PageTableController::CopyTableForLayoutFromFile(const char* path, AAX_ETextEncoding encoding,
                                                           const char* layoutName, uint32_t tableType,
                                                           int32_t pageSize, IACFUnknown* pageTable)
{
    return call("CopyTableForLayoutFromFile",
                {textOf(path), number(encoding), textOf(layoutName), number(tableType), number(pageSize),
                 tableText(pageTable)},
                AAX_SUCCESS);
}

// --- Automation delegate ---

AAX_Result AutomationDelegate::RegisterParameter(AAX_CParamID parameterID)
{
    // Registration is only logged; nothing here records which parameters are registered.
    return call("RegisterParameter", {textOf(parameterID)}, AAX_SUCCESS);
}

AAX_Result AutomationDelegate::UnregisterParameter(AAX_CParamID parameterID)
{
    return call("UnregisterParameter", {textOf(parameterID)}, AAX_SUCCESS);
}

AAX_Result AutomationDelegate::PostSetValueRequest(AAX_CParamID parameterID, double normalizedValue)
{
    // std::to_string keeps six decimals, so 0.5 is logged as 0.500000.
    const AAX_Result result =
        call("PostSetValueRequest", {textOf(parameterID), std::to_string(normalizedValue)}, AAX_SUCCESS);
    if (result == AAX_SUCCESS)
    {
        const std::lock_guard<std::mutex> lock(mRequestMutex);
        // Queued only when the call answers success; the lock pairs with takeSetValueRequests.
        mRequests.push_back({textOf(parameterID), normalizedValue});
    }
    return result;
}

std::vector<SetValueRequest> AutomationDelegate::takeSetValueRequests()
{
    const std::lock_guard<std::mutex> lock(mRequestMutex);
    // Empties the queue, so each request is taken once.
    return std::exchange(mRequests, {});
}

AAX_Result AutomationDelegate::PostCurrentValue(AAX_CParamID parameterID, double normalizedValue)
{
    return call("PostCurrentValue", {textOf(parameterID), std::to_string(normalizedValue)}, AAX_SUCCESS);
}

AAX_Result AutomationDelegate::PostTouchRequest(AAX_CParamID parameterID)
{
    return call("PostTouchRequest", {textOf(parameterID)}, AAX_SUCCESS);
}

AAX_Result AutomationDelegate::PostReleaseRequest(AAX_CParamID parameterID)
{
    return call("PostReleaseRequest", {textOf(parameterID)}, AAX_SUCCESS);
}

AAX_Result AutomationDelegate::GetTouchState(AAX_CParamID parameterID, AAX_CBoolean* touched)
{
    put(touched, 0);
    // Every parameter reads as untouched, even after PostTouchRequest, which is only logged.
    return call("GetTouchState", {textOf(parameterID)}, AAX_SUCCESS);
}

// --- Transport ---

AAX_Result Transport::GetCurrentTempo(double* tempo)
{
    // Transport reads the InstanceSettings the controller created and passed in, so both answer
    // from the same values.
    put(tempo, mSettings->tempo);
    return call("GetCurrentTempo", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetCurrentMeter(int32_t* numerator, int32_t* denominator)
{
    put(numerator, mSettings->meterNumerator);
    put(denominator, mSettings->meterDenominator);
    return call("GetCurrentMeter", {}, AAX_SUCCESS);
}

AAX_Result Transport::IsTransportPlaying(bool* playing)
{
    put(playing, mSettings->playing);
    return call("IsTransportPlaying", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetCurrentTickPosition(int64_t* ticks)
{
    put(ticks, mSettings->tickPosition);
    return call("GetCurrentTickPosition", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick)
{
    // No loop is reported: looping false, both ticks 0.
    put(looping, false);
    put(startTick, 0);
    put(endTick, 0);
    return call("GetCurrentLoopPosition", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetCurrentNativeSampleLocation(int64_t* sampleLocation)
{
    put(sampleLocation, mSettings->sampleLocation);
    return call("GetCurrentNativeSampleLocation", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetCustomTickPosition(int64_t* ticks, int64_t sampleLocation)
{
    // The same tick position is answered for any sampleLocation, which is only logged.
    put(ticks, mSettings->tickPosition);
    return call("GetCustomTickPosition", {number(sampleLocation)}, AAX_SUCCESS);
}

AAX_Result Transport::GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                         int64_t sampleLocation)
{
    // Always bar 1, beat 1, display tick 0, wherever asked.
    put(bars, 1);
    put(beats, 1);
    put(displayTicks, 0);
    return call("GetBarBeatPosition", {number(sampleLocation)}, AAX_SUCCESS);
}

AAX_Result Transport::GetTicksPerQuarter(uint32_t* ticks)
{
    // Ticks per quarter and per beat answer the same fixed 960000.
    put(ticks, 960000);
    return call("GetTicksPerQuarter", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetCurrentTicksPerBeat(uint32_t* ticks)
{
    put(ticks, 960000);
    return call("GetCurrentTicksPerBeat", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetTimelineSelectionStartPosition(int64_t* sampleLocation)
{
    put(sampleLocation, 0);
    return call("GetTimelineSelectionStartPosition", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetTimeCodeInfo(AAX_EFrameRate* frameRate, int32_t* offset)
{
    // GetHDTimeCodeInfo answers the same frame rate with its own offset from the settings.
    put(frameRate, mSettings->frameRate);
    put(offset, mSettings->timeCodeOffset);
    return call("GetTimeCodeInfo", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetFeetFramesInfo(AAX_EFeetFramesRate* rate, int64_t* offset)
{
    // A fixed 24-frame feet-frames rate with offset 0.
    put(rate, AAX_eFeetFramesRate_24);
    put(offset, 0);
    return call("GetFeetFramesInfo", {}, AAX_SUCCESS);
}

AAX_Result Transport::IsMetronomeEnabled(int32_t* enabled)
{
    put(enabled, 0);
    return call("IsMetronomeEnabled", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetHDTimeCodeInfo(AAX_EFrameRate* frameRate, int64_t* offset)
{
    put(frameRate, mSettings->frameRate);
    put(offset, mSettings->hdTimeCodeOffset);
    return call("GetHDTimeCodeInfo", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetTimelineSelectionEndPosition(int64_t* sampleLocation)
{
    put(sampleLocation, 0);
    return call("GetTimelineSelectionEndPosition", {}, AAX_SUCCESS);
}

AAX_Result Transport::GetKeySignature(int64_t sampleLocation, uint32_t* keySignature)
{
    put(keySignature, 0);
    return call("GetKeySignature", {number(sampleLocation)}, AAX_SUCCESS);
}

// --- Transport control ---

AAX_Result TransportControl::RequestTransportStart()
{
    // Start and stop requests are only logged; the playing flag in the settings does not change.
    return call("RequestTransportStart", {}, AAX_SUCCESS);
}

AAX_Result TransportControl::RequestTransportStop()
{
    return call("RequestTransportStop", {}, AAX_SUCCESS);
}

// --- Page table ---

AAX_Result PageTable::Clear()
{

    // Page-table edits are logged and change nothing, so the table always reads empty with no
    // pages and no mapped or varied parameters.
    return call("Clear", {}, AAX_SUCCESS);
}

AAX_Result PageTable::Empty(AAX_CBoolean* empty)
{
    put(empty, 1);
    return call("Empty", {}, AAX_SUCCESS);
}

AAX_Result PageTable::GetNumPages(int32_t* numPages)
{
    put(numPages, 0);
    return call("GetNumPages", {}, AAX_SUCCESS);
}

AAX_Result PageTable::InsertPage(int32_t page)
{

    return call("InsertPage", {number(page)}, AAX_SUCCESS);
}

AAX_Result PageTable::RemovePage(int32_t page)
{

    return call("RemovePage", {number(page)}, AAX_SUCCESS);
}

AAX_Result PageTable::GetNumMappedParameterIDs(int32_t page, int32_t* count)
{
    put(count, 0);
    return call("GetNumMappedParameterIDs", {number(page)}, AAX_SUCCESS);
}

AAX_Result PageTable::ClearMappedParameter(int32_t page, int32_t index)
{

    return call("ClearMappedParameter", {number(page), number(index)}, AAX_SUCCESS);
}

AAX_Result PageTable::GetMappedParameterID(int32_t page, int32_t index, AAX_IString*)
{

    // The string argument is left unwritten; only page and index are logged.
    return call("GetMappedParameterID", {number(page), number(index)}, AAX_SUCCESS);
}

AAX_Result PageTable::MapParameterID(AAX_CParamID identifier, int32_t page, int32_t index)
{

    return call("MapParameterID", {textOf(identifier), number(page), number(index)}, AAX_SUCCESS);
}

AAX_Result PageTable::GetNumParametersWithNameVariations(int32_t* count)
{
    put(count, 0);
    return call("GetNumParametersWithNameVariations", {}, AAX_SUCCESS);
}

AAX_Result PageTable::GetNameVariationParameterIDAtIndex(int32_t index, AAX_IString*)
{

    return call("GetNameVariationParameterIDAtIndex", {number(index)}, AAX_SUCCESS);
}

AAX_Result PageTable::GetNumNameVariationsForParameter(AAX_CParamID identifier, int32_t* count)
{
    put(count, 0);
    return call("GetNumNameVariationsForParameter", {textOf(identifier)}, AAX_SUCCESS);
}

AAX_Result PageTable::GetParameterNameVariationAtIndex(AAX_CParamID identifier, int32_t index, AAX_IString*,
                                                       int32_t* length)
{
    put(length, 0);
    // length is set to 0 and the string left as it is.
    return call("GetParameterNameVariationAtIndex", {textOf(identifier), number(index)}, AAX_SUCCESS);
}

AAX_Result PageTable::GetParameterNameVariationOfLength(AAX_CParamID identifier, int32_t length, AAX_IString*)
{

    return call("GetParameterNameVariationOfLength", {textOf(identifier), number(length)}, AAX_SUCCESS);
}

AAX_Result PageTable::ClearParameterNameVariations()
{

    return call("ClearParameterNameVariations", {}, AAX_SUCCESS);
}

AAX_Result PageTable::ClearNameVariationsForParameter(AAX_CParamID identifier)
{

    return call("ClearNameVariationsForParameter", {textOf(identifier)}, AAX_SUCCESS);
}

AAX_Result PageTable::SetParameterNameVariation(AAX_CParamID identifier, const AAX_IString& variation,
                                                int32_t length)
{

    // The variation's text is read through AAX_IString::Get and logged with its length.
    return call("SetParameterNameVariation", {textOf(identifier), textOf(variation.Get()), number(length)},
                AAX_SUCCESS);
}

// --- Host-processor delegate ---

AAX_Result HostProcessorDelegate::GetAudio(const float* const[], int32_t audioInCount, int64_t location,
                                           int32_t* numSamples)
{
    // numSamples is read, not written: its value is logged, or (null).
    return call(
        "GetAudio",
        {number(audioInCount), number(location), numSamples != nullptr ? number(*numSamples) : "(null)"},
        AAX_SUCCESS);
}

int32_t HostProcessorDelegate::GetSideChainInputNum()
{
    // The answer is the input number itself rather than a status: 2 unless another result is
    // scripted.
    return call("GetSideChainInputNum", {}, 2);
}

AAX_Result HostProcessorDelegate::ForceAnalyze()
{
    // Analysis and processing requests are only logged.
    return call("ForceAnalyze", {}, AAX_SUCCESS);
}

AAX_Result HostProcessorDelegate::ForceProcess()
{
    return call("ForceProcess", {}, AAX_SUCCESS);
}

// --- Private data access ---

AAX_Result PrivateDataAccess::ReadPortDirect(AAX_CFieldIndex fieldIndex, uint32_t offset, uint32_t size,
                                             void* buffer)
{
    // Port reads and writes log the buffer's address only; the buffer is neither filled nor read.
    return call("ReadPortDirect", {number(fieldIndex), number(offset), number(size), pointerText(buffer)},
                AAX_SUCCESS);
}

AAX_Result PrivateDataAccess::WritePortDirect(AAX_CFieldIndex fieldIndex, uint32_t offset, uint32_t size,
                                              const void* buffer)
{
    return call("WritePortDirect", {number(fieldIndex), number(offset), number(size), pointerText(buffer)},
                AAX_SUCCESS);
}

void installInstanceClasses(Host& host)
{
    // Registers PageTable with the host under AAXCompID_PageTable; Controller::CreateComponent
    // hands its requests to the host's createComponent.
    host.registerClass<PageTable>(AAXCompID_PageTable, "PageTable");
}

} // namespace corvale::host
