/*
 * Defines the host-side objects that one plug-in instance reaches through the AAX and ACF
 * interfaces, each a HostObject that answers the IIDs in its Answers list. The Controller is the
 * entry point: it answers its own interfaces and hands other queries to the part objects in
 * mParts. It also owns an InstanceSettings that supplies the host's reported values, and the
 * Transport reads it through a const shared pointer. Packets the plug-in posts and set-value
 * requests it sends are queued, and callers drain them with the take... methods. Page tables come
 * from the host's component factory only after installInstanceClasses has run.
 */
#pragma once
// The host objects of one plug-in instance: the controller that the host
// hands the plug-in at initialisation, and what the controller answers by
// query (page-table controller, automation delegate, transport, transport
// control, host-processor delegate, component factory). Page tables are made by the component
// factory. Calls are logged as "<Kind>.<op>" ("Transport.GetCurrentTempo").

#include "HostObject.h"

#include "AAX_IACFAutomationDelegate.h"
#include "AAX_IACFController.h"
#include "AAX_IACFHostProcessorDelegate.h"
#include "AAX_IACFPageTable.h"
#include "AAX_IACFPageTableController.h"
#include "AAX_IACFPrivateDataAccess.h"
#include "AAX_IACFTransport.h"
#include "IACFComponentFactory.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvale::host
{

// What the host reports about the instance and its transport.
struct InstanceSettings
{
    // These defaults are what the host reports until a caller changes them through
    // Controller::settings().
    AAX_CSampleRate sampleRate = 48000.0f;
    AAX_EStemFormat inputStemFormat = AAX_eStemFormat_Stereo;
    AAX_EStemFormat outputStemFormat = AAX_eStemFormat_Stereo;
    // An AAX_CBoolean is an integer flag, so 0 reports a real-time instance rather than an
    // AudioSuite one.
    AAX_CBoolean isAudioSuite = 0;
    AAX_CTimestamp automationTimestamp = 1234;
    double tempo = 120.0;
    int32_t meterNumerator = 3;
    int32_t meterDenominator = 4;
    bool playing = true;
    int64_t tickPosition = 960000;
    int64_t sampleLocation = 48000;
    AAX_EFrameRate frameRate = AAX_eFrameRate_25Frame;
    int32_t timeCodeOffset = 100;
    int64_t hdTimeCodeOffset = 200;
};

// Combines the controller and component-factory interfaces so one HostObject can implement both,
// with each IID mapped through an Answers entry on Controller.
struct ControllerInterfaces : AAX_IACFController_V3, IACFComponentFactory
{
};

// Declared ahead so Controller can keep a typed pointer to the delegate before its class is
// defined further down.
class AutomationDelegate;

// A value the plug-in asked the host to set.
struct SetValueRequest
{
    // Kept as a std::string so the request no longer depends on the parameter-id pointer the
    // plug-in passed.
    std::string id;
    // Holds the value from the set-value request that was answered.
    double value;
};

// The controller. Queries it does not answer itself go to its parts, each
// held with one reference while the controller lives.
class Controller : public HostObject<ControllerInterfaces, Answers<AAX_IACFController, IID_IAAXControllerV1>,
                                     Answers<AAX_IACFController_V2, IID_IAAXControllerV2>,
                                     Answers<AAX_IACFController_V3, IID_IAAXControllerV3>,
                                     Answers<IACFComponentFactory, IID_IACFComponentFactory>>
{
public:
    // Builds the controller against one Host, whose logging and scripted results its calls use.
    explicit Controller(Host& host);
    ~Controller() override;

    ACFRESULT QueryInterface(const acfIID& iid, void** out) override;

    AAX_Result GetEffectID(AAX_IString* effectID) override;
    AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* stemFormat) override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* stemFormat) override;
    AAX_Result GetSignalLatency(int32_t* samples) override;
    AAX_Result GetCycleCount(AAX_EProperty whichCycleCount, AAX_CPropertyValue* numCycles) override;
    AAX_Result GetTODLocation(AAX_CTimeOfDay* location) override;
    AAX_Result SetSignalLatency(int32_t numSamples) override;
    // whichCycleCounts and values are parallel arrays holding numValues entries each.
    AAX_Result SetCycleCount(AAX_EProperty* whichCycleCounts, AAX_CPropertyValue* values,
                             int32_t numValues) override;
    // The payload is copied into a Packet's vector, so the plug-in's buffer need not outlive the
    // call.
    AAX_Result PostPacket(AAX_CFieldIndex fieldIndex, const void* payload, uint32_t payloadSize) override;
    AAX_Result GetCurrentMeterValue(AAX_CTypeID meterID, float* value) override;
    AAX_Result GetMeterPeakValue(AAX_CTypeID meterID, float* value) override;
    AAX_Result ClearMeterPeakValue(AAX_CTypeID meterID) override;
    AAX_Result ClearMeterClipped(AAX_CTypeID meterID) override;
    AAX_Result GetMeterCount(uint32_t* count) override;
    AAX_Result GetMeterClipped(AAX_CTypeID meterID, AAX_CBoolean* clipped) override;
    AAX_Result GetNextMIDIPacket(AAX_CFieldIndex* port, AAX_CMidiPacket* packet) override;
    // Logs the type as a number and the data as text up to its size.
    AAX_Result SendNotification(AAX_CTypeID type, const void* data, uint32_t size) override;
    AAX_Result GetHybridSignalLatency(int32_t* samples) override;
    AAX_Result GetCurrentAutomationTimestamp(AAX_CTimestamp* timestamp) override;
    AAX_Result GetHostName(AAX_IString* hostName) override;
    AAX_Result GetPlugInTargetPlatform(AAX_CTargetPlatform* platform) override;
    AAX_Result GetIsAudioSuite(AAX_CBoolean* isAudioSuite) override;

    // The host's factory; a scripted "Controller.CreateComponent" result is
    // answered in place of the factory's, with whatever it delivered.
    ACFRESULT CreateComponent(const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid,
                              void** out) override;

    // Shared with the transport, which may outlive the controller.
    InstanceSettings& settings() noexcept { return *mSettings; }

    // A packet the plug-in posted: the field it is for and its payload.
    struct Packet
    {
        // The field index exactly as the plug-in passed it to PostPacket.
        AAX_CFieldIndex field;
        // An owned copy of payloadSize bytes, which may be empty.
        std::vector<unsigned char> payload;
    };
    // The packets posted successfully since the last call, in order.
    std::vector<Packet> takePostedPackets();
    // The set-value requests this instance's automation delegate answered
    // with success since the last call, in order.
    std::vector<SetValueRequest> takeSetValueRequests();

