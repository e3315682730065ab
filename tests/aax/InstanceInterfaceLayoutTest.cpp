// The binary layout of the per-instance interfaces: every interface id as
// the host knows it, and every operation in the virtual-table slot the host
// calls. Both sides of the other tests share these headers, so a typo in an
// id or a swapped declaration would pass them unnoticed.

#include "AAX_IACFAutomationDelegate.h"
#include "AAX_IACFController.h"
#include "AAX_IACFHostProcessorDelegate.h"
#include "AAX_IACFPageTable.h"
#include "AAX_IACFPageTableController.h"
#include "AAX_IACFPrivateDataAccess.h"
#include "AAX_IACFTransport.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"
#include "AAX_IEffectDirectData.h"
#include "AAX_IHostProcessor.h"
#include "AAX_IHostProcessorDelegate.h"
#include "AAX_IPageTable.h"
#include "AAX_IPrivateDataAccess.h"
#include "AAX_ITransport.h"
#include "AAX_UIDs.h"
#include "IACFComponentFactory.h"
#include "Host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
// The virtual-table slot of a virtual member function (Itanium C++ ABI: the
// pointer part holds one plus the slot's byte offset).
template <class Member>
size_t slotOf(Member member)
{
    // The two words of an Itanium member-function pointer: the function part and the adjustment
    // applied to the object pointer.
    struct Representation
    {
        // For a virtual member, one plus the slot's byte offset in the table; for a non-virtual
        // one, the function's address.
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } representation;
    // Stops the build where member pointers have another size, since the memcpy would then read
    // the wrong bytes.
    static_assert(sizeof(Member) == sizeof(Representation));
    std::memcpy(&representation, &member, sizeof representation);
    // Virtual members carry the low bit; this flags a listed name that resolves to a non-virtual
    // function.
    EXPECT_EQ(representation.pointer & 1u, 1u) << "not a virtual function";
    // Worked: on a 64-bit target slot 3 is stored as 1 + 3 × 8 = 25, and (25 − 1) / 8 gives back
    // 3.
    return (representation.pointer - 1) / sizeof(void*);
}

using Slots = std::initializer_list<std::pair<const char*, size_t>>;

// The operations in the order given occupy consecutive slots from first.
void expectSlots(const char* interfaceName, size_t first, Slots operations)
{
    // Each operation gets its own check, so a failure names it. With first 3 and four operations
    // the expected slots are 3, 4, 5 and 6.
    size_t expected = first;
    for (const auto& [operation, slot] : operations)
        EXPECT_EQ(slot, expected++) << interfaceName << "::" << operation;
}

// #Operation turns the name into the failure text. slotOf deduces its parameter from a single
// function, so overloaded names are written out with a cast instead of this macro.
#define SLOT(Interface, Operation) std::pair<const char*, size_t>(#Operation, slotOf(&Interface::Operation))
} // namespace

