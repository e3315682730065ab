/*
 * A pure interface with a virtual destructor, so implementations can be deleted through it. Every
 * method returns an AAX_Result except the table-copy methods, which return a new table or null.
 * Results come back through out pointers or a caller-supplied AAX_IString. All methods are const,
 * including the setters, so a const controller can still change latency and cycle counts. Meter
 * methods address meters by AAX_CTypeID. The file variants of the table copies add a path and its
 * text encoding.
 */
#pragma once
// The plug-in's handle on the host's controller of one instance: its
// context (sample rate, stem formats, latency, meters, host), packets and
// notifications to the host, and copies of the host's page tables.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IPageTable.h"
#include "AAX_IString.h"

// Only declared, since the interface uses it just through a pointer.
struct AAX_CMidiPacket;

class AAX_IController
{
public:
    virtual ~AAX_IController() {}

    virtual AAX_Result GetEffectID(AAX_IString* outEffectID) const = 0;
    virtual AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const = 0;
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* outStemFormat) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* outStemFormat) const = 0;
    virtual AAX_Result GetSignalLatency(int32_t* outSamples) const = 0;
    virtual AAX_Result GetCycleCount(AAX_EProperty inWhichCycleCount,
                                     AAX_CPropertyValue* outNumCycles) const = 0;
    virtual AAX_Result GetTODLocation(AAX_CTimeOfDay* outTODLocation) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t inNumSamples) const = 0;
    // The property array and the value array share the one count, inNumValues.
    virtual AAX_Result SetCycleCount(AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues,
                                     int32_t inNumValues) const = 0;
    virtual AAX_Result PostPacket(AAX_CFieldIndex inFieldIndex, const void* inPayload,
                                  uint32_t inPayloadSize) const = 0;
    virtual AAX_Result SendNotification(AAX_CTypeID inNotificationType) const = 0;
    // Carries inNotificationDataSize bytes of data with the type; the overload above sends the
    // type alone.
    virtual AAX_Result SendNotification(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                        uint32_t inNotificationDataSize) const = 0;
    virtual AAX_Result GetCurrentMeterValue(AAX_CTypeID inMeterID, float* outMeterValue) const = 0;
    virtual AAX_Result GetMeterPeakValue(AAX_CTypeID inMeterID, float* outMeterPeakValue) const = 0;
    // Peak and clipped state each have their own Clear call; the current value has none.
    virtual AAX_Result ClearMeterPeakValue(AAX_CTypeID inMeterID) const = 0;
    virtual AAX_Result GetMeterClipped(AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const = 0;
    virtual AAX_Result ClearMeterClipped(AAX_CTypeID inMeterID) const = 0;
    virtual AAX_Result GetMeterCount(uint32_t* outMeterCount) const = 0;
    // Writes both the packet and the port index it belongs to.
    virtual AAX_Result GetNextMIDIPacket(AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) const = 0;
    // Reported separately from GetSignalLatency, and it has no setter here.
    virtual AAX_Result GetHybridSignalLatency(int32_t* outSamples) const = 0;
    virtual AAX_Result GetCurrentAutomationTimestamp(AAX_CTimestamp* outTimestamp) const = 0;
    virtual AAX_Result GetHostName(AAX_IString* outHostName) const = 0;
    virtual AAX_Result GetPlugInTargetPlatform(AAX_CTargetPlatform* outTargetPlatform) const = 0;
    // Answers through an AAX_CBoolean out pointer.
    virtual AAX_Result GetIsAudioSuite(AAX_CBoolean* outIsAudioSuite) const = 0;
    // Copies of the host's page tables: a new table that the caller owns and
    // deletes, or null.
    virtual AAX_IPageTable* CreateTableCopyForEffect(AAX_CPropertyValue inManufacturerID,
                                                     AAX_CPropertyValue inProductID,
                                                     AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                     int32_t inTablePageSize) const = 0;
    // Names the effect by a string id and a layout rather than by the three numeric ids.
    virtual AAX_IPageTable* CreateTableCopyForLayout(const char* inEffectID, const char* inLayoutName,
                                                     uint32_t inTableType, int32_t inTablePageSize) const = 0;
    // The path's text is in inFilePathEncoding.
    virtual AAX_IPageTable*
    CreateTableCopyForEffectFromFile(const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                     AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                     AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                     int32_t inTablePageSize) const = 0;
    virtual AAX_IPageTable* CreateTableCopyForLayoutFromFile(const char* inPageTableFilePath,
                                                             AAX_ETextEncoding inFilePathEncoding,
                                                             const char* inLayoutName, uint32_t inTableType,
                                                             int32_t inTablePageSize) const = 0;
};
