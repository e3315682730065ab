// The packet dispatcher: registration, dirty marking, posting through the
// controller, the stock single-value handler, and its mutex.

#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CPacketHandler.h"
#include "AAX_Errors.h"
#include "AAX_CEffectParameters.h"
#include "AAX_VController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// One PostPacket call: the field and a copy of the payload bytes.
struct Posting
{
    AAX_CFieldIndex field;
    Bytes bytes;
};

// A controller without a host that records what is posted.
class RecordingController : public AAX_VController
{
public:
    RecordingController() : AAX_VController(nullptr) {}
    // Copies the payload at post time and answers the result scripted for the field, or success if
    // none is scripted.
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size) const override
    {
        const auto* bytes = static_cast<const uint8_t*>(payload);
        postings.push_back({field, Bytes(bytes, bytes + size)});
        const auto scripted = results.find(field);
        return scripted == results.end() ? AAX_SUCCESS : scripted->second;
    }
    // mutable because PostPacket is const.
    mutable std::vector<Posting> postings;
    std::map<AAX_CFieldIndex, AAX_Result> results;
};

// Answers which value kinds it has as configured.
class KindParameter : public AAX_CParameter<float>
{
public:
    KindParameter(const char* id, float value)
        : AAX_CParameter<float>(id, AAX_CString(id), value, AAX_CLinearTaperDelegate<float, 0>(),
                                AAX_CNumberDisplayDelegate<float, 3>(), true)
    {
    }
    // Each getter answers only when its flag is set, with a fixed value: true, -5 or 0.25. The
    // float getter answers the stored value. The bytes of a single-value packet therefore show
    // which getter was used.
    bool GetValueAsBool(bool* value) const override { return answer(asBool, value, true); }
    bool GetValueAsFloat(float* value) const override
    {
        return asFloat && AAX_CParameter<float>::GetValueAsFloat(value);
    }
    bool GetValueAsInt32(int32_t* value) const override { return answer(asInt32, value, int32_t(-5)); }
    bool GetValueAsDouble(double* value) const override { return answer(asDouble, value, 0.25); }

    // By default only the float kind answers.
    bool asBool = false, asFloat = true, asInt32 = false, asDouble = false;

private:
    // The output is written only when the kind is present; otherwise it is left untouched.
    template <typename T>
    static bool answer(bool has, T* out, T value)
    {
        if (has)
            *out = value;
        return has;
    }
};

// Finds parameters in a manager of its own, as the effect-parameters object does in its.
class Effect : public AAX_CEffectParameters
{
public:
    // The lookup goes to this object's own manager. An unknown id leaves out null and answers an
    // invalid-parameter-id result.
    AAX_Result GetParameter(AAX_CParamID id, AAX_IParameter** out) override
    {
        *out = manager.GetParameterByID(id);
        return *out == nullptr ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
    }
    // The pointer is returned so tests can reconfigure or change the parameter after adding it.
    KindParameter* add(const char* id, float value)
    {
        auto* parameter = new KindParameter(id, value);
        manager.AddParameter(parameter);
        return parameter;
    }
    AAX_CParameterManager manager;
};

// Raw bytes of a value, to compare with posted payloads.
Bytes bytesOf(const void* value, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    return Bytes(bytes, bytes + size);
}

template <typename T>
Bytes bytesOf(T value)
{
    return bytesOf(&value, sizeof value);
}

class PacketDispatcher : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the controller and effect exist before the
    // dispatcher is given their addresses.
    PacketDispatcher() { dispatcher.Initialize(&controller, &effect); }

    RecordingController controller;
    Effect effect;
    AAX_CPacketDispatcher dispatcher;
};
} // namespace

// With nothing registered, Dispatch answers success. SetDirty on an unregistered or null
// identifier also answers success and leaves nothing to post.
TEST_F(PacketDispatcher, NothingToPostAnswersSuccess)
{
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    effect.add("MasterBypassID", 0.0f);
    dispatcher.RegisterPacket("MasterBypassID", 3);
    // The first Dispatch posts the newly registered packet. Its posting is cleared, so only later
    // postings count.
    dispatcher.Dispatch();
    controller.postings.clear();
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ(dispatcher.SetDirty("never registered"), AAX_SUCCESS);
    EXPECT_EQ(dispatcher.SetDirty(nullptr), AAX_SUCCESS);
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE(controller.postings.empty());
}