TEST(InstanceInterfaceLayout, InterfaceIdsAreTheOnesTheHostKnows)
{
    const std::pair<const acfIID*, const char*> ids[] = {
        {&IID_IAAXControllerV1, "{9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E}"},
        {&IID_IAAXControllerV2, "{4C59AA0E-D7C0-4205-8B6C-32468D42D202}"},
        {&IID_IAAXControllerV3, "{DD6F168C-DA86-44F8-B864-D6CD221926E7}"},
        {&IID_IAAXPageTableControllerV1, "{2E9D35FB-BACC-4B2C-B5D7-C6E851F569BD}"},
        {&IID_IAAXPageTableControllerV2, "{06C6B83E-9D87-4938-8A38-F8E45B10A24A}"},
        {&IID_IACFComponentFactory, "{382B6A96-7FD0-11D6-BCFE-00306542A024}"},
        {&AAXCompID_PageTable, "{DBC22879-A24E-4AC6-9721-938B72D8E81B}"},
        {&IID_IAAXPageTableV1, "{33C9E5BE-1CE3-4085-91A7-09D6F8EE4B64}"},
        {&IID_IAAXPageTableV2, "{D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7}"},
        {&IID_IAAXAutomationDelegateV1, "{9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E}"},
        {&IID_IAAXTransportV1, "{5CEE4EF4-6337-4359-B63B-FE58DC36543A}"},
        {&IID_IAAXTransportV2, "{203CBD9F-982C-4FE6-A827-07480257AEC3}"},
        {&IID_IAAXTransportV3, "{AF79E815-ECFE-1FB4-8A2E-24AB0EC08EF0}"},
        {&IID_IAAXTransportV4, "{CAD3748B-5F34-4A1D-B59E-126ECFB01177}"},
        {&IID_IAAXTransportV5, "{E8B5E908-F8F6-44BA-AC92-1D8EE1D44B58}"},
        {&IID_IAAXTransportControlV1, "{CE6DDB20-1B7C-4559-9EE8-D7698645A143}"},
        {&IID_IAAXHostProcessorV1, "{964E3F3D-434C-5E3A-A2E7-E8F4F3D22E2E}"},
        {&IID_IAAXHostProcessorV2, "{457546C0-F6BC-4AF9-BFF7-EBDDC05E56DE}"},
        {&IID_IAAXEffectDirectDataV1, "{964E80AB-434C-5E22-A2E7-E8F4F3D22E2F}"},
        {&IID_IAAXEffectDirectDataV2, "{156EA622-BD2E-11E9-9CB5-2A2AE2DBCCE4}"},
        {&IID_IAAXHostProcessorDelegateV1, "{9D4E3D3D-43DC-5EDA-8227-E2F2F8D56E8E}"},
        {&IID_IAAXHostProcessorDelegateV2, "{FB6DE2C9-29D0-4683-B348-C778F4CD625B}"},
        {&IID_IAAXHostProcessorDelegateV3, "{5DFEF2B3-7027-46B5-AE3A-2794C6E0A8A0}"},
        {&IID_IAAXPrivateDataAccessV1, "{9D5E6E3F-52DE-5EFD-2218-DF1FE3E83F4C}"},
        {&IID_IAAXEffectParametersV1, "{964E333D-334C-533F-C2C7-3834C3C23E3E}"},
    };
    for (const auto& [id, text] : ids)
        EXPECT_EQ(corvale::host::idToString(*id), text);
}

