// The chunk walker on its own, and the layout the reader makes of its walk:
// where a pad byte was left out, what is a chunk after the audio whatever the
// bytes of its id, where audio whose length is not given ends, and files of
// chunks by the hundred thousand (this program's tests run under a time
// limit that a walk of quadratic time would not meet).

#include "RiffChunks.h"
#include "WavLayout.h"
#include "WavTestFiles.h"

#include <gtest/gtest.h>

using namespace corvale::host;

namespace
{
std::string idOf(const RiffChunk& chunk)
{
    return std::string(reinterpret_cast<const char*>(chunk.id), 4);
}

std::vector<std::string> keptIds(const WavLayout& layout)
{
    std::vector<std::string> ids;
    for (const RiffChunk& chunk : layout.kept)
        ids.push_back(idOf(chunk));
    return ids;
}

const std::string kAccented = "\xE9t\xE9 "; // "été " in Latin-1
} // namespace

// Where a pad byte after a chunk of odd size was left out, the walker reads
// the next chunk from right after its body where the chunks from there
// reach further than those read from after the pad byte, whatever the bytes
// of its id; a data chunk cut short, of unknown size, or of size 0 with
// audio after it reaches to the end as its audio does. Where the chunks
// after the pad byte reach the end, the pad byte.
TEST(ChunkWalker, TheWalkerFindsPadBytesLeftOutFromTheChunksThatFollow)
{
    const std::string list38 = "INFO" + chunk("INAM", std::string(26, 'n'));
    // Read from the pad byte on, "WXYZ" of 34 bytes reaches the end; read
    // after it, "XYZ\"" of 0 bytes and "abcd" of 25 (its pad byte left out
    // at the end) do too.
    const std::string both =
        "WXYZ" + fieldOf(34, 4) + std::string(1, '\0') + unpaddedChunk("abcd", std::string(25, 'a'));
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> ids; // as the walk finds them
    } cases[] = {
        {"a pad byte, then an INFO list of 38 bytes",
         riffOf(chunk("Zq9x", "odd") + chunk("LIST", list38)),
         {"Zq9x", "LIST"}},
        {"no pad byte, then an INFO list of 38 bytes",
         riffOf(unpaddedChunk("Zq9x", "odd") + chunk("LIST", list38)),
         {"Zq9x", "LIST"}},
        {"no pad byte, then a data chunk cut short",
         riffOf(unpaddedChunk("Zq9x", "odd") + "data" + fieldOf(1000, 4) + std::string(10, '\x55')),
         {"Zq9x", "data"}},
        {"no pad byte, then a data chunk of unknown size",
         riffOf(unpaddedChunk("Zq9x", "odd") + "data" + fieldOf(0xFFFFFFFF, 4) + std::string(10, '\x55')),
         {"Zq9x", "data"}},
        // Read a byte late, the data chunk's header is "ata\0" of 0 bytes,
        // which the whole chunk "abcd" follows: they reach further than the
        // data chunk's own header and no audio would. Its audio, which begins
        // with no chunk, reaches to the end.
        {"no pad byte, then a data chunk of size 0 and audio",
         riffOf(unpaddedChunk("Zq9x", "odd") + "data" + fieldOf(0, 4) + std::string(1, '\0') +
                chunk("abcd", "wxyz") + std::string(10, '\xFF')),
         {"Zq9x", "data", std::string("\0abc", 4)}},
        {"no pad byte, then a chunk whose id does not print",
         riffOf(unpaddedChunk("Zq9x", "odd") + chunk(kAccented, "summer") + chunk("data", "abcd")),
         {"Zq9x", kAccented, "data"}},
        {"no pad byte, then a chunk of an id of four zero bytes",
         riffOf(unpaddedChunk("Zq9x", "odd") + chunk(std::string(4, '\0'), "zz") + chunk("data", "abcd")),
         {"Zq9x", std::string(4, '\0'), "data"}},
        {"a pad byte that prints, where both readings reach the end",
         riffOf(unpaddedChunk("Zq9x", "odd") + both),
         {"Zq9x", "XYZ\"", "abcd"}},
    };
    for (const auto& c : cases)
    {
        const RiffBytes bytes(c.bytes);
        ChunkWalker walker(bytes, 12, false);
        std::vector<std::string> ids;
        while (const auto found = walker.next())
            ids.emplace_back(reinterpret_cast<const char*>(found->id), 4);
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

// A file of chunks by the hundred thousand, each of odd size without its
// pad byte, is walked without recursion: every chunk found, every pad byte
// found left out.
TEST(ChunkWalker, ChunksByTheHundredThousandWithoutPadBytesAreWalked)
{
    constexpr int kChunks = 200000;
    std::string chunks = chunk("fmt ", std::string(16, '\1'));
    for (int i = 0; i < kChunks; ++i)
        chunks += unpaddedChunk("n" + std::to_string(100 + i % 900), std::string(37, 'x')); // 37 prints: '%'
    chunks += chunk("data", "abcd");
    for (int i = 0; i < kChunks; ++i)
        chunks += unpaddedChunk("a" + std::to_string(100 + i % 900), std::string(37, 'y'));
    const std::string file = riffOf(chunks);
    const RiffBytes bytes(file);
    const WavLayout layout = scanLayout(bytes);
    EXPECT_TRUE(layout.hasData);
    EXPECT_EQ(layout.kept.size(), 2u * kChunks);
    EXPECT_EQ(layout.padsLeftOut.size(), 2u * kChunks - 1); // not the last, at the end of the file
    EXPECT_EQ(layout.chunksEnd, file.size());
}

// After the audio, a chunk is read whatever the bytes of its id, where it is
// whole: an id that prints needs its header and body within the file; one
// that does not needs the end of the file or a whole chunk right after it
// (else what follows the audio is most likely stray bytes, not a chunk); four
// zero bytes are an id only where a data chunk follows, as it does before
// the audio, and never with a size of 0 (eight zero bytes: silence). The
// walk stops at the first that is not whole: the rest are stray bytes.
TEST(ChunkWalker, ChunksAfterTheAudioAreReadWhateverTheBytesOfTheirIds)
{
    const std::string control("j\n\0\x7F", 4);
    const std::string zeros(4, '\0');
    const struct
    {
        const char* what;
        std::string after;             // the chunks and bytes after the audio
        std::vector<std::string> kept; // of those
        size_t stray;                  // bytes, from the first that is no whole chunk
    } cases[] = {
        {"an id of Latin-1 letters, then an INFO list",
         chunk(kAccented, "summer") + chunk("LIST", "INFO"),
         {kAccented, "LIST"},
         0},
        {"an id of control bytes, the last chunk", chunk(control, "abc"), {control}, 0},
        {"an id of control bytes, the last chunk, its pad byte left out",
         unpaddedChunk(control, "abc"),
         {control},
         0},
        {"ids that do not print, one after the other",
         chunk(control, "abc") + chunk(kAccented, "summer"),
         {control, kAccented},
         0},
        {"an id that prints, then zero bytes", chunk("abcd", "wxyz") + std::string(16, '\0'), {"abcd"}, 16},
        {"an id that does not print, then zero bytes",
         chunk(kAccented, "summer") + std::string(16, '\0'),
         {},
         30},
        {"an id that does not print, then a chunk cut short",
         chunk(kAccented, "summer") + "LIST" + fieldOf(100, 4) + "INFO",
         {},
         26},
        {"an id that does not print whose size runs into the next chunk",
         kAccented + fieldOf(4, 4) + chunk("LIST", "INFO"),
         {},
         20},
        {"an id of four zero bytes", chunk(zeros, "wxyz"), {}, 12},
        {"zero bytes that read as chunks of 0 bytes to the end", std::string(24, '\0'), {}, 24},
        {"an id that prints, then one of zero bytes, then one that prints",
         chunk("abcd", "wxyz") + chunk(zeros, "") + chunk("LIST", "INFO"),
         {"abcd"},
         20},
    };
    const std::string fmt = chunk("fmt ", fmtBody(1, 1, 16));
    for (const auto& c : cases)
    {
        const std::string file = riffOf(fmt + chunk("data", "abcd") + c.after);
        const RiffBytes bytes(file);
        const WavLayout layout = scanLayout(bytes);
        EXPECT_TRUE(layout.hasData && !layout.dataToEnd && !layout.audioBeforeChunks) << c.what;
        EXPECT_EQ(keptIds(layout), c.kept) << c.what;
        EXPECT_EQ(file.size() - layout.chunksEnd, c.stray) << c.what;
    }

    // Before the audio, where every chunk is read, eight zero bytes are
    // padding, left out; an id of four zero bytes with a body is a chunk.
    const std::string padding = riffOf(fmt + std::string(8, '\0') + chunk(std::string(4, '\0'), "zz") +
                                       chunk("abcd", "wxyz") + chunk("data", "abcd"));
    const RiffBytes paddingBytes(padding);
    EXPECT_EQ(keptIds(scanLayout(paddingBytes)), (std::vector<std::string>{std::string(4, '\0'), "abcd"}));

    // A chunk whose id does not print between two data chunks hides neither.
    const std::string twoData =
        riffOf(fmt + chunk("data", "abcd") + chunk(kAccented, "summer") + chunk("data", "efgh"));
    const RiffBytes bytes(twoData);
    const WavLayout layout = scanLayout(bytes);
    ASSERT_TRUE(layout.secondData.has_value());
    EXPECT_EQ(layout.secondData->at, twoData.size() - 12);
}

// A data chunk whose size is a placeholder, sox's (0x7FFFF000, cut down to
// whole frames) or ffmpeg's (0xFFFFFFFF), says nothing of where its audio
// ends: it ends at the first whole frame after which (after the pad byte of
// audio of an odd length, or where that was left out, at once) whole chunks,
// the first of an id that prints, reach exactly to the end of the file. Where
// none do, the audio reaches to the end.
TEST(ChunkWalker, APlaceholderSizesAudioEndsWhereChunksToTheEndBegin)
{
    const std::string cue = chunk("cue ", fieldOf(0, 4));
    const std::string list = chunk("LIST", "INFO" + chunk("INAM", std::string("Take 3\0", 7)));
    const std::string stereo(4 * 12, '\x11'); // 12 frames of 16-bit stereo
    const std::string mono(3 * 33, '\x22');   // 33 frames of 24-bit mono: 99 bytes
    const struct
    {
        const char* what;
        int channels, bits;
        std::string audio, after;
        uint64_t audioBytes; // as read; 0: to the end of the file
        std::vector<std::string> kept;
        bool padLeftOut;
    } cases[] = {
        {"a cue chunk and an INFO list", 2, 16, stereo, cue + list, 48, {"cue ", "LIST"}, false},
        {"audio of an odd length, its pad byte",
         1,
         24,
         mono,
         std::string(1, '\0') + cue + list,
         99,
         {"cue ", "LIST"},
         false},
        {"audio of an odd length, its pad byte left out",
         1,
         24,
         mono,
         cue + list,
         99,
         {"cue ", "LIST"},
         true},
        // At frame 4, "LIST" of 4 bytes, whose chunks do not reach the end.
        {"audio that holds a whole chunk",
         2,
         16,
         stereo.substr(0, 16) + chunk("LIST", "INFO") + stereo.substr(28),
         cue + list,
         48,
         {"cue ", "LIST"},
         false},
        {"a chunk whose id does not print after the first",
         2,
         16,
         stereo,
         cue + chunk(kAccented, "summer"),
         48,
         {"cue ", kAccented},
         false},
        {"no chunks", 2, 16, stereo, "", 0, {}, false},
        // Edges: what does not reach exactly to the end is audio.
        {"chunks, then one cut short", 2, 16, stereo, cue + "LIST" + fieldOf(100, 4) + "INFO", 0, {}, false},
        {"chunks, then zero bytes", 2, 16, stereo, cue + std::string(8, '\0'), 0, {}, false},
        {"chunks not at a frame's end", 2, 16, stereo + "\x11\x11", cue + list, 0, {}, false},
    };
    for (const uint32_t size : {0x7FFFF000u, 0xFFFFFFFFu})
        for (const auto& c : cases)
        {
            const std::string what = std::string(c.what) + ", size " + std::to_string(size);
            const uint32_t frameBytes = static_cast<uint32_t>(c.channels * c.bits / 8);
            const uint32_t dataSize = size == 0xFFFFFFFFu ? size : size / frameBytes * frameBytes;
            const std::string file = riffOf(chunk("fmt ", fmtBody(1, c.channels, c.bits)) + "data" +
                                            fieldOf(dataSize, 4) + c.audio + c.after);
            const RiffBytes bytes(file);
            const WavLayout layout = scanLayout(bytes);
            ASSERT_TRUE(layout.hasData) << what;
            EXPECT_TRUE(isSoxStreamedSize(dataSize, frameBytes) || dataSize == 0xFFFFFFFFu) << what;
            EXPECT_EQ(layout.dataToEnd, c.audioBytes == 0) << what;
            EXPECT_EQ(layout.audioBytes(), c.audioBytes == 0 ? file.size() - layout.dataAt - 8 : c.audioBytes)
                << what;
            EXPECT_EQ(keptIds(layout), c.kept) << what;
            EXPECT_EQ(layout.chunksEnd, file.size()) << what;
            EXPECT_EQ(layout.padsLeftOut, c.padLeftOut
                                              ? std::vector<uint64_t>{layout.dataAt + 8 + c.audioBytes}
                                              : std::vector<uint64_t>{})
                << what;
        }
}
