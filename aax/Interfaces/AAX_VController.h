/*
 * Wraps the host's controller interfaces for the plug-in. The stored component factory lets the
 * page-table copy calls create fresh host tables long after construction. The only state is the
 * six reference holders, filled once by the constructor, and there is no member that caches host
 * answers. Every operation is const, yet calls that change host state still compile. This works
 * because ACFPtr's const operator-> hands out a non-const interface pointer.
 */
#pragma once
// Controller backed by the host's controller versions 1 to 3, its
// page-table controller versions 1 and 2, and its component factory.

#include "ACFPtr.h"
#include "AAX_IACFController.h"
#include "AAX_IACFPageTable.h"
#include "AAX_IACFPageTableController.h"
#include "AAX_IController.h"

class AAX_VController : public AAX_IController
{
public:
    // Asks inController (may be null) for every version it knows and for the
    // component factory; a refused factory leaves the wrapper without one.
    explicit AAX_VController(IACFUnknown* inController);
    // Whatever the destructor body leaves held is released as the holders are destroyed, in
    // reverse order of declaration, so the component factory goes before the page-table
    // controllers and the controller versions.
    ~AAX_VController() override;
    // Deleting the copy operations also suppresses the implicit move operations. A wrapper can
    // therefore be neither copied nor moved, and the references its holders carry stay with this
    // one object.
    AAX_VController(const AAX_VController&) = delete;
    AAX_VController& operator=(const AAX_VController&) = delete;

    // Version 1 operations answer AAX_ERROR_NULL_OBJECT without it, later
    // versions AAX_ERROR_UNIMPLEMENTED. GetCurrentAutomationTimestamp writes
    // 0 before it answers that.
    AAX_Result GetEffectID(AAX_IString* outEffectID) const override;
    AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* outStemFormat) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* outStemFormat) const override;
    AAX_Result GetSignalLatency(int32_t* outSamples) const override;
    AAX_Result GetCycleCount(AAX_EProperty inWhichCycleCount,
                             AAX_CPropertyValue* outNumCycles) const override;
    AAX_Result GetTODLocation(AAX_CTimeOfDay* outTODLocation) const override;
    // Setters are const too. A change that calls through an empty holder with operator-> throws
    // ACF_E_POINTER instead of returning a result code, so the version's holder has to be tested
    // before the call.
    AAX_Result SetSignalLatency(int32_t inNumSamples) const override;
    AAX_Result SetCycleCount(AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues,
                             int32_t inNumValues) const override;
    AAX_Result PostPacket(AAX_CFieldIndex inFieldIndex, const void* inPayload,
                          uint32_t inPayloadSize) const override;
    AAX_Result SendNotification(AAX_CTypeID inNotificationType) const override;
    AAX_Result SendNotification(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                uint32_t inNotificationDataSize) const override;
    AAX_Result GetCurrentMeterValue(AAX_CTypeID inMeterID, float* outMeterValue) const override;
    AAX_Result GetMeterPeakValue(AAX_CTypeID inMeterID, float* outMeterPeakValue) const override;
    AAX_Result ClearMeterPeakValue(AAX_CTypeID inMeterID) const override;
    AAX_Result GetMeterClipped(AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const override;
    AAX_Result ClearMeterClipped(AAX_CTypeID inMeterID) const override;
    AAX_Result GetMeterCount(uint32_t* outMeterCount) const override;
    AAX_Result GetNextMIDIPacket(AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) const override;
    AAX_Result GetHybridSignalLatency(int32_t* outSamples) const override;
    AAX_Result GetCurrentAutomationTimestamp(AAX_CTimestamp* outTimestamp) const override;
    AAX_Result GetHostName(AAX_IString* outHostName) const override;
    AAX_Result GetPlugInTargetPlatform(AAX_CTargetPlatform* outTargetPlatform) const override;
    AAX_Result GetIsAudioSuite(AAX_CBoolean* outIsAudioSuite) const override;
    // The copies make a fresh host page table through the component factory
    // and have the host fill it.
    AAX_IPageTable* CreateTableCopyForEffect(AAX_CPropertyValue inManufacturerID,
                                             AAX_CPropertyValue inProductID, AAX_CPropertyValue inPlugInID,
                                             uint32_t inTableType, int32_t inTablePageSize) const override;
    AAX_IPageTable* CreateTableCopyForLayout(const char* inEffectID, const char* inLayoutName,
                                             uint32_t inTableType, int32_t inTablePageSize) const override;
    AAX_IPageTable* CreateTableCopyForEffectFromFile(const char* inPageTableFilePath,
                                                     AAX_ETextEncoding inFilePathEncoding,
                                                     AAX_CPropertyValue inManufacturerID,
                                                     AAX_CPropertyValue inProductID,
                                                     AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                     int32_t inTablePageSize) const override;
    AAX_IPageTable* CreateTableCopyForLayoutFromFile(const char* inPageTableFilePath,
                                                     AAX_ETextEncoding inFilePathEncoding,
                                                     const char* inLayoutName, uint32_t inTableType,
                                                     int32_t inTablePageSize) const override;

private:
    // A fresh host page table, or nothing.
    ACFPtr<AAX_IACFPageTable_V2> MakeHostPageTable() const;

    // Each controller version is asked of the same unknown, so the holders are filled
    // independently. Any of them may be empty, and holding one version does not imply holding
    // another.
    ACFPtr<AAX_IACFController> mIController;
    ACFPtr<AAX_IACFController_V2> mIControllerV2;
    ACFPtr<AAX_IACFController_V3> mIControllerV3;
    // Page-table controller versions 1 and 2 are held and emptied independently, like the
    // controller versions.
    ACFPtr<AAX_IACFPageTableController> mIPageTableController;
    ACFPtr<AAX_IACFPageTableController_V2> mIPageTableControllerV2;
    // The factory is kept for the wrapper's lifetime, unlike the short-lived factory of
    // ACFCreateHostComponents, because every table copy call creates a new host page table through
    // it. It stays empty when the host refuses the factory query, and then the copies get no host
    // table.
    ACFPtr<IACFComponentFactory> mComponentFactory;
};