// Each interface's first operation follows its base's last, so the start given to expectSlots is
// the number of slots the base already uses.
TEST(InstanceInterfaceLayout, HostInterfacesPlaceEachOperationInItsSlot)
{
    // The unknown's three operations take slots 0 to 2, which is why every host interface below
    // starts at 3.
    expectSlots("IACFUnknown", 0,
                {SLOT(IACFUnknown, QueryInterface), SLOT(IACFUnknown, AddRef), SLOT(IACFUnknown, Release)});

    // Seventeen operations fill slots 3 to 19. That is why V2 starts at 20 and, after its four, V3
    // at 24.
    expectSlots("AAX_IACFController", 3,
                {SLOT(AAX_IACFController, GetEffectID), SLOT(AAX_IACFController, GetSampleRate),
                 SLOT(AAX_IACFController, GetInputStemFormat), SLOT(AAX_IACFController, GetOutputStemFormat),
                 SLOT(AAX_IACFController, GetSignalLatency), SLOT(AAX_IACFController, GetCycleCount),
                 SLOT(AAX_IACFController, GetTODLocation), SLOT(AAX_IACFController, SetSignalLatency),
                 SLOT(AAX_IACFController, SetCycleCount), SLOT(AAX_IACFController, PostPacket),
                 SLOT(AAX_IACFController, GetCurrentMeterValue), SLOT(AAX_IACFController, GetMeterPeakValue),
                 SLOT(AAX_IACFController, ClearMeterPeakValue), SLOT(AAX_IACFController, ClearMeterClipped),
                 SLOT(AAX_IACFController, GetMeterCount), SLOT(AAX_IACFController, GetMeterClipped),
                 SLOT(AAX_IACFController, GetNextMIDIPacket)});
    expectSlots("AAX_IACFController_V2", 20,
                {SLOT(AAX_IACFController_V2, SendNotification),
                 SLOT(AAX_IACFController_V2, GetHybridSignalLatency),
                 SLOT(AAX_IACFController_V2, GetCurrentAutomationTimestamp),
                 SLOT(AAX_IACFController_V2, GetHostName)});
    expectSlots(
        "AAX_IACFController_V3", 24,
        {SLOT(AAX_IACFController_V3, GetPlugInTargetPlatform), SLOT(AAX_IACFController_V3, GetIsAudioSuite)});

    // Taking V2 members through the V2 class checks that V2 extends V1 in place: the copy pair
    // sits at 3 and 4, the FromFile pair at 5 and 6.
    expectSlots("AAX_IACFPageTableController", 3,
                {SLOT(AAX_IACFPageTableController, CopyTableForEffect),
                 SLOT(AAX_IACFPageTableController, CopyTableForLayout),
                 SLOT(AAX_IACFPageTableController_V2, CopyTableForEffectFromFile),
                 SLOT(AAX_IACFPageTableController_V2, CopyTableForLayoutFromFile)});

    // Seven operations in slots 3 to 9.
    expectSlots("AAX_IACFAutomationDelegate", 3,
                {SLOT(AAX_IACFAutomationDelegate, RegisterParameter),
                 SLOT(AAX_IACFAutomationDelegate, UnregisterParameter),
                 SLOT(AAX_IACFAutomationDelegate, PostSetValueRequest),
                 SLOT(AAX_IACFAutomationDelegate, PostCurrentValue),
                 SLOT(AAX_IACFAutomationDelegate, PostTouchRequest),
                 SLOT(AAX_IACFAutomationDelegate, PostReleaseRequest),
                 SLOT(AAX_IACFAutomationDelegate, GetTouchState)});

    // One list across five versions: V1's ten operations take 3 to 12 and V2 adds 13 to 16. V3, V4
    // and V5 add one each at 17, 18 and 19, so each version appends after the one before.
    expectSlots("AAX_IACFTransport", 3,
                {SLOT(AAX_IACFTransport, GetCurrentTempo), SLOT(AAX_IACFTransport, GetCurrentMeter),
                 SLOT(AAX_IACFTransport, IsTransportPlaying), SLOT(AAX_IACFTransport, GetCurrentTickPosition),
                 SLOT(AAX_IACFTransport, GetCurrentLoopPosition),
                 SLOT(AAX_IACFTransport, GetCurrentNativeSampleLocation),
                 SLOT(AAX_IACFTransport, GetCustomTickPosition), SLOT(AAX_IACFTransport, GetBarBeatPosition),
                 SLOT(AAX_IACFTransport, GetTicksPerQuarter), SLOT(AAX_IACFTransport, GetCurrentTicksPerBeat),
                 SLOT(AAX_IACFTransport_V2, GetTimelineSelectionStartPosition),
                 SLOT(AAX_IACFTransport_V2, GetTimeCodeInfo), SLOT(AAX_IACFTransport_V2, GetFeetFramesInfo),
                 SLOT(AAX_IACFTransport_V2, IsMetronomeEnabled),
                 SLOT(AAX_IACFTransport_V3, GetHDTimeCodeInfo),
                 SLOT(AAX_IACFTransport_V4, GetTimelineSelectionEndPosition),
                 SLOT(AAX_IACFTransport_V5, GetKeySignature)});
    // Transport control is its own interface, so its two requests start at 3 again rather than
    // following the transport's slots.
    expectSlots("AAX_IACFTransportControl", 3,
                {SLOT(AAX_IACFTransportControl, RequestTransportStart),
                 SLOT(AAX_IACFTransportControl, RequestTransportStop)});

    // V1's nine operations fill 3 to 11, and V2's eight name-variation operations follow at 12 to
    // 19.
    expectSlots("AAX_IACFPageTable", 3,
                {SLOT(AAX_IACFPageTable, Clear), SLOT(AAX_IACFPageTable, Empty),
                 SLOT(AAX_IACFPageTable, GetNumPages), SLOT(AAX_IACFPageTable, InsertPage),
                 SLOT(AAX_IACFPageTable, RemovePage), SLOT(AAX_IACFPageTable, GetNumMappedParameterIDs),
                 SLOT(AAX_IACFPageTable, ClearMappedParameter), SLOT(AAX_IACFPageTable, GetMappedParameterID),
                 SLOT(AAX_IACFPageTable, MapParameterID),
                 SLOT(AAX_IACFPageTable_V2, GetNumParametersWithNameVariations),
                 SLOT(AAX_IACFPageTable_V2, GetNameVariationParameterIDAtIndex),
                 SLOT(AAX_IACFPageTable_V2, GetNumNameVariationsForParameter),
                 SLOT(AAX_IACFPageTable_V2, GetParameterNameVariationAtIndex),
                 SLOT(AAX_IACFPageTable_V2, GetParameterNameVariationOfLength),
                 SLOT(AAX_IACFPageTable_V2, ClearParameterNameVariations),
                 SLOT(AAX_IACFPageTable_V2, ClearNameVariationsForParameter),
                 SLOT(AAX_IACFPageTable_V2, SetParameterNameVariation)});

    // GetAudio and GetSideChainInputNum take 3 and 4, then V2 and V3 add one operation each at 5
    // and 6.
    expectSlots("AAX_IACFHostProcessorDelegate", 3,
                {SLOT(AAX_IACFHostProcessorDelegate, GetAudio),
                 SLOT(AAX_IACFHostProcessorDelegate, GetSideChainInputNum),
                 SLOT(AAX_IACFHostProcessorDelegate_V2, ForceAnalyze),
                 SLOT(AAX_IACFHostProcessorDelegate_V3, ForceProcess)});
    // ReadPortDirect at 3 and WritePortDirect at 4.
    expectSlots(
        "AAX_IACFPrivateDataAccess", 3,
        {SLOT(AAX_IACFPrivateDataAccess, ReadPortDirect), SLOT(AAX_IACFPrivateDataAccess, WritePortDirect)});
}

