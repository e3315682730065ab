// The WAV reader and writer on their own: the frames a WAV file holds, what
// the writer cannot write, and the chunks the reader collects written back.

#include "WavFile.h"
#include "WavLayout.h"
#include "WavTestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace corvale::host;

// A WAV file holds 0xFFFFFFFF + 8 bytes (an odd number): its headers and
// other chunks, its audio, and a pad byte after audio of an odd length.
TEST(WavFile, TheFramesThatFitBesideTheOtherBytes)
{
    const uint64_t fileBytes = 0xFFFFFFFFull + 8;
    const struct
    {
        uint64_t otherBytes, frameBytes;
        int64_t frames;
        const char* what;
    } cases[] = {
        {45, 1, 4294967258, "odd header: an even room, filled exactly"},
        {44, 1, 4294967258, "even header: an odd room, whose last byte would need a pad byte"},
        {46, 1, 4294967256, "one byte less room: again the pad byte"},
        {47, 3, 1431655752, "3-byte frames filling an even room exactly"},
        {48, 3, 1431655751, "one byte short of that: one frame over"},
        {44, 3, 1431655752, "3-byte frames filling an odd room exactly: the pad byte takes the last frame"},
        {55, 16, 268435453, "16-byte frames filling the room exactly"},
        {56, 16, 268435452, "one byte short of that: one frame over"},
        {44, 16, 268435453, "16-byte frames with bytes to spare"},
        {0, 16, 268435456, "nothing else"},
        {fileBytes - 2, 1, 2, "two bytes of room"},
        {fileBytes - 1, 1, 0, "one byte of room, which an odd byte and its pad byte do not fit"},
        {fileBytes, 1, 0, "no room"},
        {fileBytes + 5, 3, 0, "other bytes past the limit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maxWavFrames(c.otherBytes, c.frameBytes), c.frames) << c.what;
}

// What a WAV file has no place for is refused before the file has any
// audio, with what it is named; nothing is left out in silence.
TEST(WavFile, TheWavWriterRefusesWhatItCannotWrite)
{
    const struct
    {
        std::vector<InfoItem> items;
        std::vector<WavChunk> chunks;
        std::string message;
    } cases[] = {
        {{{"INAM", std::string("Take 3\0", 7)}, {"IKY", "key"}},
         {},
         "its INFO item id \"IKY\" is not four bytes"},
        {{}, {{"bext2", "text", false}}, "its chunk id \"bext2\" is not four bytes"},
        {{},
         {{"iXML", "<x/>", true}, {"data", "abcd", false}},
         "it is given a 'data' chunk, which the writer writes itself"},
        {{},
         {{"fmt ", std::string(16, '\0'), true}},
         "it is given a 'fmt ' chunk, which the writer writes itself"},
    };
    for (const auto& c : cases)
    {
        WavInfo info;
        info.channels = 1;
        info.sampleRate = 48000;
        info.infoItems = c.items;
        info.chunks = c.chunks;
        const int fd = memoryFile("");
        ASSERT_GE(fd, 0) << std::strerror(errno);
        try
        {
            WavWriter writer(fd, "out.wav", info);
            ADD_FAILURE() << c.message << ": it was taken";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "cannot write out.wav: " + c.message);
        }
    }
}

// The reader's chunks and INFO items, written by the writer and read again,
// are the same, on any descriptor (here memory files) and without audio. An
// INFO list that is not made of whole items comes back as a chunk.
TEST(WavFile, ChunksReadAndWrittenBackAreTheSame)
{
    const auto read = [](int fd, WavInfo& info)
    {
        struct stat status
        {
        };
        fstat(fd, &status);
        const RiffBytes file(fd, 0, static_cast<uint64_t>(status.st_size));
        const WavLayout layout = scanLayout(file);
        readKeptChunks(file, layout, "memory", info);
    };
    for (const bool big : {false, true})
    {
        const std::string fmt = big ? std::string("\0\1\0\1\0\0\xBB\x80\0\1\x77\0\0\2\0\x10", 16)
                                    : std::string("\1\0\1\0\x80\xBB\0\0\0\x77\1\0\2\0\x10\0", 16);
        const std::string info1 =
            "INFO" + chunk("IKEY", std::string("a\0b", 3), big) + chunk("INAM", "x", big);
        const std::string info2 =
            "INFO" + chunk("INAM", std::string(3000, 'n'), big) + chunk("IPRT", "7", big);
        const std::string input =
            riffOf(chunk("fmt ", fmt, big) + chunk("bext", std::string(603, 'b'), big) +
                       chunk("LIST", info1, big) + chunk("JUNK", "pad!", big) +
                       chunk("LIST", "INFO" + chunk("INAM", "y", big) + "abc", big) + // not whole items
                       // An item of an id of four zero bytes, which a list written
                       // again would not read back as one.
                       chunk("LIST",
                             "INFO" + chunk("INAM", "z", big) + chunk(std::string(4, '\0'), "zz", big), big) +
                       chunk("data", "abcd", big) + chunk("LIST", info2, big) + chunk("LIST", "adtl", big) +
                       chunk("zz z", "odd", big),
                   big);
        WavInfo info;
        const int in = memoryFile(input);
        ASSERT_GE(in, 0) << big << ": " << std::strerror(errno);
        read(in, info);
        ::close(in);
        EXPECT_EQ(info.chunks.size(), 5u) << big;
        EXPECT_EQ(info.infoItems.size(), 4u) << big;
        info.channels = 1;
        info.sampleRate = 48000;
        info.format = WavSampleFormat::Pcm16;
        info.bigEndian = big;
        const int out = memoryFile("");
        ASSERT_GE(out, 0) << big << ": " << std::strerror(errno);
        WavWriter writer(dup(out), "memory", info);
        writer.close();
        WavInfo again;
        read(out, again);
        ::close(out);
        ASSERT_EQ(again.chunks.size(), info.chunks.size()) << big;
        for (size_t i = 0; i < info.chunks.size(); ++i)
        {
            EXPECT_EQ(again.chunks[i].id, info.chunks[i].id) << big << " " << i;
            EXPECT_EQ(again.chunks[i].body, info.chunks[i].body) << big << " " << i;
            EXPECT_EQ(again.chunks[i].afterAudio, info.chunks[i].afterAudio) << big << " " << i;
        }
        ASSERT_EQ(again.infoItems.size(), info.infoItems.size()) << big;
        // The long item goes last.
        const size_t order[] = {0, 1, 3, 2};
        for (size_t i = 0; i < info.infoItems.size(); ++i)
        {
            EXPECT_EQ(again.infoItems[i].id, info.infoItems[order[i]].id) << big << " " << i;
            EXPECT_EQ(again.infoItems[i].bytes, info.infoItems[order[i]].bytes) << big << " " << i;
        }
    }
}

// The check made before a rendered file is moved into place: its chunks,
// each with its pad byte, reach exactly to its end, and its RIFF size counts
// it all.
TEST(WavFile, AWrittenFileIsWholeOnlyWhenItsChunksFillIt)
{
    const std::string fmt = chunk("fmt ", std::string(16, '\x01'));
    const std::string oddData = chunk("data", "abc"); // with its pad byte
    const struct
    {
        const char* what;
        std::string bytes;
        std::string reason; // empty: whole
    } cases[] = {
        {"whole, RIFF", riffOf(fmt + oddData), ""},
        {"whole, RIFX",
         riffOf(chunk("fmt ", std::string(16, '\x01'), true) + chunk("data", "abc", true), true), ""},
        {"the pad byte missing", riffOf(fmt + oddData).substr(0, 12 + 24 + 11),
         "it came out 47 bytes long, where its chunks take 48"},
        {"a chunk cut short", riffOf(fmt + chunk("data", "abcdef")).substr(0, 47),
         "it came out 47 bytes long, where its chunks take 50"},
        {"the RIFF size counting less", riffOf(fmt + oddData).replace(4, 1, "\x1c"),
         "it came out 48 bytes long, where its RIFF header says 36"},
        {"too short for a header", std::string("RIFF\0\0", 6),
         "it came out 6 bytes long, too short for a WAV file"},
    };
    for (const auto& c : cases)
    {
        const int fd = memoryFile(c.bytes);
        ASSERT_GE(fd, 0) << c.what << ": " << std::strerror(errno);
        if (c.reason.empty())
            EXPECT_NO_THROW(checkWrittenWav(fd, "out.wav")) << c.what;
        else
        {
            try
            {
                checkWrittenWav(fd, "out.wav");
                ADD_FAILURE() << c.what << ": accepted";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(std::string(error.what()), "cannot write out.wav: " + c.reason) << c.what;
            }
        }
        close(fd);
    }
}