private:
    // A typed pointer that lets takeSetValueRequests read the delegate's queue without going
    // through a query.
    AutomationDelegate* mAutomation;
    // Shared ownership, so a transport holding the same settings keeps them valid after the
    // controller is destroyed.
    std::shared_ptr<InstanceSettings> mSettings;
    // Guards mPostedPackets between PostPacket and takePostedPackets, which may run on different
    // threads.
    std::mutex mPacketMutex;
    std::vector<Packet> mPostedPackets;
    // The objects that queries the controller does not answer itself are passed on to.
    std::vector<IACFUnknown*> mParts;
};

// Answers both the V1 and the V2 page-table-controller IIDs with a single object, since V2 extends
// V1.
class PageTableController
    : public HostObject<AAX_IACFPageTableController_V2,
                        Answers<AAX_IACFPageTableController, IID_IAAXPageTableControllerV1>,
                        Answers<AAX_IACFPageTableController_V2, IID_IAAXPageTableControllerV2>>
{
public:
    explicit PageTableController(Host& host) : HostObject(host, "PageTableController") {}

    // Each logs its arguments and whether a page table came with them.
    AAX_Result CopyTableForEffect(AAX_CPropertyValue manufacturerID, AAX_CPropertyValue productID,
                                  AAX_CPropertyValue plugInID, uint32_t tableType, int32_t pageSize,
                                  IACFUnknown* pageTable) override;
    // The layout variants name the effect by its id string instead of by the three numeric ids.
    AAX_Result CopyTableForLayout(const char* effectID, const char* layoutName, uint32_t tableType,
                                  int32_t pageSize, IACFUnknown* pageTable) override;
    // The FromFile variants take a file path and the text encoding of that file, along with the
    // usual identifying arguments.
    AAX_Result CopyTableForEffectFromFile(const char* path, AAX_ETextEncoding encoding,
                                          AAX_CPropertyValue manufacturerID, AAX_CPropertyValue productID,
                                          AAX_CPropertyValue plugInID, uint32_t tableType, int32_t pageSize,
                                          IACFUnknown* pageTable) override;
    AAX_Result CopyTableForLayoutFromFile(const char* path, AAX_ETextEncoding encoding,
                                          const char* layoutName, uint32_t tableType, int32_t pageSize,
                                          IACFUnknown* pageTable) override;
};

