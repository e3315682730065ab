/*
 * Declares the host's controller as a chain of abstract interfaces whose virtual functions form
 * the slot table that calls go through. Version 1 fills slots 3 to 19, version 2 appends slots 20
 * to 23, and version 3 appends slots 24 and 25. A pointer to a later version can therefore call
 * every earlier slot. Calls are made by slot position, so the declaration order here has to match,
 * and a new method can only be added at the end of a new version.
 */
#pragma once
// The host's controller for one plug-in instance, versions 1 to 3; the host
// implements it, AAX_VController and AAX_VAutomationDelegate call it. Each
// version extends the one before.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IString.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

// A MIDI packet as the host delivers it; only pointers to it cross here.
struct AAX_CMidiPacket;

class AAX_IACFController : public IACFUnknown
{
public:
    // Slots 3 to 19.
    virtual AAX_Result GetEffectID(AAX_IString* outEffectID) = 0;
    virtual AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) = 0;
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* outStemFormat) = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* outStemFormat) = 0;
    virtual AAX_Result GetSignalLatency(int32_t* outSamples) = 0;
    virtual AAX_Result GetCycleCount(AAX_EProperty inWhichCycleCount, AAX_CPropertyValue* outNumCycles) = 0;
    virtual AAX_Result GetTODLocation(AAX_CTimeOfDay* outTODLocation) = 0;
    // Slot 10. Reordering or inserting any declaration above it would send calls to the wrong host
    // method.
    virtual AAX_Result SetSignalLatency(int32_t inNumSamples) = 0;
    virtual AAX_Result SetCycleCount(AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues,
                                     int32_t inNumValues) = 0;
    // Slot 12. inFieldIndex comes from AAX_FIELD_INDEX: a member at byte offset 24 of the context,
    // with 8-byte pointers, gives index 3.
    virtual AAX_Result PostPacket(AAX_CFieldIndex inFieldIndex, const void* inPayload,
                                  uint32_t inPayloadSize) = 0;
    virtual AAX_Result GetCurrentMeterValue(AAX_CTypeID inMeterID, float* outMeterValue) = 0;
    virtual AAX_Result GetMeterPeakValue(AAX_CTypeID inMeterID, float* outMeterPeakValue) = 0;
    virtual AAX_Result ClearMeterPeakValue(AAX_CTypeID inMeterID) = 0;
    virtual AAX_Result ClearMeterClipped(AAX_CTypeID inMeterID) = 0;
    virtual AAX_Result GetMeterCount(uint32_t* outMeterCount) = 0;
    virtual AAX_Result GetMeterClipped(AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) = 0;
    // Slot 19. AAX_CMidiPacket is only declared in this header, so a caller needs its full
    // definition from elsewhere to provide the packet.
    virtual AAX_Result GetNextMIDIPacket(AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) = 0;

protected:
    // Protected and non-virtual, so a holder of this pointer cannot delete the host's object, and
    // no destructor entry is added to the slot table.
    ~AAX_IACFController() = default;
};

class AAX_IACFController_V2 : public AAX_IACFController
{
public:
    // Slots 20 to 23.
    virtual AAX_Result SendNotification(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                        uint32_t inNotificationDataSize) = 0;
    virtual AAX_Result GetHybridSignalLatency(int32_t* outSamples) = 0;
    virtual AAX_Result GetCurrentAutomationTimestamp(AAX_CTimestamp* outTimestamp) = 0;
    virtual AAX_Result GetHostName(AAX_IString* outHostName) = 0;

protected:
    ~AAX_IACFController_V2() = default;
};

class AAX_IACFController_V3 : public AAX_IACFController_V2
{
public:
    // Slots 24 and 25.
    virtual AAX_Result GetPlugInTargetPlatform(AAX_CTargetPlatform* outTargetPlatform) = 0;
    // Slot 25, the last slot. Any further method needs a new version derived from this one.
    virtual AAX_Result GetIsAudioSuite(AAX_CBoolean* outIsAudioSuite) = 0;

protected:
    ~AAX_IACFController_V3() = default;
};
