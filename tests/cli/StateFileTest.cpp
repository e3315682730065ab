// The state file's reader: what it writes reads back, and every malformed
// file is refused with a one-line reason, without reading past the bytes or
// allocating what a count claims; a changed byte fails the checksum.

#include "FourCharCode.h"
#include "StateFile.h"

#include <gtest/gtest.h>

using namespace corvale::host;

namespace
{
StateFile sample()
{
    StateFile state;
    state.chunks.push_back({0x656C636B, 3, {1, 2, 3, 0, 255}, "Controls"});
    state.chunks.push_back({0x6A756365, 0, {}, ""});
    state.chunks.push_back({0x41424344, -7, std::vector<uint8_t>(1000, 0x5A), std::string(31, 'n')});
    return state;
}

std::vector<uint8_t> withU32(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::optional<StateFile> parse(const std::vector<uint8_t>& bytes, std::string& error)
{
    return parseStateFile(bytes.data(), bytes.size(), error);
}

// The header: magic 0..3, version 4..7, count 8..11; the first chunk's id
// 12..15, version 16..19, name length 20..23, name 24..31 ("Controls"),
// data size 32..35.
constexpr size_t kVersionAt = 4, kCountAt = 8, kNameLengthAt = 20, kDataSizeAt = 32;
} // namespace

TEST(StateFile, WhatIsWrittenReadsBack)
{
    const StateFile state = sample();
    std::string error;
    const auto read = parse(serializeStateFile(state), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->chunks.size(), state.chunks.size());
    for (size_t i = 0; i < state.chunks.size(); ++i)
    {
        EXPECT_EQ(read->chunks[i].id, state.chunks[i].id);
        EXPECT_EQ(read->chunks[i].version, state.chunks[i].version);
        EXPECT_EQ(read->chunks[i].name, state.chunks[i].name);
        EXPECT_EQ(read->chunks[i].data, state.chunks[i].data);
    }

    const auto empty = parse(serializeStateFile({}), error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->chunks.empty());
}

// A state file saved before the checksum came from zlib (the host had a CRC
// table of its own): the format is unchanged, so such files still load, and
// the same state saves to the same bytes.
TEST(StateFile, AFileOfAnEarlierHostLoadsAndIsWrittenAlike)
{
    const std::vector<uint8_t> earlier = {
        0x43, 0x52, 0x56, 0x53, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // "CRVS", version, count
        0x6B, 0x63, 0x6C, 0x65, 0x03, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, // 'elck', 3, name length
        0x43, 0x6F, 0x6E, 0x74, 0x72, 0x6F, 0x6C, 0x73, 0x05, 0x00, 0x00, 0x00, // "Controls", data size
        0x01, 0x02, 0x03, 0x00, 0xFF, 0x65, 0x63, 0x75, 0x6A, 0xFF, 0xFF, 0xFF, // data; 'juce', -1
        0xFF, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x3C, 0x78, 0x2F, // no name, "<x/>"
        0x3E, 0x1D, 0x66, 0xB7, 0x40,                                           // CRC-32
    };
    std::string error;
    const auto state = parse(earlier, error);
    ASSERT_TRUE(state) << error;
    ASSERT_EQ(state->chunks.size(), 2u);
    EXPECT_EQ(state->chunks[0].id, 0x656C636Bu);
    EXPECT_EQ(state->chunks[0].version, 3);
    EXPECT_EQ(state->chunks[0].name, "Controls");
    EXPECT_EQ(state->chunks[0].data, (std::vector<uint8_t>{1, 2, 3, 0, 255}));
    EXPECT_EQ(state->chunks[1].id, 0x6A756365u);
    EXPECT_EQ(state->chunks[1].version, -1);
    EXPECT_EQ(state->chunks[1].name, "");
    EXPECT_EQ(state->chunks[1].data, (std::vector<uint8_t>{'<', 'x', '/', '>'}));
    EXPECT_EQ(serializeStateFile(*state), earlier);
}

TEST(StateFile, NamesLongerThanARecordHoldsAreCut)
{
    StateFile state;
    state.chunks.push_back({1, 0, {}, std::string(40, 'x')});
    std::string error;
    const auto read = parse(serializeStateFile(state), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->chunks[0].name, std::string(kMaxStateChunkName, 'x'));
}

TEST(StateFile, EveryCutShortFileIsRefused)
{
    const auto bytes = serializeStateFile(sample());
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        // A copy of exactly `size` bytes, so that reading past it is caught by
        // the address sanitizer.
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        std::string error;
        EXPECT_FALSE(parseStateFile(size == 0 ? nullptr : prefix.data(), size, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

TEST(StateFile, MalformedFilesAreRefusedWithTheirReason)
{
    const auto valid = serializeStateFile(sample());
    auto wrongMagic = valid;
    wrongMagic[0] = 'X';
    auto trailing = valid;
    trailing.push_back(0);
    auto zeroInName = valid;
    zeroInName[26] = 0;
    auto flippedData = valid;
    flippedData[40] ^= 0x10;
    auto flippedChecksum = valid;
    flippedChecksum.back() ^= 1;

    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"wrong magic", wrongMagic, "not a Corvale state file"},
        {"a WAV file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a Corvale state file"},
        {"another version", withU32(valid, kVersionAt, 2), "version 2 is not supported"},
        {"trailing garbage", trailing, "1 bytes after its last chunk"},
        {"one chunk more than there is", withU32(valid, kCountAt, 4), "chunk 4 of 4 is cut short"},
        {"fewer chunks than there are", withU32(valid, kCountAt, 2), "after its last chunk"},
        {"an absurd count", withU32(valid, kCountAt, 0xFFFFFFFF), "claims 4294967295 chunks"},
        {"one chunk over the limit", withU32(valid, kCountAt, kMaxStateChunks + 1), "at most 64"},
        {"a name too long", withU32(valid, kNameLengthAt, 32), "name of 32 bytes"},
        {"a name longer than the file", withU32(valid, kNameLengthAt, 0xFFFFFFF0),
         "name of 4294967280 bytes"},
        {"a zero in a name", zeroInName, "zero byte in its name"},
        {"data larger than the file", withU32(valid, kDataSizeAt, 100000), "claims 100000 bytes"},
        {"data over the limit", withU32(valid, kDataSizeAt, 0xFFFFFFFF), "claims 4294967295 bytes (at most"},
        {"a changed data byte", flippedData, "damaged: its checksum does not match"},
        {"a changed checksum", flippedChecksum, "damaged: its checksum does not match"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(parse(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(StateFile, ChunkIdsReadAsTheirCharacters)
{
    EXPECT_EQ(fourCharCodeText(0x656C636B), "'elck'");
    EXPECT_EQ(fourCharCodeText(0x00000001), "0x00000001");
}
