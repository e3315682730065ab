// corvale-host render's progress on standard error: shown on a terminal,
// for long files only.

#include "CommandLineFixture.h"

TEST_F(CommandLine, ProgressShowsOnATerminalForLongFilesOnly)
{
    // Twelve seconds at 44.1 kHz counts as long and one second as short; every sample is zero.
    writeAudio(path("long.wav"), Audio(1, std::vector<float>(44100 * 12)), 44100,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio(path("short.wav"), Audio(1, std::vector<float>(44100)), 44100,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    // Only on a terminal does the long file show progress, reaching "100%".
    Result result = runOnTerminal({"render", kPlugin, path("long.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("100%"), std::string::npos) << result.err;
    // The same long file without a terminal writes nothing to standard error; out.wav is simply
    // replaced.
    result = run({"render", kPlugin, path("long.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // A short file shows no progress even on a terminal.
    result = runOnTerminal({"render", kPlugin, path("short.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}
