// The transport: reads and requests by the transport versions the host's
// controller answers.

#include "InstanceFixture.h"

#include "AAX_Errors.h"
#include "AAX_VTransport.h"

#include <map>

using Transport = InstanceFixture;

namespace
{
// Every operation once, by name.
std::map<std::string, AAX_Result> callEach(const AAX_ITransport& transport)
{
    // The outputs are only written, never checked; each map entry records just the result.
    double tempo;
    int32_t i1, i2;
    int64_t l1, l2;
    uint32_t u;
    bool b;
    AAX_EFrameRate rate;
    AAX_EFeetFramesRate feetRate;
    // Keys must be unique and match kVersionOf. The literal 5 is passed wherever an operation
    // takes a sample location.
    return {
        {"GetCurrentTempo", transport.GetCurrentTempo(&tempo)},
        {"GetCurrentMeter", transport.GetCurrentMeter(&i1, &i2)},
        {"IsTransportPlaying", transport.IsTransportPlaying(&b)},
        {"GetCurrentTickPosition", transport.GetCurrentTickPosition(&l1)},
        {"GetCurrentLoopPosition", transport.GetCurrentLoopPosition(&b, &l1, &l2)},
        {"GetCurrentNativeSampleLocation", transport.GetCurrentNativeSampleLocation(&l1)},
        {"GetCustomTickPosition", transport.GetCustomTickPosition(&l1, 5)},
        {"GetBarBeatPosition", transport.GetBarBeatPosition(&i1, &i2, &l1, 5)},
        {"GetTicksPerQuarter", transport.GetTicksPerQuarter(&u)},
        {"GetCurrentTicksPerBeat", transport.GetCurrentTicksPerBeat(&u)},
        {"GetTimelineSelectionStartPosition", transport.GetTimelineSelectionStartPosition(&l1)},
        {"GetTimeCodeInfo", transport.GetTimeCodeInfo(&rate, &i1)},
        {"GetFeetFramesInfo", transport.GetFeetFramesInfo(&feetRate, &l1)},
        {"IsMetronomeEnabled", transport.IsMetronomeEnabled(&i1)},
        {"GetHDTimeCodeInfo", transport.GetHDTimeCodeInfo(&rate, &l1)},
        {"RequestTransportStart", transport.RequestTransportStart()},
        {"RequestTransportStop", transport.RequestTransportStop()},
        {"GetTimelineSelectionEndPosition", transport.GetTimelineSelectionEndPosition(&l1)},
        {"GetKeySignature", transport.GetKeySignature(5, &u)},
    };
}

// The version that serves each operation: 1 to 5, or 0 for the transport control.
const std::map<std::string, int> kVersionOf = {
    {"GetCurrentTempo", 1},
    {"GetCurrentMeter", 1},
    {"IsTransportPlaying", 1},
    {"GetCurrentTickPosition", 1},
    {"GetCurrentLoopPosition", 1},
    {"GetCurrentNativeSampleLocation", 1},
    {"GetCustomTickPosition", 1},
    {"GetBarBeatPosition", 1},
    {"GetTicksPerQuarter", 1},
    {"GetCurrentTicksPerBeat", 1},
    {"GetTimelineSelectionStartPosition", 2},
    {"GetTimeCodeInfo", 2},
    {"GetFeetFramesInfo", 2},
    {"IsMetronomeEnabled", 2},
    {"GetHDTimeCodeInfo", 3},
    {"RequestTransportStart", 0},
    {"RequestTransportStop", 0},
    {"GetTimelineSelectionEndPosition", 4},
    {"GetKeySignature", 5},
};

// Ordered so that the numbers in kVersionOf index it: 0 is the transport control, and 1 to 5 are
// the transport versions.
const acfIID* const kInterfaces[] = {&IID_IAAXTransportControlV1, &IID_IAAXTransportV1, &IID_IAAXTransportV2,
                                     &IID_IAAXTransportV3,        &IID_IAAXTransportV4, &IID_IAAXTransportV5};
} // namespace