// Receives the plug-in's parameter registration, value, touch and release posts, and queues
// set-value requests under mRequestMutex for takeSetValueRequests.
class AutomationDelegate
    : public HostObject<AAX_IACFAutomationDelegate,
                        Answers<AAX_IACFAutomationDelegate, IID_IAAXAutomationDelegateV1>>
{
public:
    explicit AutomationDelegate(Host& host) : HostObject(host, "AutomationDelegate") {}

    AAX_Result RegisterParameter(AAX_CParamID parameterID) override;
    AAX_Result UnregisterParameter(AAX_CParamID parameterID) override;
    AAX_Result PostSetValueRequest(AAX_CParamID parameterID, double normalizedValue) override;
    AAX_Result PostCurrentValue(AAX_CParamID parameterID, double normalizedValue) override;
    AAX_Result PostTouchRequest(AAX_CParamID parameterID) override;
    AAX_Result PostReleaseRequest(AAX_CParamID parameterID) override;
    AAX_Result GetTouchState(AAX_CParamID parameterID, AAX_CBoolean* touched) override;

    // Returns the queued requests in arrival order and leaves the queue empty, so no request is
    // returned twice.
    std::vector<SetValueRequest> takeSetValueRequests();

private:
    // Serialises access to mRequests between PostSetValueRequest and takeSetValueRequests.
    std::mutex mRequestMutex;
    std::vector<SetValueRequest> mRequests;
};

// One object answers transport versions V1 to V5, because each version's interface extends the one
// before it.
class Transport : public HostObject<AAX_IACFTransport_V5, Answers<AAX_IACFTransport, IID_IAAXTransportV1>,
                                    Answers<AAX_IACFTransport_V2, IID_IAAXTransportV2>,
                                    Answers<AAX_IACFTransport_V3, IID_IAAXTransportV3>,
                                    Answers<AAX_IACFTransport_V4, IID_IAAXTransportV4>,
                                    Answers<AAX_IACFTransport_V5, IID_IAAXTransportV5>>
{
public:
    // Takes the settings as a pointer to const, so the transport only reads what the controller
    // sets.
    Transport(Host& host, std::shared_ptr<const InstanceSettings> settings)
        : HostObject(host, "Transport"), mSettings(std::move(settings))
    {
    }

    AAX_Result GetCurrentTempo(double* tempo) override;
    AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) override;
    AAX_Result IsTransportPlaying(bool* playing) override;
    AAX_Result GetCurrentTickPosition(int64_t* ticks) override;
    // The loop flag and both tick bounds are separate out-pointers, filled in one call.
    AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* sampleLocation) override;
    AAX_Result GetCustomTickPosition(int64_t* ticks, int64_t sampleLocation) override;
    AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                  int64_t sampleLocation) override;
    AAX_Result GetTicksPerQuarter(uint32_t* ticks) override;
    AAX_Result GetCurrentTicksPerBeat(uint32_t* ticks) override;
    AAX_Result GetTimelineSelectionStartPosition(int64_t* sampleLocation) override;
    AAX_Result GetTimeCodeInfo(AAX_EFrameRate* frameRate, int32_t* offset) override;
    AAX_Result GetFeetFramesInfo(AAX_EFeetFramesRate* rate, int64_t* offset) override;
    AAX_Result IsMetronomeEnabled(int32_t* enabled) override;
    AAX_Result GetHDTimeCodeInfo(AAX_EFrameRate* frameRate, int64_t* offset) override;
    AAX_Result GetTimelineSelectionEndPosition(int64_t* sampleLocation) override;
    AAX_Result GetKeySignature(int64_t sampleLocation, uint32_t* keySignature) override;

private:
    // Keeps the settings alive for as long as the transport exists, even after the controller is
    // gone.
    std::shared_ptr<const InstanceSettings> mSettings;
};

// Receives the plug-in's requests to start or stop the transport, one method for each.
class TransportControl : public HostObject<AAX_IACFTransportControl,
                                           Answers<AAX_IACFTransportControl, IID_IAAXTransportControlV1>>
{
public:
    explicit TransportControl(Host& host) : HostObject(host, "TransportControl") {}

    AAX_Result RequestTransportStart() override;
    AAX_Result RequestTransportStop() override;
};

