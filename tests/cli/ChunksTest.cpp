// corvale-host render keeps what a WAV file holds besides its audio: every
// chunk it does not write anew comes back byte for byte on its side of the
// audio, every INFO item in one list after it, and the header as it came.
// The output's chunks are walked here (walkWav), each id, size, body and pad
// byte and the RIFF size checked.

#include "CommandLineFixture.h"

#include <cstring>
#include <fstream>

namespace
{
// A chunk's body in a file of either byte order: `big` for RIFX.
using Body = std::string (*)(bool big);

// A Broadcast WAV description: its fixed part (description, originator,
// reference, date, time, the time reference in samples, version, UMID,
// loudness, reserved) and a coding history of odd length.
std::string bextBody(bool big)
{
    std::string body(602, '\0');
    std::memcpy(&body[0], "Take 3 of the session", 21);
    std::memcpy(&body[256], "Recorder 2", 10);
    std::memcpy(&body[320], "2024-05-0112:34:56", 18);
    body.replace(338, 8, fieldOf(48000u * 3600u, 4, big) + fieldOf(1, 4, big)); // 8 h 57 min and more
    body.replace(346, 2, fieldOf(1, 2, big));
    for (int i = 0; i < 64; ++i)
        body[348 + i] = static_cast<char>(0x60 + i); // the UMID
    return body + "A=PCM,F=48000,W=24,M=mono,T=original\r\n";
}

std::string ixmlBody(bool)
{
    return "<?xml version=\"1.0\"?><BWFXML><PROJECT>Corvale</PROJECT><SCENE>12</SCENE></BWFXML>";
}

// Two markers, at frames 10 and 250.
std::string cueBody(bool big)
{
    std::string body = fieldOf(2, 4, big);
    for (const uint32_t frame : {10u, 250u})
        body += fieldOf(frame / 10, 4, big) + fieldOf(frame, 4, big) + "data" + fieldOf(0, 4, big) +
                fieldOf(0, 4, big) + fieldOf(frame, 4, big);
    return body;
}

// The markers' label and note, the note of odd length.
std::string adtlBody(bool big)
{
    return "adtl" + chunk("labl", fieldOf(1, 4, big) + std::string("Verse\0", 6), big) +
           chunk("note", fieldOf(2, 4, big) + std::string("Louder\0", 7), big);
}

// A sampler's description with one loop from frame 20 to 200.
std::string smplBody(bool big)
{
    std::string body;
    for (const uint32_t value : {0u, 0u, 20833u, 60u, 0u, 0u, 0u, 1u, 0u})
        body += fieldOf(value, 4, big);
    for (const uint32_t value : {1u, 0u, 20u, 200u, 0u, 0u})
        body += fieldOf(value, 4, big);
    return body;
}

// An ID3v2 tag with a title frame, of odd length.
std::string id3Body(bool)
{
    const std::string frame = std::string("TIT2\0\0\0\x08\0\0\x03", 11) + "Take 3\0";
    return std::string("ID3\x04\0\0\0\0\0", 9) + static_cast<char>(frame.size()) + frame;
}

std::string oddBody(bool)
{
    return "odd!!";
}

std::string evenBody(bool)
{
    return "evenly"; // 6 bytes: not a multiple of 4
}

std::string junkBody(bool)
{
    return std::string(28, '\0');
}

std::string padBody(bool)
{
    return std::string(6, '\0');
}

struct ChunkKind
{
    const char* id;
    Body body;
    bool kept; // padding is left out
};

// libsndfile, were it shown a RIFX cue chunk, would read its count
// little-endian and lose its place when another chunk follows it before the
// data: one follows it here.
const ChunkKind kKinds[] = {
    {"bext", bextBody, true},  {"iXML", ixmlBody, true}, {"cue ", cueBody, true}, {"LIST", adtlBody, true},
    {"smpl", smplBody, true},  {"id3 ", id3Body, true},  {"Zq9x", oddBody, true}, {"mine", evenBody, true},
    {"JUNK", junkBody, false}, {"PAD ", padBody, false},
};

// PEAK's second field is the time it was written at.
std::vector<FileChunk> withoutPeakTime(std::vector<FileChunk> chunks)
{
    for (FileChunk& each : chunks)
        if (each.id == "PEAK" && each.body.size() >= 8)
            each.body.replace(4, 4, "time");
    return chunks;
}

// A WAV file of those chunks, with the pad byte after each of odd size, or
// without, as a writer that forgets it writes them.
std::string wavOf(const std::vector<FileChunk>& chunks, bool big, bool padded = true)
{
    std::string bytes;
    for (const FileChunk& each : chunks)
        bytes += padded ? chunk(each.id, each.body, big) : unpaddedChunk(each.id, each.body, big);
    return riffOf(bytes, big);
}

// The header chunks (fmt , fact, PEAK) and data chunk libsndfile writes for
// 301 frames of mono noise.
std::vector<FileChunk> libsndfileChunks(const fs::path& path, int format)
{
    RawWav wav;
    wav.info.format = format;
    wav.info.channels = 1;
    wav.info.samplerate = 48000;
    wav.samples = rawNoise(format, 301, 17);
    for (double& sample : wav.samples) // so that a bypassed render keeps them
        sample = throughFloat(format, sample);
    writeRaw(path, wav);
    return walkWav(readText(path), "libsndfile's file");
}

// The chunks with `before` just before the data chunk and `after` at the
// end.
std::vector<FileChunk> aroundTheAudio(const std::vector<FileChunk>& chunks,
                                      const std::vector<FileChunk>& before,
                                      const std::vector<FileChunk>& after)
{
    std::vector<FileChunk> around;
    for (const FileChunk& each : chunks)
    {
        if (each.id == "data")
            around.insert(around.end(), before.begin(), before.end());
        around.push_back(each);
    }
    around.insert(around.end(), after.begin(), after.end());
    return around;
}
} // namespace

