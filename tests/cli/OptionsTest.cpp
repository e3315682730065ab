// corvale-host's command line as users type it: an option's value as the
// next word or after '=', options before, between or after the files, names
// cut short, "--" that ends them, the master bypass set by --bypass and --set
// in their order, and every fault in either form refused with one line.

#include "CommandLineFixture.h"

#include "Screenshot.h"

#include <nlohmann/json.hpp>

using namespace corvale::host;

namespace
{
// The share of pixels that differ at all.
double differingShare(const WindowPixels& a, const WindowPixels& b)
{
    if (a.width != b.width || a.height != b.height)
        return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        differing += a.rgb[i] != b.rgb[i] ? 1 : 0;
    return a.rgb.empty() ? 0.0 : static_cast<double>(differing) / static_cast<double>(a.rgb.size());
}
} // namespace

TEST_F(CommandLine, OptionsReadAlikeInEitherFormAndInAnyPlace)
{
    const Audio input = noise(2, 2000, 21);
    const std::string in = path("in.wav"), out = path("out.wav"), saved = path("out.state");
    writeAudio(in, input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result result = run({"render", kPlugin, in, path("a.wav"), "--set", "Low Clean=100", "--set", "mix=70",
                         "--block", "64", "--save", path("a.state")});
    ASSERT_EQ(result.status, 0) << result.err;
    const Audio wet = readAudio(path("a.wav")).audio;
    ASSERT_NE(wet, input) << "the settings change the audio";
    const std::string state = readText(path("a.state"));

    const struct
    {
        const char* what;
        std::vector<std::string> args;
        bool posixlyCorrect = false;
    } forms[] = {
        {"values after =",
         {"render", kPlugin, in, out, "--set=Low Clean=100", "--set=mix=70", "--block=64",
          "--save=" + saved}},
        {"options first and between the files",
         {"render", "--set=Low Clean=100", "--block", "64", kPlugin, "--save", saved, in, "--set", "mix=70",
          out}},
        {"names cut short",
         {"render", kPlugin, in, out, "--se", "Low Clean=100", "--se=mix=70", "--blo=64", "--sa", saved}},
        {"a state loaded", {"render", kPlugin, in, out, "--load=" + path("a.state"), "--save=" + saved}},
        {"a state loaded, names cut short",
         {"render", "--lo", path("a.state"), kPlugin, in, out, "--sav=" + saved}},
        // POSIXLY_CORRECT would have getopt_long end the options at the first file.
        {"POSIXLY_CORRECT set",
         {"render", kPlugin, in, out, "--set=Low Clean=100", "--set", "mix=70", "--save", saved},
         true},
    };
    for (const auto& form : forms)
    {
        fs::remove(out);
        fs::remove(saved);
        Inherited inherited;
        if (form.posixlyCorrect)
            inherited.environment.push_back("POSIXLY_CORRECT=1");
        result = run(form.args, inherited);
        ASSERT_EQ(result.status, 0) << form.what << "\n" << result.err;
        EXPECT_EQ(result.err, "") << form.what;
        EXPECT_EQ(readAudio(out).audio, wet) << form.what;
        EXPECT_EQ(readText(saved), state) << form.what;
    }

    for (const auto& args : std::vector<std::vector<std::string>>{{"describe", "--json", kPlugin},
                                                                  {"describe", kPlugin, "--js"}})
    {
        result = run(args);
        ASSERT_EQ(result.status, 0) << ::testing::PrintToString(args) << "\n" << result.err;
        EXPECT_EQ(nlohmann::json::parse(result.out)["manufacturer"], "Tarnwell");
    }
}

// --bypass takes its place among the settings, so that of it and a --set of
// the master bypass the later one wins, as of two --set for one parameter.
TEST_F(CommandLine, TheLaterOfBypassAndASettingOfTheMasterBypassWins)
{
    const Audio input = noise(2, 2000, 22);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const auto render = [&](const std::vector<std::string>& options)
    {
        std::vector<std::string> args{"render",        kPlugin, path("in.wav"),
                                      path("out.wav"), "--set", "Low Clean=100"};
        args.insert(args.end(), options.begin(), options.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(options) << "\n" << result.err;
        return readAudio(path("out.wav")).audio;
    };
    const Audio wet = render({});
    ASSERT_NE(wet, input);
    const struct
    {
        std::vector<std::string> options;
        bool bypassed;
    } cases[] = {
        {{"--bypass"}, true},
        {{"--bypass", "--set", "Master Bypass=Off"}, false},
        {{"--bypass", "--set=MasterBypassID=0"}, false},
        {{"--set", "Master Bypass=Off", "--bypass"}, true},
        {{"--set=masterbypassid=off", "--bypass"}, true},
        {{"--set", "Master Bypass=On", "--bypass", "--set=Master Bypass=Off"}, false},
        {{"--bypass", "--set", "Master Bypass=Off", "--bypass"}, true},
        {{"--bypass", "--set", "Master Bypass=On"}, true},
        {{"--bypass", "--set", "mix=100"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(c.options), c.bypassed ? input : wet) << ::testing::PrintToString(c.options);
}

// Faults in either form, with the option's name cut short or not: one line,
// exit status 2 for the command line, 1 for a name the plug-in does not
// have (also an empty one), and the files as they were.
TEST_F(CommandLine, ABadCommandLineIsRefusedInEitherForm)
{
    writeAudio(path("in.wav"), noise(1, 1000, 23), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string out = path("out.wav");
    writeText(out, "precious");
    const std::set<std::string> before = files();
    const std::vector<std::string> render{"render", kPlugin, path("in.wav"), out};
    const std::vector<std::string> screenshot{"screenshot", kPlugin, path("shot.png")};
    const std::vector<std::string> describe{"describe", kPlugin};
    const std::string knobs =
        "; valid: lowClean (\"Low Clean\"), midClean (\"Mid Clean\"), highClean (\"High "
        "Clean\"), mix (\"Mix\")\n";
    const struct
    {
        const std::vector<std::string>& command;
        std::vector<std::string> options;
        int status;
        std::string message; // the whole line after "corvale-host COMMAND: "
    } cases[] = {
        {render, {"--bypass=yes"}, 2, "--bypass takes no value, not \"yes\"\n"},
        {render, {"--byp="}, 2, "--bypass takes no value, not \"\"\n"},
        {render, {"--help=yes"}, 2, "--help takes no value, not \"yes\"\n"},
        {render, {"--block=4097"}, 2, "--block needs a number of frames from 1 to 4096, not \"4097\"\n"},
        {render, {"--blo", "0"}, 2, "--block needs a number of frames from 1 to 4096, not \"0\"\n"},
        {render, {"--block="}, 2, "--block needs a number of frames from 1 to 4096, not \"\"\n"},
        {render, {"--block"}, 2, "--block needs a value\n"},
        {render, {"--set=mix"}, 2, "--set needs NAME=TEXT, not \"mix\"\n"},
        {render, {"--set="}, 2, "--set needs NAME=TEXT, not \"\"\n"},
        {render, {"--set=--help"}, 2, "--set needs NAME=TEXT, not \"--help\"\n"},
        {render, {"--set", "-h"}, 2, "--set needs NAME=TEXT, not \"-h\"\n"},
        {render, {"--set=Mix=101"}, 1, "Mix cannot be set to \"101\": it takes a number from 0 to 100 %\n"},
        {render, {"--b"}, 2, "option --b is ambiguous: it may be --bypass or --block\n"},
        {render, {"--s=mix=1"}, 2, "option --s is ambiguous: it may be --set or --save\n"},
        {render, {"--gain=3"}, 2, "unknown option --gain\n"},
        {render, {"--gain", "3"}, 2, "unknown option --gain\n"},
        {render, {"--load="}, 2, "--load needs a file name\n"},
        {render, {"--save", ""}, 2, "--save needs a file name\n"},
        {render, {"--save"}, 2, "--save needs a value\n"},
        {screenshot, {"--hover="}, 1, "unknown knob \"\"" + knobs},
        {screenshot, {"--hover", ""}, 1, "unknown knob \"\"" + knobs},
        {screenshot, {"--ho=Volume"}, 1, "unknown knob \"Volume\"" + knobs},
        {screenshot, {"--hover"}, 2, "--hover needs a value\n"},
        {screenshot, {"--set=mix"}, 2, "--set needs NAME=TEXT, not \"mix\"\n"},
        {screenshot, {"--bypass"}, 2, "unknown option --bypass\n"},
        {describe, {"--json=yes"}, 2, "--json takes no value, not \"yes\"\n"},
        {describe, {"--xml=1"}, 2, "unknown option --xml\n"},
    };
    // A screenshot that got past its command line would fail to open this.
    Inherited noDisplay;
    noDisplay.display = ":77";
    for (const auto& c : cases)
    {
        std::vector<std::string> args = c.command;
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string what = ::testing::PrintToString(args);
        const Result result = run(args, noDisplay);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        EXPECT_EQ(result.err, "corvale-host " + c.command[0] + ": " + c.message) << what;
        EXPECT_EQ(result.out, "") << what;
        EXPECT_EQ(readText(out), "precious") << what;
        EXPECT_EQ(files(), before) << what;
    }
}

// --hover and --set read alike in either form. Each screenshot starts a
// display of its own, where the pointer rests on no knob before --hover
// moves it.
TEST_F(CommandLine, AScreenshotsOptionsReadAlikeInEitherForm)
{
    Inherited ownDisplay;
    ownDisplay.noDisplay = true;
    const std::vector<std::string> forms[] = {
        {"screenshot", kPlugin, path("a.png"), "--set", "mix=50", "--hover", "Low Clean"},
        {"screenshot", "--hover=low clean", kPlugin, "--se=mix=50", path("b.png")},
        {"screenshot", kPlugin, path("c.png"), "--set=mix=50"},
    };
    for (const auto& args : forms)
    {
        const Result result = run(args, ownDisplay);
        ASSERT_EQ(result.status, 0) << ::testing::PrintToString(args) << "\n" << result.err;
    }
    const WindowPixels hovered = readPng(path("a.png"));
    EXPECT_GT(differingShare(hovered, readPng(path("c.png"))), 0.001) << "the hovered knob shows its value";
    EXPECT_LT(differingShare(hovered, readPng(path("b.png"))), 0.001);
}

// "--" ends the options: the words after it are files, also those that
// begin with '-', and a --help or -h there is a name, not a request for help.
// A word that begins with a single '-' (but -h) is a file anywhere.
TEST_F(CommandLineOnDisplay, DoubleDashEndsTheOptions)
{
    writeAudio(path("in.wav"), noise(1, 1000, 4), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Names relative to the test's folder, as a user types them there.
    const InFolder inTestsFolder(dir);
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string written; // the file the command wrote, or its line on standard error
    } cases[] = {
        {{"render", kPlugin, "in.wav", "--", "-out.wav"}, 0, "-out.wav"},
        {{"render", kPlugin, "--", "in.wav", "--help"}, 0, "--help"},
        {{"render", kPlugin, "in.wav", "--bypass", "--", "--bypass"}, 0, "--bypass"},
        {{"render", kPlugin, "in.wav", "a.wav", "--", "--bypass"},
         2,
         "corvale-host render: usage: corvale-host render PLUGIN IN.wav OUT.wav"},
        {{"screenshot", kPlugin, "--", "-h"}, 0, "-h"},
        {{"render", kPlugin, "in.wav", "-dash.wav"}, 0, "-dash.wav"},
        {{"render", "--", kPlugin, "in.wav", "--block=64"}, 0, "--block=64"},
        {{"describe", "--", "--json"}, 1, "corvale-host describe: --json: no such plug-in library\n"},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        if (c.status == 0)
        {
            EXPECT_EQ(result.err, "") << what;
            EXPECT_TRUE(fs::is_regular_file(dir / c.written)) << what;
            EXPECT_EQ(result.out.find("usage"), std::string::npos) << what;
        }
        else
            EXPECT_EQ(result.err.rfind(c.written, 0), 0u) << what << "\n" << result.err;
    }
    EXPECT_EQ(readAudio(path("-out.wav")).info.frames, 1000);
    EXPECT_EQ(readPng(path("-h")).width, 700);
    EXPECT_EQ(files(), (std::set<std::string>{"in.wav", "-out.wav", "--help", "--bypass", "-h", "-dash.wav",
                                              "--block=64"}));
}
