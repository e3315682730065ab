// The WAV reader and writer on their own: the frames a WAV file holds, and
// tags the writer cannot keep whole.

#include "CommandLineFixture.h"

#include "WavFile.h"

#include <fcntl.h>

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

// A tag the writer cannot keep whole is refused before the file has any
// audio, with the tag named; none is left out in silence.
TEST_F(CommandLine, TheWavWriterRefusesATagItCannotKeepWhole)
{
    const struct
    {
        int32_t kind;
        std::string text, message;
    } cases[] = {
        {SF_STR_LICENSE, "CC BY 4.0", "a WAV file has no place for its tag of kind 8"},
        {SF_STR_COMMENT, std::string("first\0second", 12),
         "its comment tag holds a zero byte, which ends a WAV file's text"},
    };
    for (const auto& c : cases)
    {
        WavInfo info;
        info.channels = 1;
        info.sampleRate = 48000;
        info.tags = {{SF_STR_TITLE, "Take 3"}, {c.kind, c.text}};
        try
        {
            WavWriter writer(::open(path("out.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                             path("out.wav"), info);
            ADD_FAILURE() << c.message << ": the tag was taken";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "cannot write " + path("out.wav") + ": " + c.message);
        }
    }
}
