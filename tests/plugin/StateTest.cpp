// The host saves an instance's chunks, restores them into a new instance,
// compares them, and hands over damaged chunks.

#include "PluginFixture.h"

#include "AAX_Errors.h"

#include <array>
#include <cstring>
#include <random>
#include <stdexcept>

using corvale::host::PluginInstance;
using corvale::host::SavedChunk;
using corvale::test::Block;
using corvale::test::blocksOf;
using corvale::test::noise;
using corvale::test::renderHosted;
using corvale::test::Signal;

namespace
{
constexpr AAX_CTypeID kControls = 0x656C636B;  // 'elck', the controls
constexpr AAX_CTypeID kProcessor = 0x6A756365; // 'juce', the adapter's: the processor's state

using Values = std::array<double, 4>;
const char* const kIDs[] = {"lowClean", "midClean", "highClean", "mix"};

Values valuesOf(const PluginInstance& instance)
{
    Values values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = instance.normalized(kIDs[i]);
    return values;
}

// A chunk record of this id holding these bytes.
SavedChunk chunkOf(AAX_CTypeID id, const std::vector<unsigned char>& bytes)
{
    SavedChunk chunk(bytes.size());
    chunk.record()->fChunkID = id;
    chunk.record()->fSize = static_cast<int32_t>(bytes.size());
    if (!bytes.empty())
        std::memcpy(chunk.record()->fData, bytes.data(), bytes.size());
    return chunk;
}

std::vector<unsigned char> noiseBytes(size_t count)
{
    std::mt19937 random(99);
    std::vector<unsigned char> bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

const SavedChunk& find(const std::vector<SavedChunk>& chunks, AAX_CTypeID id)
{
    for (const auto& chunk : chunks)
        if (chunk.record()->fChunkID == id)
            return chunk;
    throw std::runtime_error("no such chunk");
}
} // namespace

class State : public PluginFixture
{
protected:
    // An instance with lowClean 100 and mix 40.
    std::unique_ptr<PluginInstance> source()
    {
        auto instance = newInstance(2, 48000.0);
        EXPECT_EQ(instance->setFromText("lowClean", "100"), 0);
        EXPECT_EQ(instance->setFromText("mix", "40"), 0);
        return instance;
    }
    static constexpr Values kSource = {1.0, 0.0, 0.0, static_cast<double>(0.4f)};
};

// Either chunk alone, or both, bring the values over; the new instance then
// sounds the same, sample for sample, and compares equal.
TEST_F(State, ChunksRestoredIntoANewInstanceSoundTheSame)
{
    auto saved = source();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->chunkIDs(), (std::vector<AAX_CTypeID>{kControls, kProcessor}));
    const auto chunks = saved->saveChunks();
    ASSERT_EQ(chunks.size(), 2u);
    for (const auto& chunk : chunks)
        EXPECT_EQ(chunk.result, 0);
    EXPECT_EQ(chunks[0].record()->fSize, 80);
    EXPECT_GT(chunks[1].record()->fSize, 0);

    const auto blocks = blocksOf({512, 77, 1024, 3});
    const Signal input = noise(2, 512 + 77 + 1024 + 3, 8);
    const Signal expected = renderHosted(*saved, input, blocks);

    const std::vector<std::vector<SavedChunk>> restorations = {
        {chunks[0]}, {chunks[1]}, {chunks[0], chunks[1]}};
    for (const auto& restoration : restorations)
    {
        SCOPED_TRACE(restoration.size() == 2                          ? "both"
                     : restoration[0].record()->fChunkID == kControls ? "controls"
                                                                      : "processor");
        auto restored = newInstance(2, 48000.0);
        ASSERT_TRUE(restored);
        ASSERT_EQ(restored->restoreChunks(restoration), 0);
        EXPECT_EQ(valuesOf(*restored), kSource);
        bool equal = false;
        ASSERT_EQ(restored->compareChunk(chunks[0], &equal), 0);
        EXPECT_TRUE(equal);
        EXPECT_TRUE(renderHosted(*restored, input, blocks) == expected);
    }