TEST(InstanceInterfaceLayout, PluginObjectsPlaceEachOperationInItsSlot)
{
    // The host calls the plug-in's processor through its table as well, so its fourteen operations
    // must sit at 3 to 16 in this order.
    expectSlots("AAX_IHostProcessor", 3,
                {SLOT(AAX_IHostProcessor, Initialize), SLOT(AAX_IHostProcessor, Uninitialize),
                 SLOT(AAX_IHostProcessor, InitOutputBounds), SLOT(AAX_IHostProcessor, SetLocation),
                 SLOT(AAX_IHostProcessor, RenderAudio), SLOT(AAX_IHostProcessor, PreRender),
                 SLOT(AAX_IHostProcessor, PostRender), SLOT(AAX_IHostProcessor, AnalyzeAudio),
                 SLOT(AAX_IHostProcessor, PreAnalyze), SLOT(AAX_IHostProcessor, PostAnalyze),
                 SLOT(AAX_IHostProcessor, GetClipNameSuffix), SLOT(AAX_IHostProcessor, TranslateOutputBounds),
                 SLOT(AAX_IHostProcessor, GetAudio), SLOT(AAX_IHostProcessor, GetSideChainInputNum)});

    using HostTimer = AAX_Result (AAX_IACFEffectDirectData::*)(IACFUnknown*);
    using HookTimer = AAX_Result (AAX_IEffectDirectData::*)(AAX_IPrivateDataAccess*);
    // TimerWakeup is overloaded, so a cast picks each overload by its parameter type. The one
    // taking IACFUnknown* sits at 5, between Uninitialize and NotificationReceived. The one taking
    // AAX_IPrivateDataAccess* comes last at 8, after Initialize_PrivateDataAccess.
    expectSlots(
        "AAX_IEffectDirectData", 3,
        {SLOT(AAX_IEffectDirectData, Initialize),
         SLOT(AAX_IEffectDirectData, Uninitialize),
         {"TimerWakeup (host's data access)",
          slotOf(static_cast<HostTimer>(&AAX_IEffectDirectData::TimerWakeup))},
         SLOT(AAX_IEffectDirectData, NotificationReceived),
         SLOT(AAX_IEffectDirectData, Initialize_PrivateDataAccess),
         {"TimerWakeup (wrapper)", slotOf(static_cast<HookTimer>(&AAX_IEffectDirectData::TimerWakeup))}});
}