// A page table, made by the host's component factory. Every operation is
// logged with its inputs and leaves the table empty.
class PageTable : public HostObject<AAX_IACFPageTable_V2, Answers<AAX_IACFPageTable, IID_IAAXPageTableV1>,
                                    Answers<AAX_IACFPageTable_V2, IID_IAAXPageTableV2>>
{
public:
    // Each page table is a separate object, created fresh on every factory request.
    explicit PageTable(Host& host) : HostObject(host, "PageTable") {}

    AAX_Result Clear() override;
    AAX_Result Empty(AAX_CBoolean* empty) override;
    AAX_Result GetNumPages(int32_t* numPages) override;
    AAX_Result InsertPage(int32_t page) override;
    AAX_Result RemovePage(int32_t page) override;
    AAX_Result GetNumMappedParameterIDs(int32_t page, int32_t* count) override;
    AAX_Result ClearMappedParameter(int32_t page, int32_t index) override;
    AAX_Result GetMappedParameterID(int32_t page, int32_t index, AAX_IString* identifier) override;
    AAX_Result MapParameterID(AAX_CParamID identifier, int32_t page, int32_t index) override;
    AAX_Result GetNumParametersWithNameVariations(int32_t* count) override;
    AAX_Result GetNameVariationParameterIDAtIndex(int32_t index, AAX_IString* identifier) override;
    AAX_Result GetNumNameVariationsForParameter(AAX_CParamID identifier, int32_t* count) override;
    AAX_Result GetParameterNameVariationAtIndex(AAX_CParamID identifier, int32_t index,
                                                AAX_IString* variation, int32_t* length) override;
    AAX_Result GetParameterNameVariationOfLength(AAX_CParamID identifier, int32_t length,
                                                 AAX_IString* variation) override;
    AAX_Result ClearParameterNameVariations() override;
    AAX_Result ClearNameVariationsForParameter(AAX_CParamID identifier) override;
    AAX_Result SetParameterNameVariation(AAX_CParamID identifier, const AAX_IString& variation,
                                         int32_t length) override;
};

// The delegate of an offline processing object, answered by the controller.
class HostProcessorDelegate
    : public HostObject<AAX_IACFHostProcessorDelegate_V3,
                        Answers<AAX_IACFHostProcessorDelegate, IID_IAAXHostProcessorDelegateV1>,
                        Answers<AAX_IACFHostProcessorDelegate_V2, IID_IAAXHostProcessorDelegateV2>,
                        Answers<AAX_IACFHostProcessorDelegate_V3, IID_IAAXHostProcessorDelegateV3>>
{
public:
    // The processor delegate is only reached by query through the controller, not built by the
    // plug-in.
    explicit HostProcessorDelegate(Host& host) : HostObject(host, "HostProcessorDelegate") {}

    // audioIns points at audioInCount channel buffers, and location is the timeline sample
    // position that was asked for.
    AAX_Result GetAudio(const float* const audioIns[], int32_t audioInCount, int64_t location,
                        int32_t* numSamples) override;
    // Answers 2, or a scripted "HostProcessorDelegate.GetSideChainInputNum".
    int32_t GetSideChainInputNum() override;
    AAX_Result ForceAnalyze() override;
    AAX_Result ForceProcess() override;
};

// The host's direct access to an instance's data, handed to a direct-data
// object's timer call.
class PrivateDataAccess : public HostObject<AAX_IACFPrivateDataAccess,
                                            Answers<AAX_IACFPrivateDataAccess, IID_IAAXPrivateDataAccessV1>>
{
public:
    explicit PrivateDataAccess(Host& host) : HostObject(host, "PrivateDataAccess") {}

    // Reads size bytes starting at offset within the data of fieldIndex into buffer, which the
    // caller supplies.
    AAX_Result ReadPortDirect(AAX_CFieldIndex fieldIndex, uint32_t offset, uint32_t size,
                              void* buffer) override;
    // The write counterpart: copies size bytes from buffer into fieldIndex's data at offset.
    AAX_Result WritePortDirect(AAX_CFieldIndex fieldIndex, uint32_t offset, uint32_t size,
                               const void* buffer) override;
};

// Makes the host's component factory make page tables.
void installInstanceClasses(Host& host);

} // namespace corvale::host
