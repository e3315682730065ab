// A file name that holds a control character or bytes that are not UTF-8
// keeps each message of corvale-host to one line of UTF-8 text: the name is
// quoted as shownPath quotes it, once, wherever a message names the file; a
// plain name, spaces and all, is shown as it is.

#include "CommandLineFixture.h"

#include "ShownPath.h"

#include <algorithm>

using corvale::host::shownPath;

namespace
{
// A WAV file as libsndfile writes it, then `tail`, counted in its RIFF size.
void writeWavWithTail(const std::string& path, int rate, const std::string& tail)
{
    writeAudio(path, noise(1, 64, 1), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeText(path, withRiffSize(readText(path) + tail));
}
} // namespace

// Each command, given a file whose name holds a newline, a tab, an escape or
// a byte that is not UTF-8 (or only spaces), fails with one line on
// standard error that names it as shownPath shows it, and (but for the
// spaces) never as it is; a render that leaves bytes out says so in one line
// too, and describe's first line names the library so.
TEST_F(CommandLine, AFileNameIsQuotedInEveryMessageThatNamesIt)
{
    writeAudio(path("in.wav"), noise(1, 64, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string in = path("in.wav"), out = path("out.wav"), png = path("out.png");
    for (const std::string odd : {"a\nb", "a\tb", "a\x1b[31mb",
                                  "take\xff"
                                  "2",
                                  "a b"})
    {
        const std::string missing = path(odd + ".aaxdll"), text = path(odd + "-text.aaxdll"),
                          exits = path(odd + "-exits.aaxdll"), slow = path(odd + "-22k.wav"),
                          tail = path(odd + "-tail.wav"), state = path(odd + ".state");
        writeText(text, "not a library");
        fs::copy_file(CORVALE_EXIT_AT_LOAD, exits, fs::copy_options::overwrite_existing);
        writeWavWithTail(slow, 22050, "");
        writeWavWithTail(tail, 48000, "abc");
        writeText(state, "not a state file");
        // A display that none serves, so that a screenshot starts none.
        Inherited noDisplay, oddDisplay;
        noDisplay.display = ":7999";
        oddDisplay.display = ":77" + odd;
        const struct
        {
            std::vector<std::string> args;
            int status;
            std::string shown; // the name the line shows, as shown
            std::string line;  // what stands where `shown` is written "@"
            Inherited inherited = {};
        } cases[] = {
            {{"describe", missing}, 1, shownPath(missing), "describe: @: no such plug-in library"},
            {{"describe", exits},
             1,
             shownPath(exits),
             "describe: exit(0) was called while running the plug-in library @, before the command finished"},
            {{"render", missing, in, out}, 1, shownPath(missing), "render: @: no such plug-in library"},
            // dlerror names the library too.
            {{"render", text, in, out}, 1, shownPath(text), "render: cannot load @: @: file too short"},
            {{"render", kPlugin, slow, out},
             1,
             shownPath(slow),
             "render: @: 22050 Hz is not a sample rate the plug-in runs at (44100, 48000, 88200, 96000, "
             "176400 "
             "or 192000 Hz)"},
            {{"render", kPlugin, in, out, "--load", state},
             1,
             shownPath(state),
             "render: @: not a Corvale state file (no CRVS magic)"},
            {{"render", kPlugin, tail, out},
             0,
             shownPath(tail),
             "render: the last 3 bytes of @, after its audio, are no whole chunk and were left out"},
            {{"screenshot", text, png},
             1,
             shownPath(text),
             "screenshot: cannot load @: @: file too short",
             noDisplay},
            {{"screenshot", kPlugin, png},
             1,
             shownPath(":77" + odd),
             "screenshot: cannot open the X display @",
             oddDisplay},
        };
        for (const auto& c : cases)
        {
            const std::string what = ::testing::PrintToString(c.args);
            const Result result = run(c.args, c.inherited);
            EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
            std::string expected = "corvale-host " + c.line + "\n";
            for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at))
            {
                expected.replace(at, 1, c.shown);
                at += c.shown.size();
            }
            EXPECT_EQ(result.err, expected) << what;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << what << "\n"
                                                                                 << result.err;
            if (odd != "a b")
            {
                EXPECT_EQ(result.err.find(odd), std::string::npos) << what;
            }
        }
        fs::remove(out);

        // describe's first line names the library it describes.
        const std::string copy = path(odd + "-copy.aaxdll");
        fs::copy_file(kPlugin, copy);
        const Result described = run({"describe", copy});
        ASSERT_EQ(described.status, 0) << described.err;
        EXPECT_EQ(described.out.substr(0, described.out.find('\n') + 1), shownPath(copy) + "\n");
        if (odd != "a b")
        {
            EXPECT_EQ(described.out.find(odd), std::string::npos);
        }
        fs::remove(copy);
    }
}

// The line a screenshot prints names the PNG as a message shows it.
TEST_F(CommandLineOnDisplay, AScreenshotNamesItsPictureOnOneLine)
{
    const std::string png = path("face\n.png");
    const Result result = run({"screenshot", kPlugin, png});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind(shownPath(png) + ": the plug-in's window, ", 0), 0u) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    EXPECT_TRUE(fs::exists(png));
}

// A text typed on the command line that is not a path (a parameter's name,
// an option, a command) keeps its message one line too: its control
// characters are written as escapes.
TEST_F(CommandLine, TypedTextInAMessageStaysOnOneLine)
{
    writeAudio(path("in.wav"), noise(1, 64, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string in = path("in.wav"), out = path("out.wav");
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string first; // the first line of standard error
    } cases[] = {
        {{"render", kPlugin, in, out, "--set", "Lo\nud=1"},
         1,
         "corvale-host render: unknown parameter \"Lo\\nud\"; valid: lowClean (\"Low Clean\"), midClean "
         "(\"Mid "
         "Clean\"), highClean (\"High Clean\"), mix (\"Mix\"), MasterBypassID (\"Master Bypass\")"},
        {{"render", kPlugin, in, out, "--lo\tud"}, 2, "corvale-host render: unknown option --lo\\tud"},
        {{"ren\nder"}, 2, "corvale-host: unknown command \"ren\\nder\""},
    };
    for (const auto& c : cases)
    {
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.first;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first);
        EXPECT_FALSE(fs::exists(out));
    }
}