TEST_F(Transport, AnswersByTheVersionsTheControllerOffers)
{
    // Which interfaces the host offers, indexed as kInterfaces: control, V1 ... V5.
    using Offer = std::array<bool, 6>;
    // The rows cover everything offered, each gap alone (no control, no V3 to V5, no V1), V1
    // alone, and nothing at all.
    const Offer offers[] = {
        {true, true, true, true, true, true},    {false, true, true, true, true, true},
        {true, true, true, false, false, false}, {false, true, false, false, false, false},
        {true, false, true, true, true, true},   {false, false, false, false, false, false},
    };
    for (const Offer& offer : offers)
    {
        SCOPED_TRACE(testing::Message() << "control " << offer[0] << ", versions " << offer[1] << offer[2]
                                        << offer[3] << offer[4] << offer[5]);
        // Counts the enabled interfaces, because the wrapper is expected to hold one reference for
        // each.
        int64_t offered = 0;
        for (size_t i = 0; i < offer.size(); ++i)
        {
            host.setInterfaceEnabled(*kInterfaces[i], offer[i]);
            offered += offer[i] ? 1 : 0;
        }
        // Cleared so that the call counts below see only this round.
        host.log().clear();
        const int64_t before = host.ledger().outstandingReferences();
        {
            // Scoped so the wrapper is destroyed before the reference check after the block.
            const AAX_VTransport transport(controllerUnknown());
            EXPECT_EQ(host.ledger().outstandingReferences() - before, offered);
            for (const auto& [operation, result] : callEach(transport))
            {
                // at throws for a name missing from kVersionOf, so the test fails instead of
                // reading a default.
                const int version = kVersionOf.at(operation);
                const bool present = offer[static_cast<size_t>(version)];
                // A missing V1 answers the null-object error. Any other missing version, or a
                // missing control, answers the unimplemented error. With the row {true, false,
                // true, true, true, true}, GetCurrentTempo gives the null-object error, while
                // GetTimeCodeInfo and RequestTransportStart succeed.
                const AAX_Result fallback = version == 1 ? AAX_ERROR_NULL_OBJECT : AAX_ERROR_UNIMPLEMENTED;
                EXPECT_EQ(result, present ? AAX_SUCCESS : fallback) << operation;
                const std::string object = version == 0 ? "TransportControl." : "Transport.";
                // An operation that is served reaches the host exactly once; one that is not
                // served never reaches it.
                EXPECT_EQ(host.log().count(object + operation), present ? 1u : 0u) << operation;
            }
        }
        // Back to the baseline: every reference taken at construction has been released.
        EXPECT_EQ(host.ledger().outstandingReferences(), before) << "one release per interface held";
    }
}

TEST_F(Transport, WithoutControllerEveryOperationFallsBack)
{
    // A null controller offers no interface, so every operation takes its fallback and the host
    // logs nothing.
    const AAX_VTransport transport(nullptr);
    for (const auto& [operation, result] : callEach(transport))
        EXPECT_EQ(result, kVersionOf.at(operation) == 1 ? AAX_ERROR_NULL_OBJECT : AAX_ERROR_UNIMPLEMENTED)
            << operation;
    EXPECT_TRUE(host.log().all().empty());
}

TEST_F(Transport, TimeCodeFromVersionTwoWhenVersionThreeIsMissing)
{
    // Only V3 is off, so V2 still serves GetTimeCodeInfo while GetHDTimeCodeInfo has no version.
    host.setInterfaceEnabled(IID_IAAXTransportV3, false);
    controller->settings().frameRate = AAX_eFrameRate_2997DropFrame;
    controller->settings().timeCodeOffset = -42;
    const AAX_VTransport transport(controllerUnknown());

    AAX_EFrameRate rate = AAX_eFrameRate_Undeclared;
    int32_t offset = 0;
    EXPECT_EQ(transport.GetTimeCodeInfo(&rate, &offset), AAX_SUCCESS);
    EXPECT_EQ(rate, AAX_eFrameRate_2997DropFrame);
    EXPECT_EQ(offset, -42);

    // The sentinel shows that the output is left untouched when the answer is unimplemented.
    int64_t hdOffset = 99;
    EXPECT_EQ(transport.GetHDTimeCodeInfo(&rate, &hdOffset), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(hdOffset, 99);
}

TEST_F(Transport, PassesArgumentsAndTheHostsAnswersOn)
{
    const AAX_VTransport transport(controllerUnknown());
    // Set after construction, which shows the tempo is read from the host at call time.
    controller->settings().tempo = 97.5;
    double tempo = 0;
    EXPECT_EQ(transport.GetCurrentTempo(&tempo), AAX_SUCCESS);
    EXPECT_EQ(tempo, 97.5);

    // The scripted -5 must come back unchanged, not mapped to another result.
    host.scriptResult("Transport.GetBarBeatPosition", -5);
    int32_t bars, beats;
    int64_t ticks;
    // 123456789012 needs more than 32 bits, so the logged argument proves the sample location
    // passes through without narrowing.
    EXPECT_EQ(transport.GetBarBeatPosition(&bars, &beats, &ticks, 123456789012), -5);
    EXPECT_EQ(host.log().named("Transport.GetBarBeatPosition").at(0).args,
              std::vector<std::string>{"123456789012"});
}
