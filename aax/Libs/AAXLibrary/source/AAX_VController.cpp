/*
 * Gives a plug-in access to the host controller: effect id, sample rate, stem formats, latencies,
 * cycle counts, time of day, meters, MIDI packets, notifications, host name, target platform and
 * page tables. The constructor queries three controller versions, two page-table controller
 * versions and a component factory from one host object, and any of them may be missing. Methods
 * on the first version answer AAX_ERROR_NULL_OBJECT without it, methods on newer versions answer
 * AAX_ERROR_UNIMPLEMENTED, and the page-table copies return null. Each page-table copy makes an
 * empty host page table through the factory, has the matching page-table controller fill it, and
 * wraps the filled table in a new AAX_VPageTable.
 */
#include "AAX_VController.h"

#include "AAX_Errors.h"
#include "AAX_VPageTable.h"

namespace
{
// Wraps a page table that the host filled; null when the copy failed or
// there was no table to fill. The caller keeps its own reference.
AAX_IPageTable* WrapCopiedTable(AAX_Result copyResult, IACFUnknown* table)
{
    // Example: a successful copy into a null table, which happens whenever no component factory
    // was obtained, still yields null.
    if (copyResult != AAX_SUCCESS || table == nullptr)
        return nullptr;
    // The wrapper is built around the filled host table.
    return new AAX_VPageTable(table);
}
} // namespace

AAX_VController::AAX_VController(IACFUnknown* inController)
{
    // A null controller leaves every interface empty, so each method takes its unavailable branch.
    if (inController == nullptr)
        return;
    ACFQueryHostInterface(inController, IID_IAAXControllerV1, mIController);
    ACFQueryHostInterface(inController, IID_IAAXControllerV2, mIControllerV2);
    ACFQueryHostInterface(inController, IID_IAAXControllerV3, mIControllerV3);
    ACFQueryHostInterface(inController, IID_IAAXPageTableControllerV1, mIPageTableController);
    ACFQueryHostInterface(inController, IID_IAAXPageTableControllerV2, mIPageTableControllerV2);
    try
    {
        // This ACFPtr constructor reports a failed query by throwing an ACFRESULT, which the catch
        // below turns into an empty factory so construction still completes.
        ACFPtr<IACFComponentFactory> factory(IID_IACFComponentFactory, inController);
        mComponentFactory = factory;
    }
    catch (ACFRESULT)
    {
        // A host without a component factory: the page-table copies then
        // hand the host no table to fill.
        mComponentFactory.Release();
    }
}

AAX_VController::~AAX_VController()
{
    // Releases the interfaces in the reverse order of the queries in the constructor.
    mComponentFactory.Release();
    mIPageTableControllerV2.Release();
    mIPageTableController.Release();
    mIControllerV3.Release();
    mIControllerV2.Release();
    mIController.Release();
}

AAX_Result AAX_VController::GetEffectID(AAX_IString* outEffectID) const
{
    // The same check guards every first-version method below; the host's result is returned
    // unchanged.
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetEffectID(outEffectID);
}

AAX_Result AAX_VController::GetSampleRate(AAX_CSampleRate* outSampleRate) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetSampleRate(outSampleRate);
}

AAX_Result AAX_VController::GetInputStemFormat(AAX_EStemFormat* outStemFormat) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetInputStemFormat(outStemFormat);
}

AAX_Result AAX_VController::GetOutputStemFormat(AAX_EStemFormat* outStemFormat) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetOutputStemFormat(outStemFormat);
}

AAX_Result AAX_VController::GetSignalLatency(int32_t* outSamples) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetSignalLatency(outSamples);
}

AAX_Result AAX_VController::GetCycleCount(AAX_EProperty inWhichCycleCount,
                                          AAX_CPropertyValue* outNumCycles) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetCycleCount(inWhichCycleCount, outNumCycles);
}

AAX_Result AAX_VController::GetTODLocation(AAX_CTimeOfDay* outTODLocation) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetTODLocation(outTODLocation);
}

AAX_Result AAX_VController::SetSignalLatency(int32_t inNumSamples) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->SetSignalLatency(inNumSamples);
}

AAX_Result AAX_VController::SetCycleCount(AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues,
                                          int32_t inNumValues) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->SetCycleCount(inWhichCycleCounts, inValues, inNumValues);
}

AAX_Result AAX_VController::PostPacket(AAX_CFieldIndex inFieldIndex, const void* inPayload,
                                       uint32_t inPayloadSize) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->PostPacket(inFieldIndex, inPayload, inPayloadSize);
}

AAX_Result AAX_VController::SendNotification(AAX_CTypeID inNotificationType) const
{
    // Notifications need the second version. This overload sends no data, passing a null pointer
    // and a size of 0.
    if (!mIControllerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIControllerV2->SendNotification(inNotificationType, nullptr, 0);
}

AAX_Result AAX_VController::SendNotification(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                             uint32_t inNotificationDataSize) const
{
    if (!mIControllerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIControllerV2->SendNotification(inNotificationType, inNotificationData, inNotificationDataSize);
}

AAX_Result AAX_VController::GetCurrentMeterValue(AAX_CTypeID inMeterID, float* outMeterValue) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetCurrentMeterValue(inMeterID, outMeterValue);
}

AAX_Result AAX_VController::GetMeterPeakValue(AAX_CTypeID inMeterID, float* outMeterPeakValue) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetMeterPeakValue(inMeterID, outMeterPeakValue);
}