// A registered packet starts dirty, so the first Dispatch posts it to field 3. With no handler
// given, the stock single-value fill writes the parameter's float.
TEST_F(PacketDispatcher, BypassIsPostedOnceAfterRegistrationAndAfterEachReport)
{
    KindParameter* bypass = effect.add("MasterBypassID", 1.0f);
    EXPECT_EQ(dispatcher.RegisterPacket("MasterBypassID", 3), AAX_SUCCESS);

    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    ASSERT_EQ(controller.postings.size(), 1u);
    EXPECT_EQ(controller.postings[0].field, 3);
    EXPECT_EQ(controller.postings[0].bytes, bytesOf(1.0f));

    dispatcher.Dispatch();
    EXPECT_EQ(controller.postings.size(), 1u) << "a clean packet is not posted";

    // Changing the value alone posts nothing; SetDirty is what makes the next Dispatch post it
    // again.
    bypass->SetValueWithFloat(0.0f);
    dispatcher.SetDirty("MasterBypassID");
    dispatcher.Dispatch();
    ASSERT_EQ(controller.postings.size(), 2u);
    EXPECT_EQ(controller.postings[1].bytes, bytesOf(0.0f));
}

// Two identifiers on field 2 share one packet, which is posted once. "a" sorts before "b", so a's
// 0.5 fills the packet though b registered first. After b is dirtied, the posting still carries
// a's value.
TEST_F(PacketDispatcher, IdentifiersOnOneFieldShareItsPacket)
{
    effect.add("a", 0.5f);
    effect.add("b", 0.75f);
    dispatcher.RegisterPacket("b", 2);
    dispatcher.RegisterPacket("a", 2);
    dispatcher.Dispatch();
    ASSERT_EQ(controller.postings.size(), 1u);
    EXPECT_EQ(controller.postings[0].bytes, bytesOf(0.5f)) << "identifiers are walked in byte order";

    dispatcher.SetDirty("b");
    dispatcher.Dispatch();
    ASSERT_EQ(controller.postings.size(), 2u);
    EXPECT_EQ(controller.postings[1].bytes, bytesOf(0.5f))
        << "a dirty shared packet is filled by the first entry";
}

// The first Dispatch runs the failing handler, posts nothing and still answers success. The
// handler is not called again, so its packet was marked clean. Later, fields 4 and 5 are both
// posted, and Dispatch answers the failure scripted for field 5, the last one posted.
TEST_F(PacketDispatcher, FailuresLeaveThePacketCleanAndTheLastPostingDecides)
{
    struct Worker
    {
        AAX_Result Count(AAX_CPacket&)
        {
            ++calls;
            return AAX_ERROR_INVALID_PARAMETER_ID;
        }
        int calls = 0;
    } worker;
    // The dispatcher is given the address of this stack handler, which lives until the test ends.
    const AAX_CPacketHandler<Worker> failing(&worker, &Worker::Count);
    dispatcher.RegisterPacket("failing", 1, &failing);
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS) << "a failing handler is not reported";
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ(worker.calls, 1) << "its packet became clean";
    EXPECT_TRUE(controller.postings.empty());

    effect.add("a", 0.5f);
    effect.add("b", 0.5f);
    dispatcher.RegisterPacket("a", 4);
    dispatcher.RegisterPacket("b", 5);
    controller.results[5] = AAX_ERROR_POST_PACKET_FAILED;
    EXPECT_EQ(dispatcher.Dispatch(), AAX_ERROR_POST_PACKET_FAILED);
    EXPECT_EQ(controller.postings.size(), 2u);

    // A null handler is rejected with a null-object result.
    EXPECT_EQ(dispatcher.RegisterPacket("null", 6, nullptr), AAX_ERROR_NULL_OBJECT);
}

