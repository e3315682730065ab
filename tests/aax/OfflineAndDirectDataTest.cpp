// Offline processing and direct-data base objects, and the host interfaces
// they wrap: the host-processor delegate and private data access.

#include "InstanceFixture.h"

#include "AAX_CEffectDirectData.h"
#include "AAX_CHostProcessor.h"
#include "AAX_Errors.h"
#include "AAX_VHostProcessorDelegate.h"
#include "AAX_VPrivateDataAccess.h"

using OfflineProcessing = InstanceFixture;
using DirectData = InstanceFixture;

namespace
{
// Held the way the host holds plug-in objects: the last Release deletes.
template <class T>
T* newReferenced()
{
    // AddRef gives a count of one, so the object's own last Release deletes it. The tests end each
    // object with Release, never delete.
    T* const object = new T;
    object->AddRef();
    return object;
}

struct ShiftingProcessor : AAX_CHostProcessor
{
    AAX_Result TranslateOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t& oDstStart,
                                     int64_t& oDstEnd) override
    {
        oDstStart = iSrcStart + 10;
        oDstEnd = iSrcEnd + 20;
        return AAX_ERROR_UNIMPLEMENTED; // ignored by InitOutputBounds
    }
};
} // namespace

TEST_F(OfflineProcessing, OutputBoundsComeFromTheTranslationHook)
{
    struct Case
    {
        const char* label;
        bool shifting, startOut, endOut;
        AAX_Result result;
        int64_t src[2], dst[2]; // stored afterwards
    };
    // In the null-output cases the getters still read 0 for source and destination, so a missing
    // output pointer leaves both pairs unstored.
    const Case cases[] = {
        {"base", false, true, true, AAX_SUCCESS, {100, 200}, {100, 200}},
        {"derived hook", true, true, true, AAX_SUCCESS, {100, 200}, {110, 220}},
        {"no start output", false, false, true, AAX_ERROR_PLUGIN_NULL_PARAMETER, {0, 0}, {0, 0}},
        {"no end output", false, true, false, AAX_ERROR_PLUGIN_NULL_PARAMETER, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh object per case keeps one case's stored bounds out of the next.
        AAX_CHostProcessor* const processor =
            c.shifting ? newReferenced<ShiftingProcessor>() : newReferenced<AAX_CHostProcessor>();
        // -1 marks the outputs as unwritten; they are compared only when the call succeeds.
        int64_t start = -1, end = -1;
        EXPECT_EQ(
            processor->InitOutputBounds(100, 200, c.startOut ? &start : nullptr, c.endOut ? &end : nullptr),
            c.result);
        EXPECT_EQ(processor->GetSrcStart(), c.src[0]);
        EXPECT_EQ(processor->GetSrcEnd(), c.src[1]);
        EXPECT_EQ(processor->GetDstStart(), c.dst[0]);
        EXPECT_EQ(processor->GetDstEnd(), c.dst[1]);
        if (c.result == AAX_SUCCESS)
        {
            EXPECT_EQ(start, c.dst[0]);
            EXPECT_EQ(end, c.dst[1]);
        }
        processor->Release();
    }
}

// The live-object count is taken first, so creation must add exactly one and the final Release
// must remove it.
TEST_F(OfflineProcessing, BaseAnswersAndLifeCycle)
{
    const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
    AAX_CHostProcessor* const processor = newReferenced<AAX_CHostProcessor>();
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore + 1);

    int32_t window = 64;
    // The base render and analyze entries answer unimplemented, while the pre and post hooks
    // answer success. SetLocation stores a value that GetLocation returns, negative values
    // included.
    EXPECT_EQ(processor->RenderAudio(nullptr, 0, nullptr, 0, &window), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(processor->AnalyzeAudio(nullptr, 0, &window), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(processor->GetClipNameSuffix(8, nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(processor->PreRender(1, 1, 64), AAX_SUCCESS);
    EXPECT_EQ(processor->PostRender(), AAX_SUCCESS);
    EXPECT_EQ(processor->PreAnalyze(1, 64), AAX_SUCCESS);
    EXPECT_EQ(processor->PostAnalyze(), AAX_SUCCESS);
    EXPECT_EQ(processor->SetLocation(-5), AAX_SUCCESS);
    EXPECT_EQ(processor->GetLocation(), -5);

    // Uninitialized: no delegate to ask.
    int32_t samples = 16;
    // With no delegate, GetAudio answers null object and the side-chain count is 0 rather than an
    // error.
    EXPECT_EQ(processor->GetAudio(nullptr, 0, 0, &samples), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(processor->GetSideChainInputNum(), 0);

    // A null controller still leaves a controller wrapper, and no delegate.
    EXPECT_EQ(processor->Initialize(nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_NE(processor->Controller(), nullptr);
    EXPECT_EQ(processor->HostProcessorDelegate(), nullptr);

    // The ledger counts the host references still outstanding. Initialize with the host's
    // controller must take some, and Uninitialize must bring the count back to this value.
    const int64_t before = host.ledger().outstandingReferences();
    EXPECT_EQ(processor->Initialize(controllerUnknown()), AAX_SUCCESS);
    EXPECT_GT(host.ledger().outstandingReferences(), before);
    EXPECT_EQ(processor->GetAudio(nullptr, 2, 4800, &samples), AAX_SUCCESS);
    // The delegate receives the input count, the start and the sample count as passed: 2, 4800 and
    // the 16 held in samples.
    EXPECT_EQ(host.log().named("HostProcessorDelegate.GetAudio").at(0).args,
              (std::vector<std::string>{"2", "4800", "16"}));
    // The side-chain count now comes from the host's delegate, which answers 2.
    EXPECT_EQ(processor->GetSideChainInputNum(), 2);
    EXPECT_EQ(processor->EffectParameters(), nullptr) << "the host's controller answers no effect parameters";
    EXPECT_EQ(processor->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(host.ledger().outstandingReferences(), before);
    // After Uninitialize the controller wrapper is gone, unlike after the failed Initialize above.
    EXPECT_EQ(processor->Controller(), nullptr);

    // Destruction releases what a last Initialize took.
    EXPECT_EQ(processor->Initialize(controllerUnknown()), AAX_SUCCESS);
    // Release without a prior Uninitialize must still give back every host reference and the live
    // object.
    processor->Release();
    EXPECT_EQ(host.ledger().outstandingReferences(), before);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
}

TEST_F(OfflineProcessing, AnswersItsInterfaceIds)
{
    struct Case
    {
        const acfIID* iid;
        ACFRESULT result;
    };
    AAX_CHostProcessor* const processor = newReferenced<AAX_CHostProcessor>();
    // The host-processor interfaces and the base unknown are answered, each adding a reference.
    // The direct-data interface is refused.
    const Case cases[] = {{&IID_IAAXHostProcessorV1, ACF_OK},
                          {&IID_IAAXHostProcessorV2, ACF_OK},
                          {&IID_IACFUnknown, ACF_OK},
                          {&IID_IAAXEffectDirectDataV1, ACF_E_NOINTERFACE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(corvale::host::idToString(*c.iid));
        // The out pointer is seeded non-null, so the refusal case proves QueryInterface writes
        // null on failure.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(processor->QueryInterface(*c.iid, &out), c.result);
        if (c.result != ACF_OK)
        {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        // A successful query adds one reference to the one taken by newReferenced, giving 2.
        // Releasing it at once returns the count to 1 for the next case.
        EXPECT_EQ(processor->GetRefCount(), 2);
        static_cast<IACFUnknown*>(out)->Release();
    }
    // A null out pointer is rejected with an invalid-argument result.
    EXPECT_EQ(processor->QueryInterface(IID_IAAXHostProcessorV1, nullptr), ACF_E_INVALIDARG);
    // The last Release answers 0, the count at which the object deletes itself.
    EXPECT_EQ(processor->Release(), 0u);
}

TEST_F(OfflineProcessing, DelegateServesOlderVersionsThroughTheNewestObject)
{
    struct Case
    {
        bool v1, v2, v3;
        AAX_Result getAudio;
        int32_t sideChains;
        AAX_Result forceAnalyze, forceProcess;
        int64_t held;
    };
    // Each row gives the versions the host offers, then the expected GetAudio, side-chain count,
    // ForceAnalyze, ForceProcess and references held. N and U shorten the columns. A newer version
    // also fills the older slots, so V3 alone holds three references and answers like all three,
    // while V2 alone holds two and lacks ForceProcess.
    const AAX_Result N = AAX_ERROR_NULL_OBJECT, U = AAX_ERROR_UNIMPLEMENTED;
    // clang-format off
    const Case cases[] = {
        {true,  true,  true,  0, 2, 0, 0, 3},
        {false, true,  false, 0, 2, 0, U, 2},
        {true,  false, false, 0, 2, U, U, 1},
        {false, false, true,  0, 2, 0, 0, 3},
        {false, false, false, N, 0, U, U, 0},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "versions " << c.v1 << c.v2 << c.v3);
        // This sets which delegate versions the host answers for the case.
        enable({{&IID_IAAXHostProcessorDelegateV1, c.v1},
                {&IID_IAAXHostProcessorDelegateV2, c.v2},
                {&IID_IAAXHostProcessorDelegateV3, c.v3}});
        // Clearing the log keeps the calls of earlier cases out of this one.
        host.log().clear();
        const int64_t before = host.ledger().outstandingReferences();
        {
            // The delegate is scoped, so its destruction is checked to return every reference it
            // took.
            AAX_VHostProcessorDelegate delegate(controllerUnknown());
            EXPECT_EQ(host.ledger().outstandingReferences() - before, c.held);
            int32_t samples = 8;
            EXPECT_EQ(delegate.GetAudio(nullptr, 1, 0, &samples), c.getAudio);
            EXPECT_EQ(delegate.GetSideChainInputNum(), c.sideChains);
            EXPECT_EQ(delegate.ForceAnalyze(), c.forceAnalyze);
            EXPECT_EQ(delegate.ForceProcess(), c.forceProcess);
        }
        EXPECT_EQ(host.ledger().outstandingReferences(), before);
    }
    // A delegate over no host object answers 0 side chains instead of failing.
    AAX_VHostProcessorDelegate none(nullptr);
    EXPECT_EQ(none.GetSideChainInputNum(), 0);
}

namespace
{
// Initialize should return 5, the private-data hook's result, once a controller is set.
// TimerWakeup records what the access it is given answers for one read and one write, then returns
// 6.
struct RecordingDirectData : AAX_CEffectDirectData
{
    AAX_Result Initialize_PrivateDataAccess() override { return 5; }
    AAX_Result TimerWakeup(AAX_IPrivateDataAccess* access) override
    {
        uint8_t byte = 0;
        readResult = access->ReadPortDirect(1, 0, 1, &byte);
        writeResult = access->WritePortDirect(1, 0, 1, &byte);
        return 6;
    }
    using AAX_CEffectDirectData::TimerWakeup;
    // Seeded with 1, so a recorded result can be told apart from the starting value.
    AAX_Result readResult = 1, writeResult = 1;
};
} // namespace

TEST_F(DirectData, InitializeEndsWithTheHookAndTimerWakeupWrapsTheHostsAccess)
{
    RecordingDirectData* const object = newReferenced<RecordingDirectData>();
    // A null controller fails Initialize but still leaves a controller wrapper, as it does for the
    // host processor.
    EXPECT_EQ(object->Initialize(nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_NE(object->Controller(), nullptr);
    EXPECT_EQ(object->Initialize(controllerUnknown()), 5);

    // With no host object, the access handed to the hook answers null object for both read and
    // write, and the hook still runs.
    EXPECT_EQ(object->TimerWakeup(static_cast<IACFUnknown*>(nullptr)), 6);
    EXPECT_EQ(object->readResult, AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(object->writeResult, AAX_ERROR_NULL_OBJECT);

    ACFPtr<IACFUnknown> access;
    access = (new corvale::host::PrivateDataAccess(host))->asUnknown();
    // The count is taken after the access object exists, so only references held during
    // TimerWakeup are measured.
    const int64_t before = host.ledger().outstandingReferences();
    EXPECT_EQ(object->TimerWakeup(access.get()), 6);
    EXPECT_EQ(object->readResult, AAX_SUCCESS);
    EXPECT_EQ(object->writeResult, AAX_SUCCESS);
    EXPECT_EQ(host.log().count("PrivateDataAccess.ReadPortDirect"), 1u);
    EXPECT_EQ(host.log().count("PrivateDataAccess.WritePortDirect"), 1u);
    EXPECT_EQ(host.ledger().outstandingReferences(), before) << "the wrapper lives for the call only";

    AAX_IACFEffectDirectData_V2* primary = nullptr;
    // Through the V2 interface, the base NotificationReceived answers success.
    EXPECT_EQ(object->QueryInterface(IID_IAAXEffectDirectDataV2, reinterpret_cast<void**>(&primary)), ACF_OK);
    EXPECT_EQ(primary->NotificationReceived(1, nullptr, 0), AAX_SUCCESS);
    primary->Release();

    EXPECT_EQ(object->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(object->Controller(), nullptr);
    object->Release();
}
