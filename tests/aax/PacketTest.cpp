// Packets and the packet handler that runs a worker's callback.

#include "AAX_CPacket.h"
#include "AAX_CPacketHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// A new packet keeps its id, starts dirty and reports size 0, yet its buffer already holds 8 zero
// bytes.
TEST(Packet, StartsDirtyEmptyWithEightZeroBytesAndResizes)
{
    AAX_CPacket packet(3);
    EXPECT_EQ(packet.GetID(), 3);
    EXPECT_TRUE(packet.IsDirty());
    EXPECT_EQ(packet.GetSize(), 0u);
    const auto* initial = static_cast<const uint8_t*>(packet.GetPtr());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(initial[i], 0) << i;

    const double value = 2.5;
    // GetPtr with a size gives room for that many bytes; SetSize records the length.
    std::memcpy(packet.GetPtr(sizeof value), &value, sizeof value);
    packet.SetSize(sizeof value);
    // Shrinking to 4 keeps the first 4 bytes of the double. Growing to 12 then zero-fills bytes 4
    // to 11, so the dropped half of the double does not come back.
    auto* shrunk = static_cast<uint8_t*>(packet.GetPtr(4));
    EXPECT_EQ(std::memcmp(shrunk, &value, 4), 0) << "a shrink keeps the first bytes";
    auto* grown = static_cast<uint8_t*>(packet.GetPtr(12));
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(grown[i], 0) << "added bytes are zero: " << i;
}

namespace
{
// The worker offers both callback shapes, identifier with packet or packet alone. Each records its
// call, sets a distinct size and returns a distinct code.
struct Worker
{
    AAX_Result ByIdentifier(AAX_CParamID id, AAX_CPacket& packet)
    {
        calls += std::string("id:") + id;
        packet.SetSize(1);
        return 11;
    }
    AAX_Result ByPacket(AAX_CPacket& packet)
    {
        calls += "packet";
        packet.SetSize(2);
        return 22;
    }
    std::string calls;
};
} // namespace

TEST(PacketHandler, RunsTheWorkersCallbackOrAnswersNullObject)
{
    Worker worker;
    AAX_CPacket packet(0);
    using Handler = AAX_CPacketHandler<Worker>;

    std::unique_ptr<AAX_IPacketHandler> byId;
    {
        // The clone is taken from a stack handler that dies at once, so the clone must keep its
        // own worker and callback.
        const Handler onStack(&worker, &Worker::ByIdentifier);
        byId.reset(onStack.Clone());
    }
    EXPECT_EQ(byId->Call("bypass", packet), 11);
    EXPECT_EQ(worker.calls, "id:bypass");
    EXPECT_EQ(packet.GetSize(), 1u);

    // A packet-only callback never sees the identifier: calls gains "packet" with no "x".
    EXPECT_EQ(Handler(&worker, &Worker::ByPacket).Call("x", packet), 22);
    EXPECT_EQ(worker.calls, "id:bypasspacket");

    // A null callback or a null worker answers null object without calling anything, so calls
    // stays unchanged.
    EXPECT_EQ(Handler(&worker, Handler::IdentifierCallback(nullptr)).Call("x", packet),
              AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(Handler(nullptr, &Worker::ByPacket).Call("x", packet), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(worker.calls, "id:bypasspacket");
}