// The library's own interfaces begin with the virtual destructor, which
// takes two slots (complete and deleting), so their operations start at 2.
TEST(InstanceInterfaceLayout, WrapperInterfacesKeepTheirDeclaredOrder)
{
    using TypeOnly = AAX_Result (AAX_IController::*)(AAX_CTypeID) const;
    using WithData = AAX_Result (AAX_IController::*)(AAX_CTypeID, const void*, uint32_t) const;
    // The 28 operations fill 2 to 29. The two SendNotification overloads take 12 and 13 in their
    // declared order. GetMeterClipped comes before ClearMeterClipped here, unlike the host's
    // controller list, since only this interface's own order is checked.
    expectSlots(
        "AAX_IController", 2,
        {SLOT(AAX_IController, GetEffectID),
         SLOT(AAX_IController, GetSampleRate),
         SLOT(AAX_IController, GetInputStemFormat),
         SLOT(AAX_IController, GetOutputStemFormat),
         SLOT(AAX_IController, GetSignalLatency),
         SLOT(AAX_IController, GetCycleCount),
         SLOT(AAX_IController, GetTODLocation),
         SLOT(AAX_IController, SetSignalLatency),
         SLOT(AAX_IController, SetCycleCount),
         SLOT(AAX_IController, PostPacket),
         {"SendNotification (type)", slotOf(static_cast<TypeOnly>(&AAX_IController::SendNotification))},
         {"SendNotification (type, data, size)",
          slotOf(static_cast<WithData>(&AAX_IController::SendNotification))},
         SLOT(AAX_IController, GetCurrentMeterValue),
         SLOT(AAX_IController, GetMeterPeakValue),
         SLOT(AAX_IController, ClearMeterPeakValue),
         SLOT(AAX_IController, GetMeterClipped),
         SLOT(AAX_IController, ClearMeterClipped),
         SLOT(AAX_IController, GetMeterCount),
         SLOT(AAX_IController, GetNextMIDIPacket),
         SLOT(AAX_IController, GetHybridSignalLatency),
         SLOT(AAX_IController, GetCurrentAutomationTimestamp),
         SLOT(AAX_IController, GetHostName),
         SLOT(AAX_IController, GetPlugInTargetPlatform),
         SLOT(AAX_IController, GetIsAudioSuite),
         SLOT(AAX_IController, CreateTableCopyForEffect),
         SLOT(AAX_IController, CreateTableCopyForLayout),
         SLOT(AAX_IController, CreateTableCopyForEffectFromFile),
         SLOT(AAX_IController, CreateTableCopyForLayoutFromFile)});

    // Eight operations at 2 to 9; ParameterNameChanged, last, has no counterpart in the host's
    // automation delegate list.
    expectSlots(
        "AAX_IAutomationDelegate", 2,
        {SLOT(AAX_IAutomationDelegate, RegisterParameter), SLOT(AAX_IAutomationDelegate, UnregisterParameter),
         SLOT(AAX_IAutomationDelegate, PostSetValueRequest), SLOT(AAX_IAutomationDelegate, PostCurrentValue),
         SLOT(AAX_IAutomationDelegate, PostTouchRequest), SLOT(AAX_IAutomationDelegate, PostReleaseRequest),
         SLOT(AAX_IAutomationDelegate, GetTouchState), SLOT(AAX_IAutomationDelegate, ParameterNameChanged)});

    // This interface joins transport and transport control. RequestTransportStart and
    // RequestTransportStop take 17 and 18, between GetHDTimeCodeInfo at 16 and
    // GetTimelineSelectionEndPosition at 19, with GetKeySignature last at 20.
    expectSlots(
        "AAX_ITransport", 2,
        {SLOT(AAX_ITransport, GetCurrentTempo), SLOT(AAX_ITransport, GetCurrentMeter),
         SLOT(AAX_ITransport, IsTransportPlaying), SLOT(AAX_ITransport, GetCurrentTickPosition),
         SLOT(AAX_ITransport, GetCurrentLoopPosition), SLOT(AAX_ITransport, GetCurrentNativeSampleLocation),
         SLOT(AAX_ITransport, GetCustomTickPosition), SLOT(AAX_ITransport, GetBarBeatPosition),
         SLOT(AAX_ITransport, GetTicksPerQuarter), SLOT(AAX_ITransport, GetCurrentTicksPerBeat),
         SLOT(AAX_ITransport, GetTimelineSelectionStartPosition), SLOT(AAX_ITransport, GetTimeCodeInfo),
         SLOT(AAX_ITransport, GetFeetFramesInfo), SLOT(AAX_ITransport, IsMetronomeEnabled),
         SLOT(AAX_ITransport, GetHDTimeCodeInfo), SLOT(AAX_ITransport, RequestTransportStart),
         SLOT(AAX_ITransport, RequestTransportStop), SLOT(AAX_ITransport, GetTimelineSelectionEndPosition),
         SLOT(AAX_ITransport, GetKeySignature)});

    // The host's two page-table versions flattened into one list: seventeen operations at 2 to 18,
    // in the same order.
    expectSlots("AAX_IPageTable", 2,
                {SLOT(AAX_IPageTable, Clear), SLOT(AAX_IPageTable, Empty), SLOT(AAX_IPageTable, GetNumPages),
                 SLOT(AAX_IPageTable, InsertPage), SLOT(AAX_IPageTable, RemovePage),
                 SLOT(AAX_IPageTable, GetNumMappedParameterIDs), SLOT(AAX_IPageTable, ClearMappedParameter),
                 SLOT(AAX_IPageTable, GetMappedParameterID), SLOT(AAX_IPageTable, MapParameterID),
                 SLOT(AAX_IPageTable, GetNumParametersWithNameVariations),
                 SLOT(AAX_IPageTable, GetNameVariationParameterIDAtIndex),
                 SLOT(AAX_IPageTable, GetNumNameVariationsForParameter),
                 SLOT(AAX_IPageTable, GetParameterNameVariationAtIndex),
                 SLOT(AAX_IPageTable, GetParameterNameVariationOfLength),
                 SLOT(AAX_IPageTable, ClearParameterNameVariations),
                 SLOT(AAX_IPageTable, ClearNameVariationsForParameter),
                 SLOT(AAX_IPageTable, SetParameterNameVariation)});

    // Slots 2 to 5, in the order in which the host's three delegate versions add these operations.
    expectSlots(
        "AAX_IHostProcessorDelegate", 2,
        {SLOT(AAX_IHostProcessorDelegate, GetAudio), SLOT(AAX_IHostProcessorDelegate, GetSideChainInputNum),
         SLOT(AAX_IHostProcessorDelegate, ForceAnalyze), SLOT(AAX_IHostProcessorDelegate, ForceProcess)});
    // ReadPortDirect at 2 and WritePortDirect at 3, one slot below the host's versions because the
    // destructor takes two slots rather than the unknown's three.
    expectSlots(
        "AAX_IPrivateDataAccess", 2,
        {SLOT(AAX_IPrivateDataAccess, ReadPortDirect), SLOT(AAX_IPrivateDataAccess, WritePortDirect)});
}
