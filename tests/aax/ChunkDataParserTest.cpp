// The controls chunk: the bytes the parser writes, what it reads back from
// well-formed and malformed chunks, and its look-ups by name.

#include "LibraryFixture.h"

#include "AAX_CChunkDataParser.h"
#include "AAX_Errors.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A chunk record whose allocation ends exactly after its data, so that a
// read or write past the data is caught by AddressSanitizer.
class ChunkBuffer
{
public:
    explicit ChunkBuffer(size_t dataBytes)
        : mStorage(new char[AAX_SPlugInChunkHeaderSize + dataBytes]()), mDataBytes(dataBytes)
    {
        chunk()->fSize = -7;
    }
    // A record holding the given data and version.
    static ChunkBuffer holding(const Bytes& data, int32_t version = 3)
    {
        ChunkBuffer buffer(data.size());
        buffer.chunk()->fSize = static_cast<int32_t>(data.size());
        buffer.chunk()->fVersion = version;
        std::memcpy(buffer.chunk()->fData, data.data(), data.size());
        return buffer;
    }
    AAX_SPlugInChunk* chunk() { return reinterpret_cast<AAX_SPlugInChunk*>(mStorage.get()); }
    Bytes data() { return Bytes(chunk()->fData, chunk()->fData + mDataBytes); }

private:
    std::unique_ptr<char[]> mStorage;
    size_t mDataBytes;
};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Text bytes, with no terminator of their own.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

const Bytes header{1, 1, 1, 1};

Bytes written(const AAX_CChunkDataParser& parser)
{
    ChunkBuffer buffer(static_cast<size_t>(parser.GetChunkDataSize()));
    EXPECT_EQ(parser.GetChunkData(buffer.chunk()), AAX_SUCCESS);
    EXPECT_EQ(buffer.chunk()->fSize, parser.GetChunkDataSize());
    return buffer.data();
}
} // namespace

TEST(ChunkDataParser, WritesThePluginsControls)
{
    AAX_CChunkDataParser parser;
    parser.AddDouble("lowClean", 0.0);
    parser.AddDouble("midClean", 0.0);
    parser.AddDouble("highClean", 0.0);
    parser.AddDouble("mix", 1.0);
    ASSERT_EQ(parser.GetChunkDataSize(), 80);
    const Bytes zero8(8, 0);
    const Bytes expected = header + text("d_lowClean") + Bytes{0, 0} + zero8 + text("d_midClean") +
                           Bytes{0, 0} + zero8 + text("d_highClean") + Bytes{0} + zero8 + text("d_mix") +
                           Bytes{0, 0, 0} + Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(written(parser), expected);
}