    // Compared with a changed instance, the controls differ; the adapter
    // leaves the comparison of its own chunk to the base, which answers
    // equal without reading it.
    ASSERT_EQ(saved->setFromText("mix", "41"), 0);
    bool equal = true;
    ASSERT_EQ(saved->compareChunk(chunks[0], &equal), 0);
    EXPECT_FALSE(equal);
    ASSERT_EQ(saved->compareChunk(chunks[1], &equal), 0);
    EXPECT_TRUE(equal);
}

// Damaged chunks. The controls chunk is the library's: a damaged one (cut
// short, junk after its entries, a wrong header, a corrupted prefix or
// padding) is refused whole with an error and changes nothing. It carries no
// length of its own, so a cut right after whole entries is a well-formed
// chunk of fewer entries, and restores those. The processor's chunk is the
// adapter's, which answers success for any data; the processor keeps its
// values for a document it cannot read.
TEST_F(State, DamagedChunksChangeNothingTheyCannotRead)
{
    auto saved = source();
    ASSERT_TRUE(saved);
    const auto chunks = saved->saveChunks();
    const auto controls = find(chunks, kControls).data();
    const auto processor = find(chunks, kProcessor).data();
    const auto cut = [](std::vector<unsigned char> bytes, size_t size)
    {
        bytes.resize(size);
        return bytes;
    };
    // The processor's state: a binary header ("VC2!", text length) and the
    // document's text. A document padded beyond what the processor ever
    // writes, or with more elements than it writes, is refused.
    const auto document = [&](const std::string& insideRoot)
    {
        std::string text(processor.begin() + 8, processor.end() - 1);
        const std::string root = "<PARAMETERS>";
        text.insert(text.find(root) + root.size(), insideRoot);
        std::string bytes(processor.begin(), processor.begin() + 4);
        const auto length = static_cast<uint32_t>(text.size() + 1);
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((length >> (8 * i)) & 0xFFu);
        bytes += text;
        bytes += '\0';
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    };
    const auto renamedRoot = [&]
    {
        std::string text(processor.begin(), processor.end());
        for (size_t at = 0; (at = text.find("PARAMETERS", at)) != std::string::npos;)
            text.replace(at, 10, "PARAMETERZ");
        return std::vector<unsigned char>(text.begin(), text.end());
    };
    std::string manyElements;
    for (int i = 0; i < 300; ++i)
        manyElements += "<X/>";

    // A copy of the controls with one byte changed.
    const auto changed = [&](size_t at, unsigned char byte)
    {
        auto b = controls;
        b.at(at) = byte;
        return b;
    };
    constexpr AAX_Result kMalformed = AAX_ERROR_MALFORMED_CHUNK;
    // The controls: the header, then "d_lowClean", "d_midClean" and
    // "d_highClean" (20 bytes each, 8 of them the value) and "d_mix" (16).
    constexpr size_t kHighCleanEnd = 64;

    constexpr Values kKept = {0.0, 0.5, 0.0, 1.0};
    constexpr Values kAllButMix = {1.0, 0.0, 0.0, 1.0};
    const struct
    {
        const char* name;
        AAX_CTypeID id;
        std::vector<unsigned char> bytes;
        AAX_Result answer;
        Values after;
    } cases[] = {
        {"controls, unknown chunk id", 0x6E6F7065 /* 'nope' */, controls, AAX_ERROR_INVALID_CHUNK_ID, kKept},
        {"controls, empty", kControls, {}, kMalformed, kKept},
        {"controls, cut inside the header", kControls, cut(controls, 3), kMalformed, kKept},
        {"controls, cut inside the first value", kControls, cut(controls, 20), kMalformed, kKept},
        // Before this was refused, the three whole entries were restored.
        {"controls, cut inside the last value", kControls, cut(controls, 79), kMalformed, kKept},
        {"controls, cut inside the last name", kControls, cut(controls, kHighCleanEnd + 3), kMalformed,
         kKept},
        {"controls, cut after three whole entries", kControls, cut(controls, kHighCleanEnd), 0, kAllButMix},
        {"controls, wrong header", kControls,
         [&]
         {
             auto b = controls;
             b[0] = 2;
             return b;
         }(),
         kMalformed, kKept},
        // Before this was refused, the entries before the zeros were restored.
        {"controls, 64 KiB of zeros after the entries", kControls,
         [&]
         {
             auto b = controls;
             b.resize(b.size() + 65536, 0);
             return b;
         }(),
         kMalformed, kKept},
        {"controls, one byte after the entries", kControls,
         [&]
         {
             auto b = controls;
             b.push_back('d');
             return b;
         }(),
         kMalformed, kKept},
        {"controls, the last prefix's letter corrupted", kControls, changed(kHighCleanEnd, 'q'), kMalformed,
         kKept},
        {"controls, the first prefix's underscore corrupted", kControls, changed(5, 'X'), kMalformed, kKept},
        {"controls, a padding byte corrupted", kControls, changed(kHighCleanEnd + 7, 1), kMalformed, kKept},
        {"processor, empty", kProcessor, {}, 0, kKept},
        {"processor, cut in half", kProcessor, cut(processor, processor.size() / 2), 0, kKept},
        {"processor, wrong header", kProcessor,
         [&]
         {
             auto b = processor;
             b[0] = 'X';
             return b;
         }(),
         0, kKept},
        {"processor, another root element", kProcessor, renamedRoot(), 0, kKept},
        // The same document rebuilt, and padded a little, is read.
        {"processor, rebuilt", kProcessor, document(""), 0, kSource},
        {"processor, padded by 1000 spaces", kProcessor, document(std::string(1000, ' ')), 0, kSource},
        {"processor, padded beyond 64 KiB", kProcessor, document(std::string(70000, ' ')), 0, kKept},
        {"processor, 300 more elements", kProcessor, document(manyElements), 0, kKept},
        {"processor, random bytes", kProcessor, noiseBytes(4000), 0, kKept},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = newInstance(2, 48000.0);
        ASSERT_TRUE(instance);
        ASSERT_EQ(instance->setFromText("midClean", "50"), 0);
        EXPECT_EQ(instance->restoreChunks({chunkOf(c.id, c.bytes)}), c.answer);
        EXPECT_EQ(valuesOf(*instance), c.after);
    }
}