// Every chunk kind before the audio, after it, and on both sides (each kind
// twice), in every sample kind: the output holds the input's chunks in
// their order, padding left out, with the data as it was (bypassed).
TEST_F(CommandLine, EveryChunkComesBackByteForByteOnItsSide)
{
    const struct
    {
        const char* what;
        int format;
    } sampleKinds[] = {
        {"16-bit PCM", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"24-bit PCM", SF_FORMAT_WAV | SF_FORMAT_PCM_24}, // data of odd size, with its pad byte
        {"32-bit float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"extensible 32-bit float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
        {"RIFX 24-bit PCM", SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG},
    };
    const struct
    {
        const char* what;
        bool before, after;
    } sides[] = {
        {"before the audio", true, false}, {"after the audio", false, true}, {"on both sides", true, true}};
    for (const auto& sampleKind : sampleKinds)
        for (const auto& side : sides)
        {
            const std::string what = std::string(sampleKind.what) + ", " + side.what;
            const bool big = (sampleKind.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
            // Every kind, in the output those that are kept.
            std::vector<FileChunk> every, kept;
            for (const ChunkKind& kind : kKinds)
            {
                every.push_back({kind.id, kind.body(big)});
                if (kind.kept)
                    kept.push_back(every.back());
            }
            const std::vector<FileChunk> header = libsndfileChunks(path("in.wav"), sampleKind.format), none;
            const std::vector<FileChunk> input =
                aroundTheAudio(header, side.before ? every : none, side.after ? every : none);
            const std::vector<FileChunk> expected =
                aroundTheAudio(header, side.before ? kept : none, side.after ? kept : none);
            writeText(path("in.wav"), wavOf(input, big));
            ASSERT_EQ(walkWav(readText(path("in.wav")), what), input) << what;

            const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
            ASSERT_EQ(result.status, 0) << what << ": " << result.err;
            EXPECT_EQ(result.err, "") << what;
            EXPECT_EQ(withoutPeakTime(walkWav(readText(path("out.wav")), what)), withoutPeakTime(expected))
                << what;
        }
}

// Chunks by the hundred (libsndfile, reading them itself, keeps small
// chunks it skips in a header buffer of bounded size, and refuses a file
// whose chunks fill it) render, and each comes back on its side.
TEST_F(CommandLine, ChunksByTheHundredComeBack)
{
    for (const int format :
         {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG})
    {
        const bool big = (format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
        const std::string what = big ? "RIFX" : "RIFF";
        // Bodies of 500 to 506 bytes, of odd size every other one.
        const auto small = [](int i) {
            return FileChunk{"n" + std::to_string(100 + i % 900),
                             std::string(500 + i % 7, static_cast<char>(i))};
        };
        std::vector<FileChunk> before, after;
        for (int i = 0; i < 240; ++i)
            before.push_back(small(i));
        for (int i = 0; i < 60; ++i)
            after.push_back(small(i));
        const std::vector<FileChunk> chunks =
            aroundTheAudio(libsndfileChunks(path("in.wav"), format), before, after);
        writeText(path("in.wav"), wavOf(chunks, big));

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        EXPECT_EQ(walkWav(readText(path("out.wav")), what), chunks) << what;
    }
}

// The header comes back as it came: a plain fmt chunk of 18 bytes (with the
// size of its extension, as sox, ffmpeg and scipy write floats) keeps them,
// and a float file has a PEAK chunk only when the input had one.
TEST_F(CommandLine, TheHeaderComesBackAsItCame)
{
    const struct
    {
        const char* what;
        int format;
        bool extensionSize, peak;
    } cases[] = {
        {"32-bit float as libsndfile writes it", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, true},
        {"32-bit float as sox writes it", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, false},
        {"32-bit float, 18-byte fmt and PEAK", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, true},
        {"32-bit float, no PEAK", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, false},
        {"64-bit float, 18-byte fmt", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, true, false},
        {"RIFX 32-bit float, 18-byte fmt", SF_FORMAT_WAV | SF_FORMAT_FLOAT | SF_ENDIAN_BIG, true, false},
        {"16-bit PCM, 18-byte fmt", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, false},
        {"extensible 32-bit float, no PEAK", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false, false},
        {"extensible 32-bit float with PEAK", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false, true},
    };
    for (const auto& c : cases)
    {
        const bool big = (c.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
        std::vector<FileChunk> input;
        bool hadPeak = false;
        for (FileChunk each : libsndfileChunks(path("in.wav"), c.format))
        {
            hadPeak = hadPeak || each.id == "PEAK";
            if (each.id == "fmt " && c.extensionSize)
            {
                ASSERT_EQ(each.body.size(), 16u) << c.what;
                each.body.append(2, '\0');
            }
            if (each.id != "PEAK" || c.peak)
                input.push_back(each);
        }
        ASSERT_EQ(hadPeak, (c.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) << c.what;
        writeText(path("in.wav"), wavOf(input, big));

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
        EXPECT_EQ(withoutPeakTime(walkWav(readText(path("out.wav")), c.what)), withoutPeakTime(input))
            << c.what;
    }
}

// The bytes of a fmt chunk past the format its header gives (past the
// extension's size in a plain one, past the 40 bytes of an extensible one)
// have no place in the output's header: they are left out, and the render
// says how many.
TEST_F(CommandLine, AFmtChunksBytesPastItsFormatAreLeftOutAndSaid)
{
    const struct
    {
        const char* what;
        int format;
        std::string extra; // appended to libsndfile's fmt chunk, its extension's size made to count it
        size_t written;    // the output's fmt chunk
        const char* line;  // on standard error; empty: none
    } cases[] = {
        {"plain, 20 bytes", SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::string("\2\0\x01\x02", 4), 18,
         "corvale-host render: 2 bytes at the end of the input's fmt chunk, past the format it gives, were "
         "left out\n"},
        {"plain, 19 bytes", SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::string("\0\0\x07", 3), 18,
         "corvale-host render: 1 byte at the end of the input's fmt chunk, past the format it gives, was "
         "left out\n"},
        {"plain, 18 bytes", SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::string("\0\0", 2), 18, ""},
        {"extensible, 48 bytes", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, "ABCDEFGH", 40,
         "corvale-host render: 8 bytes at the end of the input's fmt chunk, past the format it gives, were "
         "left out\n"},
        {"extensible, 40 bytes", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, "", 40, ""},
    };
    for (const auto& c : cases)
    {
        std::vector<FileChunk> input = libsndfileChunks(path("in.wav"), c.format);
        ASSERT_EQ(input[0].id, "fmt ") << c.what;
        FileChunk& fmt = input[0];
        if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX)
            fmt.body.replace(16, 2, fieldOf(22 + c.extra.size(), 2));
        fmt.body += c.extra;
        writeText(path("in.wav"), wavOf(input, false));

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
        EXPECT_EQ(result.err, c.line) << c.what;
        const std::vector<FileChunk> output = walkWav(readText(path("out.wav")), c.what);
        ASSERT_FALSE(output.empty()) << c.what;
        EXPECT_EQ(output[0].id, "fmt ") << c.what;
        EXPECT_EQ(output[0].body.size(), c.written) << c.what;
    }
}

// Every INFO item comes back byte for byte: the ids libsndfile has no string
// id for, two items of one id, zero bytes within a text, a text without its
// zero byte, an empty one, long ones. The items of all the input's INFO
// lists, before and after the audio, come back in their order in one list
// after the audio, those of more than 2046 bytes last.
TEST_F(CommandLine, EveryInfoItemComesBackByteForByte)
{
    const std::vector<FileChunk> before{
        {"INAM", std::string("Take 3\0", 7)},    {"IKEY", std::string("drums; loop\0", 12)},
        {"ICMT", std::string(3000, 'c') + '\0'}, {"ISBJ", std::string("Session\0", 8)},
        {"IENG", std::string("Someone\0", 8)},   {"ITCH", std::string("Someone else\0", 13)},
        {"ISRC", std::string("Tape 7\0", 7)},    {"IMED", std::string("DAT\0", 4)},
        {"IPRT", std::string("7\0", 2)}, // ffmpeg's track number
        {"INAM", std::string("Take 4\0", 7)},    {"ICMT", std::string("first\0second\0", 13)},
    };
    const std::vector<FileChunk> after{
        {"IART", "Someone"}, // without its zero byte, of odd size
        {"IGNR", ""},
        {"ICOP", std::string(2047, 'o')},
        {"ICRD", std::string("2024-05-01\0", 11)},
    };
    const auto list = [](const std::vector<FileChunk>& items, bool big)
    {
        std::string body = "INFO";
        for (const FileChunk& item : items)
            body += chunk(item.id, item.body, big);
        return FileChunk{"LIST", body};
    };
    for (const bool big : {false, true})
    {
        const std::string what = big ? "RIFX" : "RIFF";
        const std::vector<FileChunk> header =
            libsndfileChunks(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16 | (big ? SF_ENDIAN_BIG : 0));
        ASSERT_EQ(header.size(), 2u) << what;
        writeText(path("in.wav"), wavOf({header[0], list(before, big), header[1], list(after, big)}, big));

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        EXPECT_EQ(result.err, "") << what;
        std::vector<FileChunk> items;
        for (const auto* from : {&before, &after})
            for (const FileChunk& item : *from)
                if (item.body.size() <= 2046)
                    items.push_back(item);
        items.push_back(before[2]);
        items.push_back(after[2]);
        EXPECT_EQ(walkWav(readText(path("out.wav")), what),
                  (std::vector<FileChunk>{header[0], header[1], list(items, big)}))
            << what;
        // libsndfile reads those it knows from the output, the later of two.
        const RawWav rendered = readRaw(path("out.wav"));
        EXPECT_EQ(rendered.tags.at(SF_STR_TITLE), "Take 4") << what;
        EXPECT_EQ(rendered.tags.at(SF_STR_DATE), "2024-05-01") << what;
    }
}

// Every whole chunk after the audio comes back, whatever the bytes of its id
// (one that does not print where the end of the file or a whole chunk
// follows it). Bytes after the audio from the first that are not a whole
// chunk (a chunk cut short, zero bytes) are left out, and the render says
// how many; the whole chunks before them come back.
TEST_F(CommandLine, WhatFollowsTheLastWholeChunkIsLeftOutAndSaid)
{
    const FileChunk accented{"\xE9t\xE9 ", "summer"}; // "été " in Latin-1
    const FileChunk control{std::string("j\n\0\x7F", 4), "abc"};
    const struct
    {
        const char* what;
        std::string tail;
        std::vector<FileChunk> kept; // of the tail
        uint64_t stray;
    } cases[] = {
        {"zero bytes", std::string(100, '\0'), {}, 100},
        {"a chunk cut short", "LIST" + fieldOf(1000, 4) + "INFOINAM", {}, 16},
        {"less than a chunk header", "abc", {}, 3},
        {"one byte", "x", {}, 1},
        {"a chunk whose id does not print", chunk(accented.id, accented.body), {accented}, 0},
        {"chunks whose ids do not print, the last without its pad byte",
         chunk(accented.id, accented.body) + unpaddedChunk(control.id, control.body),
         {accented, control},
         0},
        {"a chunk whose id does not print, then zero bytes",
         chunk(accented.id, accented.body) + std::string(100, '\0'),
         {},
         114},
    };
    const std::vector<FileChunk> header = libsndfileChunks(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const FileChunk ixml{"iXML", ixmlBody(false)};
    for (const auto& c : cases)
    {
        std::string bytes = wavOf({header[0], header[1], ixml}, false) + c.tail;
        writeText(path("in.wav"), withRiffSize(bytes));
        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
        EXPECT_EQ(result.err,
                  c.stray == 0
                      ? ""
                      : "corvale-host render: the last " + std::to_string(c.stray) +
                            (c.stray == 1 ? " byte of " : " bytes of ") + path("in.wav") +
                            (c.stray == 1 ? ", after its audio, is no whole chunk and was left out\n"
                                          : ", after its audio, are no whole chunk and were left out\n"))
            << c.what;
        std::vector<FileChunk> expected{header[0], header[1], ixml};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(walkWav(readText(path("out.wav")), c.what), expected) << c.what;
    }
}

// The chunks of a stream (a pipe), kept whole in a file first, come back as
// a file's do.
TEST_F(CommandLine, AStreamsChunksComeBackToo)
{
    const std::vector<FileChunk> input =
        aroundTheAudio(libsndfileChunks(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                       {{"bext", bextBody(false)}}, {{"id3 ", id3Body(false)}});
    const std::string bytes = wavOf(input, false);
    const Result result = runFeedingFifo(path("in.fifo"), bytes,
                                         {"render", kPlugin, path("in.fifo"), path("out.wav"), "--bypass"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(withoutPeakTime(walkWav(readText(path("out.wav")))), withoutPeakTime(input));
}

// An input whose chunks besides the audio hold more than a WAV file can is
// refused before any audio is rendered (the file is sparse: its chunks take
// no disk).
TEST_F(CommandLine, ChunksMoreThanAWavFileHoldsAreRefused)
{
    const std::vector<FileChunk> header = libsndfileChunks(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const uint32_t size = 0xFFFFFFF0u;
    std::string bytes = wavOf(header, false) + "big1" + fieldOf(size, 4);
    writeText(path("in.wav"), bytes);
    fs::resize_file(path("in.wav"), bytes.size() + size);
    std::ofstream(path("in.wav"), std::ios::binary | std::ios::app) << "big2" + fieldOf(size, 4);
    fs::resize_file(path("in.wav"), bytes.size() + 2 * (size + 8ull));
    writeText(path("out.wav"), "precious");
    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "corvale-host render: " + path("in.wav") +
                              ": too large for a WAV file: its chunks besides the audio hold " +
                              std::to_string(2 * (size + 8ull)) +
                              " bytes, more than the 4294967295 bytes a WAV file can hold\n");
    EXPECT_EQ(readText(path("out.wav")), "precious");
}

namespace
{
// Chunks of odd size, each followed by one whose id and size, read a byte
// late (the id's last three bytes and the low byte of a little-endian
// size), print: a bext of 602 bytes (0x25A) and an INFO list of 38 (0x26).
std::vector<FileChunk> oddThenBext(bool big)
{
    return {{"Zq9x", oddBody(big)}, {"bext", bextBody(big).substr(0, 602)}};
}

std::vector<FileChunk> infoThenOdd(bool big)
{
    return {{"LIST", "INFO" + chunk("INAM", std::string("Take 3 of the session, B.\0", 26), big)},
            {"Zq9x", oddBody(big)},
            {"id3 ", id3Body(big)}};
}

// An id that does not print, a line break and a zero byte in it.
std::vector<FileChunk> binaryId(bool)
{
    return {{std::string("j\n\0\x7F", 4), "abc"}};
}

// A chunk of odd size followed by one whose id does not print ("été " in
// Latin-1), which read a byte late is no chunk.
std::vector<FileChunk> oddThenAccented(bool big)
{
    return {{"Zq9x", oddBody(big)}, {"\xE9t\xE9 ", "summer"}};
}

// Two chunks of odd size one after the other: libsndfile, shown them as one
// chunk it skips, finds the next chunk only where that chunk's size counts
// both pad bytes.
std::vector<FileChunk> twoOdd(bool big)
{
    return {{"Zq9x", oddBody(big)}, {"Zq9y", id3Body(big)}};
}

std::vector<FileChunk> none(bool)
{
    return {};
}
} // namespace

// A writer that leaves out the pad byte after a chunk of odd size puts the
// next chunk one byte early, where read after the pad byte it may still
// begin with four characters that print, and whose own id may not print.
// Each chunk comes back, before and after the audio (24-bit mono audio of
// 301 frames is 903 bytes: the data chunk's own pad byte is left out too),
// two odd ones in a row too, in either byte order, and the output has every
// pad byte.
TEST_F(CommandLine, ChunksWhosePadBytesWereLeftOutComeBack)
{
    using Chunks = std::vector<FileChunk> (*)(bool big);
    const struct
    {
        const char* what;
        Chunks before, after;
    } layouts[] = {
        {"before the audio", oddThenBext, none},
        {"after the audio", none, infoThenOdd},
        {"on both sides", oddThenBext, infoThenOdd},
        {"before the audio, an id that does not print", binaryId, none},
        {"after the audio, an id that does not print", none, binaryId},
        {"before the audio, an odd chunk, then an id that does not print", oddThenAccented, none},
        {"after the audio, an odd chunk, then an id that does not print", none, oddThenAccented},
        {"before the audio, two odd chunks", twoOdd, none},
        {"after the audio, two odd chunks", none, twoOdd},
    };
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24})
        for (const bool big : {false, true})
            for (const auto& layout : layouts)
                for (const bool padded : {true, false})
                {
                    const std::string what =
                        std::string(layout.what) + (big ? ", RIFX" : ", RIFF") +
                        ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? ", 903 bytes of audio"
                                                                          : ", 602 bytes of audio") +
                        (padded ? ", padded" : ", pad bytes left out");
                    const std::vector<FileChunk> chunks =
                        aroundTheAudio(libsndfileChunks(path("in.wav"), format | (big ? SF_ENDIAN_BIG : 0)),
                                       layout.before(big), layout.after(big));
                    writeText(path("in.wav"), wavOf(chunks, big, padded));

                    const Result result =
                        run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    EXPECT_EQ(result.err, "") << what;
                    EXPECT_EQ(walkWav(readText(path("out.wav")), what), chunks) << what;
                }
}

// A data chunk left at size 0 is followed by its audio, or by chunks: whole
// chunks to the end are chunks, and so are those that reach one last chunk
// cut short where the first one's id prints (the cut-short one is left out
// and said, as after audio), even where a pad byte was left out; what goes
// on as no chunk after a whole one, or begins with a chunk cut short, is
// audio.
TEST_F(CommandLine, AnEmptyDataChunkFollowedByChunksKeepsThem)
{
    const std::vector<FileChunk> header = libsndfileChunks(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(header.size(), 2u);
    const FileChunk info{"LIST", "INFO" + chunk("INAM", std::string("Take 3\0", 7)) +
                                     chunk("ICMT", std::string("for the record\0", 15))};
    const std::string ixml = chunk("iXML", ixmlBody(false));
    const FileChunk info38 = infoThenOdd(false)[0];
    const struct
    {
        const char* what;
        std::string after;               // the bytes after the data chunk's header
        std::vector<FileChunk> expected; // after the empty data chunk; none: it is audio
        uint64_t stray;
    } cases[] = {
        {"an INFO list, then an iXML chunk cut short",
         chunk(info.id, info.body) + ixml.substr(0, 40),
         {info},
         40},
        {"an odd chunk without its pad byte, then an INFO list of 38 bytes",
         unpaddedChunk("Zq9x", "odd!!") + chunk(info38.id, info38.body),
         {info38, {"Zq9x", "odd!!"}}, // the INFO items come first after the audio
         0},
        {"a whole chunk, then silence", chunk("abcd", "wxyz") + std::string(100, '\0'), {}, 0},
        {"a chunk cut short, with no whole one before it", ixml.substr(0, 40), {}, 0},
        {"an INFO list, then a chunk whose id does not print",
         chunk(info.id, info.body) + chunk("\xE9t\xE9 ", "summer"),
         {info, {"\xE9t\xE9 ", "summer"}},
         0},
        {"a chunk whose id does not print, then an INFO list",
         chunk("\xE9t\xE9 ", "summer") + chunk(info.id, info.body),
         {info, {"\xE9t\xE9 ", "summer"}},
         0},
        // Only chunks whose first id prints may end in one cut short: audio
        // seldom begins with one.
        {"a chunk whose id does not print, an INFO list, then a chunk cut short",
         chunk("\xE9t\xE9 ", "summer") + chunk(info.id, info.body) + ixml.substr(0, 40),
         {},
         0},
    };
    for (const auto& c : cases)
    {
        std::string bytes = wavOf({header[0]}, false) + "data" + fieldOf(0, 4) + c.after;
        writeText(path("in.wav"), withRiffSize(bytes));
        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
        EXPECT_EQ(result.err, c.stray == 0 ? ""
                                           : "corvale-host render: the last " + std::to_string(c.stray) +
                                                 " bytes of " + path("in.wav") +
                                                 ", after its audio, are no whole chunk and were left out\n")
            << c.what;
        std::vector<FileChunk> expected{header[0], {"data", c.expected.empty() ? c.after : ""}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(walkWav(readText(path("out.wav")), c.what), expected) << c.what;
    }
}

// A file that leaves no one reading of it is refused, before anything is
// written, with a line that names the chunk, where it stands and what is
// wrong: two data chunks (sox reads the first, libsndfile the last), two
// fmt chunks, a chunk before the audio that runs past the end of the file.
// The file's name is shown on one line, whatever it holds.
TEST_F(CommandLine, AFileWithNoOneReadingIsRefusedNamingTheChunk)
{
    const std::vector<FileChunk> header = libsndfileChunks(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(header.size(), 2u);
    const FileChunk& fmt = header[0]; // at byte 12, of 16 bytes
    const FileChunk data{"data", std::string(2000, '\x11')};
    const FileChunk more{"data", std::string(4000, '\x22')};
    const FileChunk ixml{"iXML", ixmlBody(false)}; // of 82 bytes
    const std::string twoData = ": a WAV file holds its audio in one, and programs differ on which they read";
    const struct
    {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"the second data chunk last", wavOf({fmt, data, more}, false),
         "two 'data' chunks, at byte 36 and at byte 2044" + twoData},
        {"a chunk between the data chunks", wavOf({fmt, data, ixml, more}, false),
         "two 'data' chunks, at byte 36 and at byte 2134" + twoData},
        {"a chunk whose id does not print between the data chunks",
         wavOf({fmt, data, {"\xE9t\xE9 ", "summer"}, more}, false),
         "two 'data' chunks, at byte 36 and at byte 2058" + twoData},
        {"a chunk after the second data chunk", wavOf({fmt, data, more, ixml}, false),
         "two 'data' chunks, at byte 36 and at byte 2044" + twoData},
        {"two fmt chunks before the audio", wavOf({fmt, fmt, data}, false),
         "two 'fmt ' chunks, at byte 12 and at byte 36: a WAV file gives its format in one"},
        {"a second fmt chunk after the audio", wavOf({fmt, data, ixml, fmt}, false),
         "two 'fmt ' chunks, at byte 12 and at byte 2134: a WAV file gives its format in one"},
        {"a bext chunk before the audio that runs past the end",
         withRiffSize(wavOf({fmt}, false) + "bext" + fieldOf(100000, 4) + std::string(50, 'b') +
                      chunk(data.id, data.body)),
         "its 'bext' chunk at byte 36 claims 100000 bytes, the file holds 2058: it runs past the end of the "
         "file before any audio"},
    };
    writeText(path("out.wav"), "precious");
    for (const auto& c : cases)
    {
        writeText(path("in.wav"), c.bytes);
        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav")});
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.err, "corvale-host render: " + path("in.wav") + ": " + c.message + "\n") << c.what;
        EXPECT_EQ(readText(path("out.wav")), "precious") << c.what;
    }

    const InFolder inTestsFolder(dir);
    writeText("in\nput.wav", cases[0].bytes);
    const Result result = run({"render", kPlugin, "in\nput.wav", "out.wav"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "corvale-host render: 'in'$'\\n''put.wav': " + cases[0].message + "\n");
    EXPECT_EQ(readText("out.wav"), "precious");
}

// A data chunk whose size is a placeholder, sox's of a stream (0x7FFFF000,
// cut down to whole frames) or ffmpeg's "unknown" (0xFFFFFFFF), followed by
// chunks (as a tool that adds them to a streamed file leaves it): its audio
// is the frames before them, and they come back as chunks, after the pad
// byte of audio of an odd length or where that was left out.
TEST_F(CommandLine, ChunksAfterAPlaceholderDataSizeComeBack)
{
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                             SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG})
        for (const bool sox : {true, false})
            for (const bool padded : {true, false})
            {
                const bool big = (format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
                const std::string what = std::string(sox ? "sox's size" : "ffmpeg's size") + ", format " +
                                         std::to_string(format) +
                                         (padded ? ", padded" : ", pad byte left out");
                const std::vector<FileChunk> header = libsndfileChunks(path("in.wav"), format);
                ASSERT_EQ(header.size(), 2u) << what;
                const std::vector<FileChunk> after{{"cue ", cueBody(big)}, {"iXML", ixmlBody(big)}};
                // 2 bytes a frame (3 for 24-bit): 0x7FFFF000 (0x7FFFEFFF).
                const uint32_t frameBytes = static_cast<uint32_t>(fieldAt(readText(path("in.wav")), 32, 2));
                const uint32_t size = sox ? 0x7FFFF000 / frameBytes * frameBytes : 0xFFFFFFFF;
                std::string bytes = wavOf({header[0]}, big) + "data" + fieldOf(size, 4, big) + header[1].body;
                if (padded && header[1].body.size() % 2 == 1)
                    bytes += '\0';
                for (const FileChunk& each : after)
                    bytes += chunk(each.id, each.body, big);
                writeText(path("in.wav"),
                          bytes.replace(4, 4, fieldOf(sox ? 4 + 24 + 8 + size : size, 4, big)));

                const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
                ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                EXPECT_EQ(result.err, "") << what;
                EXPECT_EQ(walkWav(readText(path("out.wav")), what),
                          (std::vector<FileChunk>{header[0], header[1], after[0], after[1]}))
                    << what;
            }
}