AAX_Result AAX_VController::ClearMeterPeakValue(AAX_CTypeID inMeterID) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->ClearMeterPeakValue(inMeterID);
}

AAX_Result AAX_VController::GetMeterClipped(AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetMeterClipped(inMeterID, outClipped);
}

AAX_Result AAX_VController::ClearMeterClipped(AAX_CTypeID inMeterID) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->ClearMeterClipped(inMeterID);
}

AAX_Result AAX_VController::GetMeterCount(uint32_t* outMeterCount) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetMeterCount(outMeterCount);
}

AAX_Result AAX_VController::GetNextMIDIPacket(AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) const
{
    if (!mIController)
        return AAX_ERROR_NULL_OBJECT;
    return mIController->GetNextMIDIPacket(outPort, outPacket);
}

AAX_Result AAX_VController::GetHybridSignalLatency(int32_t* outSamples) const
{
    // Hybrid latency, the automation timestamp and the host name all need the second version.
    if (!mIControllerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIControllerV2->GetHybridSignalLatency(outSamples);
}

AAX_Result AAX_VController::GetCurrentAutomationTimestamp(AAX_CTimestamp* outTimestamp) const
{
    if (!mIControllerV2)
    {
        // Unlike the other methods, the unsupported case here also sets the caller's timestamp to
        // 0, when a place for it was given.
        if (outTimestamp != nullptr)
            *outTimestamp = 0;
        return AAX_ERROR_UNIMPLEMENTED;
    }
    return mIControllerV2->GetCurrentAutomationTimestamp(outTimestamp);
}

AAX_Result AAX_VController::GetHostName(AAX_IString* outHostName) const
{
    if (!mIControllerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIControllerV2->GetHostName(outHostName);
}

AAX_Result AAX_VController::GetPlugInTargetPlatform(AAX_CTargetPlatform* outTargetPlatform) const
{
    // The target platform and the AudioSuite flag need the third version.
    if (!mIControllerV3)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIControllerV3->GetPlugInTargetPlatform(outTargetPlatform);
}

AAX_Result AAX_VController::GetIsAudioSuite(AAX_CBoolean* outIsAudioSuite) const
{
    if (!mIControllerV3)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIControllerV3->GetIsAudioSuite(outIsAudioSuite);
}

ACFPtr<AAX_IACFPageTable_V2> AAX_VController::MakeHostPageTable() const
{
    ACFPtr<AAX_IACFPageTable_V2> table;
    // Without a factory an empty table is returned, and the copies below then hand the host a null
    // table.
    if (!mComponentFactory)
        return table;
    // Only a plain success counts; whatever came with another answer goes back.
    if (mComponentFactory->CreateComponent(AAXCompID_PageTable, nullptr, IID_IAAXPageTableV2,
                                           table.OutParam()) != ACF_OK)
        table.Release();
    return table;
}

AAX_IPageTable* AAX_VController::CreateTableCopyForEffect(AAX_CPropertyValue inManufacturerID,
                                                          AAX_CPropertyValue inProductID,
                                                          AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                          int32_t inTablePageSize) const
{
    if (!mIPageTableController)
        return nullptr;
    // Both the copy result and the table go to WrapCopiedTable, so null is returned when the host
    // copy fails or no table could be made.
    const ACFPtr<AAX_IACFPageTable_V2> table = MakeHostPageTable();
    return WrapCopiedTable(mIPageTableController->CopyTableForEffect(inManufacturerID, inProductID,
                                                                     inPlugInID, inTableType, inTablePageSize,
                                                                     table.get()),
                           table.get());
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayout(const char* inEffectID, const char* inLayoutName,
                                                          uint32_t inTableType, int32_t inTablePageSize) const
{
    // Copies by effect or by layout need the first page-table controller; without it no table is
    // even created.
    if (!mIPageTableController)
        return nullptr;
    const ACFPtr<AAX_IACFPageTable_V2> table = MakeHostPageTable();
    return WrapCopiedTable(mIPageTableController->CopyTableForLayout(inEffectID, inLayoutName, inTableType,
                                                                     inTablePageSize, table.get()),
                           table.get());
}

AAX_IPageTable* AAX_VController::CreateTableCopyForEffectFromFile(
    const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
    AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID, AAX_CPropertyValue inPlugInID,
    uint32_t inTableType, int32_t inTablePageSize) const
{
    // Copying from a file needs the second page-table controller, and the file path is passed
    // along with its stated text encoding.
    if (!mIPageTableControllerV2)
        return nullptr;
    const ACFPtr<AAX_IACFPageTable_V2> table = MakeHostPageTable();
    return WrapCopiedTable(mIPageTableControllerV2->CopyTableForEffectFromFile(
                               inPageTableFilePath, inFilePathEncoding, inManufacturerID, inProductID,
                               inPlugInID, inTableType, inTablePageSize, table.get()),
                           table.get());
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayoutFromFile(const char* inPageTableFilePath,
                                                                  AAX_ETextEncoding inFilePathEncoding,
                                                                  const char* inLayoutName,
                                                                  uint32_t inTableType,
                                                                  int32_t inTablePageSize) const
{
    if (!mIPageTableControllerV2)
        return nullptr;
    const ACFPtr<AAX_IACFPageTable_V2> table = MakeHostPageTable();
    // Works like the effect copy from a file, but selects the table by layout name.
    return WrapCopiedTable(
        mIPageTableControllerV2->CopyTableForLayoutFromFile(
            inPageTableFilePath, inFilePathEncoding, inLayoutName, inTableType, inTablePageSize, table.get()),
        table.get());
}
