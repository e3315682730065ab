// The controls chunk: the bytes the parser writes, what it reads back from
// well-formed and malformed chunks, which chunks it takes as well-formed, and
// its look-ups by name.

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
        if (!data.empty())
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
    EXPECT_TRUE(parser.LoadedChunkIsWellFormed());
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
    EXPECT_FALSE(parser.LoadedChunkIsWellFormed()) << "no chunk loaded since";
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
    EXPECT_FALSE(parser.LoadedChunkIsWellFormed())
        << "but an unknown prefix, or one without its '_', is damage";

    int32_t untouched = 5;
    double untouchedDouble = 5;
    EXPECT_FALSE(parser.FindInt32("c", &untouched));
    EXPECT_FALSE(parser.FindInt32("a", &untouched)) << "16-bit entries are not 32-bit ones";
    EXPECT_FALSE(parser.FindDouble("b", &untouchedDouble)) << "float entries are not doubles";
    EXPECT_EQ(untouched, 5);
    EXPECT_EQ(untouchedDouble, 5);
}

// What can be read of a damaged chunk is still loaded; the parser tells that
// it was damaged, and its owner refuses it whole. Damaged: a wrong or missing
// header, an entry cut short (its value, its terminator or its padding), an
// entry of no known type, a padding byte that is not zero, or anything after
// the last entry that is not an entry.
TEST(ChunkDataParser, MalformedChunksLoadAsFewerEntries)
{
    struct Case
    {
        const char* what;
        Bytes data;
        int32_t entries;
        bool wellFormed;
    };
    const Bytes lA = text("l_a") + Bytes{0} + Bytes{0, 0, 0, 1};
    const Case cases[] = {
        // A header alone is what an instance without parameters saves.
        {"header only", header, 0, true},
        {"wrong header", Bytes{1, 1, 1, 2} + text("l_a") + Bytes{0, 0, 0, 0, 1}, 0, false},
        {"wrong header alone", Bytes{1, 2, 1, 1}, 0, false},
        {"shorter than a header", Bytes{1, 1, 1}, 0, false},
        {"no data", Bytes{}, 0, false},
        {"double cut after 3 bytes", header + text("d_x") + Bytes{0} + Bytes{0x3F, 0xF0, 0}, 0, false},
        {"integer cut", header + lA + text("l_b") + Bytes{0, 0}, 1, false},
        {"string without its zero", header + text("r_x") + Bytes{0} + text("ab"), 0, false},
        {"string without its padding", header + text("r_x") + Bytes{0} + text("ab") + Bytes{0}, 1, false},
        {"16-bit value without its padding", header + text("s_a") + Bytes{0} + Bytes{0x12, 0x34}, 1, false},
        {"name without its zero", header + text("d_name"), 0, false},
        {"name without its padding", header + lA + text("l_ab") + Bytes{0}, 1, false},
        {"unknown prefix at the end", header + text("q_z"), 1, false},
        {"unknown prefix, then a whole entry", header + text("x_c") + Bytes{0} + lA, 2, false},
        {"prefix without its underscore", header + text("lXa") + Bytes{0} + Bytes{0, 0, 0, 1}, 1, false},
        {"prefix letter alone", header + text("l") + Bytes{0, 0, 0} + Bytes{0, 0, 0, 1}, 1, false},
        {"padding after a name not zero", header + text("l_ab") + Bytes{0, 0, 'z', 0} + Bytes{0, 0, 0, 7}, 1,
         false},
        {"padding after a 16-bit value not zero", header + text("s_a") + Bytes{0} + Bytes{0x12, 0x34, 0, 1},
         1, false},
        {"padding after a string not zero", header + text("r_x") + Bytes{0} + text("hi") + Bytes{0, 9}, 1,
         false},
        {"four zero bytes after the last entry", header + lA + Bytes{0, 0, 0, 0}, 2, false},
        {"one byte after the last entry", header + lA + Bytes{0x7F}, 2, false},
        {"a name cut after the last entry", header + lA + text("d_x"), 1, false},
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
        EXPECT_EQ(parser.LoadedChunkIsWellFormed(), c.wellFormed);
    }

    AAX_CChunkDataParser parser;
    parser.LoadChunk(nullptr);
    EXPECT_FALSE(parser.LoadedChunkIsWellFormed());
    auto buffer = ChunkBuffer::holding(header);
    buffer.chunk()->fSize = -4;
    parser.LoadChunk(buffer.chunk());
    EXPECT_FALSE(parser.LoadedChunkIsWellFormed()) << "a negative size";
}