// The adapter's SetChunk of its own chunk asks for every parameter's value
// as it then holds it, even when the processor could not read the data. A
// host answers each chunk's requests before the next chunk, so the values
// asked for by a good controls chunk stand whichever order the two come in.
TEST_F(State, ARefusedProcessorChunkKeepsTheControlsRestoredWithIt)
{
    auto saved = source();
    ASSERT_TRUE(saved);
    const auto chunks = saved->saveChunks();
    const SavedChunk& controls = find(chunks, kControls);
    const auto processor = find(chunks, kProcessor).data();
    const struct
    {
        const char* name;
        SavedChunk refused;
    } refusals[] = {
        {"random bytes", chunkOf(kProcessor, noiseBytes(4000))},
        {"empty", chunkOf(kProcessor, {})},
        {"cut in half",
         chunkOf(kProcessor,
                 std::vector<unsigned char>(processor.begin(), processor.begin() + processor.size() / 2))},
    };
    for (const auto& refusal : refusals)
        for (const bool controlsFirst : {true, false})
        {
            SCOPED_TRACE(std::string(refusal.name) +
                         (controlsFirst ? ", controls first" : ", controls last"));
            auto instance = newInstance(2, 48000.0);
            ASSERT_TRUE(instance);
            ASSERT_EQ(instance->setFromText("midClean", "50"), 0);
            const std::vector<SavedChunk> pair = controlsFirst
                                                     ? std::vector<SavedChunk>{controls, refusal.refused}
                                                     : std::vector<SavedChunk>{refusal.refused, controls};
            EXPECT_EQ(instance->restoreChunks(pair), 0);
            EXPECT_EQ(valuesOf(*instance), kSource);
            bool equal = false;
            ASSERT_EQ(instance->compareChunk(controls, &equal), 0);
            EXPECT_TRUE(equal);
        }
}