// The cases turn the kinds off one at a time, in the order tried: bool, written as an int32 1,
// then float, int32 and double. With none, the result is null object and the packet stays zero.
TEST_F(PacketDispatcher, SingleValuePacketTakesTheFirstKindTheParameterAnswers)
{
    struct Case
    {
        const char* what;
        bool asBool, asFloat, asInt32, asDouble;
        AAX_Result result;
        Bytes bytes;
    };
    const Case cases[] = {
        {"boolean", true, true, true, true, AAX_SUCCESS, bytesOf(int32_t(1))},
        {"float", false, true, true, true, AAX_SUCCESS, bytesOf(0.5f)},
        {"integer", false, false, true, true, AAX_SUCCESS, bytesOf(int32_t(-5))},
        {"double", false, false, false, true, AAX_SUCCESS, bytesOf(0.25)},
        {"none", false, false, false, false, AAX_ERROR_NULL_OBJECT, Bytes(8, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case adds a parameter named by its label, so every id is new.
        KindParameter* parameter = effect.add(c.what, 0.5f);
        parameter->asBool = c.asBool;
        parameter->asFloat = c.asFloat;
        parameter->asInt32 = c.asInt32;
        parameter->asDouble = c.asDouble;
        AAX_CPacket packet(0);
        EXPECT_EQ(dispatcher.GenerateSingleValuePacket(c.what, packet), c.result);
        // On failure the check reads the packet's 8 initial bytes, which must still be zero.
        EXPECT_EQ(bytesOf(packet.GetPtr(), c.result == AAX_SUCCESS ? packet.GetSize() : 8), c.bytes);
    }
    AAX_CPacket packet(0);
    EXPECT_EQ(dispatcher.GenerateSingleValuePacket("unknown", packet), AAX_ERROR_NULL_OBJECT);

    // Unknown parameters are not posted.
    dispatcher.RegisterPacket("unknown", 7);
    dispatcher.RegisterPacket("none", 8);
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE(controller.postings.empty());
}

// The handler calls SetDirty on the thread that is running Dispatch. The re-enterable mutex lets
// it pass, and the packet is still posted though its size is 0.
TEST_F(PacketDispatcher, HandlersMayCallBackOnTheSameThread)
{
    struct Worker
    {
        AAX_Result Reenter(AAX_CPacket& packet)
        {
            dispatcher->SetDirty("other");
            packet.SetSize(0);
            return AAX_SUCCESS;
        }
        AAX_CPacketDispatcher* dispatcher;
    } worker{&dispatcher};
    const AAX_CPacketHandler<Worker> reentering(&worker, &Worker::Reenter);
    dispatcher.RegisterPacket("re-enter", 1, &reentering);
    EXPECT_EQ(dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ(controller.postings.size(), 1u);
}

// With no Initialize there is no controller or effect. Dispatch and the single-value fill both
// answer null object.
TEST(PacketDispatcherWithoutController, DoesNotPost)
{
    AAX_CPacketDispatcher dispatcher;
    struct Worker
    {
        AAX_Result Fill(AAX_CPacket&) { return AAX_SUCCESS; }
    } worker;
    const AAX_CPacketHandler<Worker> handler(&worker, &Worker::Fill);
    dispatcher.RegisterPacket("a", 1, &handler);
    EXPECT_EQ(dispatcher.Dispatch(), AAX_ERROR_NULL_OBJECT);
    AAX_CPacket packet(0);
    EXPECT_EQ(dispatcher.GenerateSingleValuePacket("a", packet), AAX_ERROR_NULL_OBJECT);
}

using ConcurrentPacketDispatcher = PacketDispatcher;

// SetDirty and Dispatch race on two threads. The final SetDirty and Dispatch ensure at least the
// first and last postings exist, and every posting must carry the whole 1.0f value.
TEST_F(ConcurrentPacketDispatcher, ReportsAndCoefficientRequestsOnTwoThreads)
{
    effect.add("MasterBypassID", 1.0f);
    dispatcher.RegisterPacket("MasterBypassID", 3);
    std::thread reports(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
                dispatcher.SetDirty("MasterBypassID");
        });
    std::thread requests(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
                dispatcher.Dispatch();
        });
    reports.join();
    requests.join();
    dispatcher.SetDirty("MasterBypassID");
    dispatcher.Dispatch();
    EXPECT_GE(controller.postings.size(), 2u);
    for (const auto& posting : controller.postings)
        EXPECT_EQ(posting.bytes, bytesOf(1.0f));
}