// No chunk the parser writes is taken for damaged: every kind of entry, every
// length of name and text (so every amount of padding), and the float and
// 16-bit entries of a loaded chunk written out again.
TEST(ChunkDataParser, EverythingWrittenLoadsWellFormedAndTheSame)
{
    std::vector<std::string> names = {
        "", "a", "ab", "abc", "abcd", "abcde", std::string(31, 'i'), std::string(253, 'n')};
    AAX_CChunkDataParser source;
    int32_t number = -3;
    for (const auto& name : names)
    {
        source.AddInt32(name.c_str(), number++);
        source.AddDouble(name.c_str(), -0.5 * number);
        source.AddString(name.c_str(), AAX_CString(name.c_str()));
    }
    source.AddInt32(nullptr, 1);
    source.AddString("long text", AAX_CString(std::string(1000, 't').c_str()));

    const auto sameEntries = [](const AAX_CChunkDataParser& a, const AAX_CChunkDataParser& b)
    {
        ASSERT_EQ(a.NumberOfEntries(), b.NumberOfEntries());
        for (int32_t i = 0; i < a.NumberOfEntries(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(a.Entry(i).mDataType, b.Entry(i).mDataType);
            EXPECT_STREQ(a.Entry(i).mDataName.Get(), b.Entry(i).mDataName.Get());
            EXPECT_EQ(a.Entry(i).mValue, b.Entry(i).mValue);
            EXPECT_STREQ(a.Entry(i).mStringValue.Get(), b.Entry(i).mStringValue.Get());
        }
    };
    auto buffer = ChunkBuffer::holding(written(source));
    AAX_CChunkDataParser loaded;
    loaded.LoadChunk(buffer.chunk());
    EXPECT_TRUE(loaded.LoadedChunkIsWellFormed());
    sameEntries(loaded, source);
    EXPECT_EQ(written(loaded), buffer.data()) << "a well-formed chunk is written back byte for byte";

    AAX_CChunkDataParser empty;
    auto headerOnly = ChunkBuffer::holding(written(empty));
    loaded.LoadChunk(headerOnly.chunk());
    EXPECT_TRUE(loaded.LoadedChunkIsWellFormed()) << "no entries";

    // Entries the library never adds itself arrive only in a loaded chunk;
    // written out again they load as they were.
    const Bytes foreign = header + text("f_b") + Bytes{0} + Bytes{0x3F, 0x80, 0, 0} + text("s_") +
                          Bytes{0, 0} + Bytes{0xFF, 0xFE, 0, 0} + text("s_abcde") + Bytes{0} +
                          Bytes{0, 7, 0, 0};
    auto foreignBuffer = ChunkBuffer::holding(foreign);
    AAX_CChunkDataParser first;
    first.LoadChunk(foreignBuffer.chunk());
    ASSERT_TRUE(first.LoadedChunkIsWellFormed());
    ASSERT_EQ(first.NumberOfEntries(), 3);
    EXPECT_EQ(written(first), foreign);
    auto again = ChunkBuffer::holding(written(first));
    AAX_CChunkDataParser second;
    second.LoadChunk(again.chunk());
    EXPECT_TRUE(second.LoadedChunkIsWellFormed());
    sameEntries(second, first);

    // Names are read up to 255 characters with their prefix: a longer one,
    // which no parameter identifier is, cannot be read back and is damage.
    AAX_CChunkDataParser tooLong;
    tooLong.AddDouble(std::string(254, 'n').c_str(), 1.0);
    auto tooLongBuffer = ChunkBuffer::holding(written(tooLong));
    loaded.LoadChunk(tooLongBuffer.chunk());
    EXPECT_FALSE(loaded.LoadedChunkIsWellFormed());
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