TEST(ChunkDataParser, NameFieldsAndValuesArePaddedToFourBytes)
{
    struct Case
    {
        const char* what;
        void (*fill)(AAX_CChunkDataParser&);
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty list", [](AAX_CChunkDataParser&) {}, header},
        {"one-character name", [](AAX_CChunkDataParser& p) { p.AddInt32("a", -2); },
         header + text("l_a") + Bytes{0} + Bytes{0xFF, 0xFF, 0xFF, 0xFE}},
        {"two-character name", [](AAX_CChunkDataParser& p) { p.AddInt32("ab", 7); },
         header + text("l_ab") + Bytes{0, 0, 0, 0} + Bytes{0, 0, 0, 7}},
        {"null name", [](AAX_CChunkDataParser& p) { p.AddInt32(nullptr, 1); },
         header + text("l_") + Bytes{0, 0} + Bytes{0, 0, 0, 1}},
        {"two-character string, then an integer",
         [](AAX_CChunkDataParser& p)
         {
             p.AddString("s", AAX_CString("hi"));
             p.AddInt32("n", 7);
         },
         header + text("r_s") + Bytes{0} + text("hi") + Bytes{0, 0} + text("l_n") + Bytes{0} +
             Bytes{0, 0, 0, 7}},
        {"four-character string", [](AAX_CChunkDataParser& p) { p.AddString("s", AAX_CString("abcd")); },
         header + text("r_s") + Bytes{0} + text("abcd") + Bytes{0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AAX_CChunkDataParser parser;
        c.fill(parser);
        EXPECT_EQ(parser.GetChunkDataSize(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(written(parser), c.bytes);
    }
}

TEST(ChunkDataParser, WrittenValuesReadBack)
{
    AAX_CChunkDataParser source;
    source.AddDouble("gain", -0.125);
    source.AddString("label", AAX_CString("hi"));
    source.AddInt32("count", -40000);
    auto buffer = ChunkBuffer::holding(written(source), 9);

    AAX_CChunkDataParser parser;
    parser.LoadChunk(buffer.chunk());
    EXPECT_EQ(parser.Version(), 9);
    EXPECT_EQ(parser.NumberOfEntries(), 3);
    double gain = 0;
    int32_t count = 0;
    AAX_CString label;
    EXPECT_TRUE(parser.FindDouble("gain", &gain));
    EXPECT_EQ(gain, -0.125);
    EXPECT_TRUE(parser.FindString("label", &label));
    EXPECT_STREQ(label.Get(), "hi");
    EXPECT_TRUE(parser.FindInt32("count", &count));
    EXPECT_EQ(count, -40000);

    parser.Clear();
    EXPECT_EQ(parser.Version(), -1);
    EXPECT_FALSE(parser.FindDouble("gain", &gain));
}

TEST(ChunkDataParser, ReadsEveryPrefixAndSkipsUnknownValues)
{
    // A 16-bit value, a float, an entry with an unknown prefix (no value),
    // then a double read right after that entry's name field.
    const Bytes data = header + text("s_a") + Bytes{0} + Bytes{0x12, 0x34, 0, 0} + text("f_b") + Bytes{0} +
                       Bytes{0x3F, 0x80, 0, 0} + text("x_c") + Bytes{0} + text("dXe") + Bytes{0} +
                       Bytes{0x40, 0, 0, 0, 0, 0, 0, 0};
    auto buffer = ChunkBuffer::holding(data);
    AAX_CChunkDataParser parser;
    parser.LoadChunk(buffer.chunk());
    ASSERT_EQ(parser.NumberOfEntries(), 4);
    EXPECT_EQ(parser.Entry(0).mDataType, AAX_CChunkDataParser::eDataType_Int16);
    EXPECT_EQ(parser.Entry(0).mValue, 0x1234u);
    EXPECT_EQ(parser.Entry(1).mDataType, AAX_CChunkDataParser::eDataType_Float);
    EXPECT_EQ(parser.Entry(1).mValue, 0x3F800000u);
    EXPECT_EQ(parser.Entry(2).mDataType, AAX_CChunkDataParser::eDataType_Unknown);
    EXPECT_STREQ(parser.Entry(2).mDataName.Get(), "c");
    double e = 0;
    EXPECT_TRUE(parser.FindDouble("e", &e)) << "only the prefix's first letter counts";
    EXPECT_EQ(e, 2.0);

    int32_t untouched = 5;
    double untouchedDouble = 5;
    EXPECT_FALSE(parser.FindInt32("c", &untouched));
    EXPECT_FALSE(parser.FindInt32("a", &untouched)) << "16-bit entries are not 32-bit ones";
    EXPECT_FALSE(parser.FindDouble("b", &untouchedDouble)) << "float entries are not doubles";
    EXPECT_EQ(untouched, 5);
    EXPECT_EQ(untouchedDouble, 5);
}

TEST(ChunkDataParser, MalformedChunksLoadAsFewerEntries)
{
    struct Case
    {
        const char* what;
        Bytes data;
        int32_t entries;
    };
    const Case cases[] = {
        {"header only", header, 0},
        {"wrong header", Bytes{1, 1, 1, 2} + text("l_a") + Bytes{0, 0, 0, 0, 1}, 0},
        {"shorter than a header", Bytes{1, 1, 1}, 0},
        {"double cut after 3 bytes", header + text("d_x") + Bytes{0} + Bytes{0x3F, 0xF0, 0}, 0},
        {"integer cut", header + text("l_a") + Bytes{0} + Bytes{0, 0, 0, 1} + text("l_b") + Bytes{0, 0}, 1},
        {"string without its zero", header + text("r_x") + Bytes{0} + text("ab"), 0},
        {"name without its zero", header + text("d_name"), 0},
        {"unknown prefix at the end", header + text("q_z"), 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto buffer = ChunkBuffer::holding(c.data, 12);
        AAX_CChunkDataParser parser;
        parser.AddInt32("stale", 1);
        parser.LoadChunk(buffer.chunk());
        EXPECT_EQ(parser.NumberOfEntries(), c.entries);
        EXPECT_EQ(parser.Version(), 12) << "the version is taken all the same";
    }
}

TEST(ChunkDataParser, LookUpsResumeAfterTheLastHit)
{
    AAX_CChunkDataParser parser;
    parser.AddInt32("a", 1);
    parser.AddInt32("x", 2);
    parser.AddInt32("a", 3);
    int32_t value = 0;
    for (int32_t expected : {1, 3, 1, 3})
    {
        EXPECT_TRUE(parser.FindInt32("a", &value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(parser.FindName(AAX_CString("x")), 1);
    EXPECT_EQ(parser.FindName(AAX_CString("missing")), -1);
    EXPECT_EQ(parser.FindName(AAX_CString("A")), -1) << "names are case-sensitive";
    EXPECT_FALSE(parser.FindInt32("a", nullptr));
}

using ChunkDataParserWriting = LibraryFixture;

TEST_F(ChunkDataParserWriting, NeverWritesPastTheComputedSize)
{
    // After a load, an unknown entry adds no value bytes to the size but the
    // writer still writes four for it: the string after it would not fit.
    const Bytes data = header + text("x_") + Bytes{0, 0} + text("r_st") + Bytes{0, 0, 0, 0} + text("abcd") +
                       Bytes{0, 0, 0, 0};
    auto loaded = ChunkBuffer::holding(data);
    AAX_CChunkDataParser parser;
    parser.LoadChunk(loaded.chunk());
    ASSERT_EQ(parser.NumberOfEntries(), 2);
    ASSERT_EQ(parser.GetChunkDataSize(), 24);

    AAX_CHostServices::Set(host.unknown());
    ChunkBuffer out(24);
    EXPECT_EQ(parser.GetChunkData(out.chunk()), AAX_RESULT_CHUNK_WRITE_FAILED);
    EXPECT_EQ(out.chunk()->fSize, -7) << "the size stays as it was";
    EXPECT_EQ(traces(),
              std::vector<std::string>{
                  "AAX_CChunkDataParser::GetChunkData ERROR: aborting: chunk data will overflow buffer"});
    EXPECT_EQ(parser.GetChunkData(nullptr), AAX_RESULT_CHUNK_WRITE_FAILED);
}
