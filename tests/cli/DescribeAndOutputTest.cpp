// corvale-host's describe, help and version, and what every command does
// with its standard output.

#include "CommandLineFixture.h"

#include "PluginInstance.h"
#include "Screenshot.h"
#include "StateFile.h"
#include "WavFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

using namespace corvale::host;

// Each case runs one command that asks for help or for the version. It must exit 0, write nothing
// on standard error, and contain every expected piece somewhere in its standard output. A case can
// therefore give part of a line, and the order of the pieces is not checked. The --version piece
// includes the newline, so nothing may follow the version on that line.
TEST_F(CommandLine, HelpAndVersionGoToStandardOutput)
{
    const struct
    {
        std::vector<std::string> args;
        // Substrings, each searched for on its own in the whole of standard output.
        std::vector<std::string> expected;
    } cases[] = {
        {{"render", "--help"},
         {"usage: corvale-host render PLUGIN IN.wav OUT.wav", "--set NAME=TEXT", "--bypass", "--block N",
          "--load FILE", "--save FILE", "--help", "ends the options", "Exit status",
          "--set NAME=TEXT or --set=NAME=TEXT", "of it and a --set of the master bypass, the later wins"}},
        {{"render", kPlugin, "in.wav", "--set", "mix=1", "-h"}, {"usage: corvale-host render"}},
        // Help is asked for by a cut-short --help too, and other faults do not matter.
        {{"render", "--gain=1", kPlugin, "--he"}, {"usage: corvale-host render"}},
        {{"describe", "--help"}, {"usage: corvale-host describe [--json] PLUGIN", "--json", "Exit status"}},
        {{"describe", kPlugin, "-h"}, {"usage: corvale-host describe"}},
        {{"screenshot", "--help"},
         {"usage: corvale-host screenshot PLUGIN OUT.png", "--set NAME=TEXT", "--hover NAME", "Exit status"}},
        {{"--help"}, {"usage: corvale-host COMMAND", "render PLUGIN IN.wav OUT.wav"}},
        {{"--version"}, {std::string("corvale-host ") + CORVALE_VERSION + "\n"}},
    };
    for (const auto& c : cases)
    {
        // The printed argument list is added to every failure message, so a failing case can be
        // told apart from the others.
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 0) << what;
        EXPECT_EQ(result.err, "") << what;
        for (const auto& expected : c.expected)
            EXPECT_NE(result.out.find(expected), std::string::npos) << what << ": " << expected << "\n"
                                                                    << result.out;
    }
}

// Checks both forms of describe: the JSON form field by field, names and texts included, then the
// plain text form for chosen lines.
TEST_F(CommandLine, DescribeGivesTheRegisteredDescriptionAndTheParameters)
{
    const Result json = run({"describe", "--json", kPlugin});
    ASSERT_EQ(json.status, 0) << json.err;
    // nlohmann::json::parse throws on output that is not valid JSON, so a describe that prints
    // anything besides the JSON fails the test here.
    const auto description = nlohmann::json::parse(json.out);
    EXPECT_EQ(description["manufacturer"], "Tarnwell");
    EXPECT_EQ(description["package_version"], 0x10200);
    EXPECT_FALSE(description["package_names"].empty());
    // This is an ASSERT rather than an EXPECT because the lines below index effect 0 and two
    // components, and would read past the end if they were missing.
    ASSERT_EQ(description["effects"].size(), 1u);
    const auto& effect = description["effects"][0];
    EXPECT_EQ(effect["id"], "com.Tarnwell.Corvale");
    EXPECT_EQ(effect["names"][0], "Corvale");
    EXPECT_EQ(effect["category"], 0x2040);
    ASSERT_EQ(effect["components"].size(), 2u);
    // The same stem serves as input stem, output stem and property 51 of each component, in the
    // order the components are listed.
    const int stems[] = {0x00001, 0x10002}; // mono, then stereo
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& component = effect["components"][i];
        EXPECT_EQ(component["input_stem"], stems[i]);
        EXPECT_EQ(component["output_stem"], stems[i]);
        // The properties are keyed by their number written as a string, because JSON object keys
        // are strings.
        EXPECT_EQ(component["properties"]["11"], 0x54726E77); // manufacturer 'Trnw'
        EXPECT_EQ(component["properties"]["12"], 0x4372766C); // product 'Crvl'
        EXPECT_EQ(component["properties"]["51"], stems[i]);
    }
    // Ids and names are gathered in listed order, so the order of the parameters is checked as
    // well as their presence.
    std::vector<std::string> ids, names;
    for (const auto& parameter : description["parameters"])
    {
        ids.push_back(parameter["id"]);
        names.push_back(parameter["name"]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"lowClean", "midClean", "highClean", "mix", "MasterBypassID"}));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Low Clean", "Mid Clean", "High Clean", "Mix", "Master Bypass"}));
    // Index 3 is mix, by the order checked just above. Its default of 1.0 shows as the text
    // "100.00".
    EXPECT_EQ(description["parameters"][3]["default"], 1.0);
    EXPECT_EQ(description["parameters"][3]["default_text"], "100.00");
    EXPECT_EQ(description["parameters"][4]["steps"], 2);

    // Names and texts beside the numbers.
    EXPECT_EQ(effect["category_names"], nlohmann::json({"Harmonic", "Effect"}));
    // Component 1 is the stereo one, following the order of the stems above.
    const auto& stereo = effect["components"][1];
    EXPECT_EQ(stereo["input_stem_name"], "stereo");
    EXPECT_EQ(stereo["property_names"]["11"], "ManufacturerID");
    EXPECT_EQ(stereo["property_texts"]["11"], "'Trnw'");
    EXPECT_EQ(stereo["property_texts"]["12"], "'Crvl'");
    EXPECT_EQ(stereo["property_texts"]["52"], "stereo");
    EXPECT_EQ(stereo["property_texts"]["60"], "yes");
    const auto& mix = description["parameters"][3];
    EXPECT_EQ(mix["min_text"], "0");
    EXPECT_EQ(mix["max_text"], "100.00");
    EXPECT_EQ(mix["unit"], "");
    // The continuous mix has no step_texts key at all, while the two-step bypass at index 4 has
    // one text per step.
    EXPECT_FALSE(mix.contains("step_texts"));
    EXPECT_EQ(description["parameters"][4]["step_texts"], nlohmann::json({"Off", "On"}));

    const Result text = run({"describe", kPlugin});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* expected :
         {"com.Tarnwell.Corvale", "category 0x2040 (Harmonic, Effect)", "component 2: stereo in, stereo out"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    // Each property by name, then its number and its value as it reads; the
    // columns' runs of spaces squeezed to one.
    std::string squeezed;
    // Squeezes runs of spaces into one, so "ProductID    12   'Crvl'" becomes "ProductID 12
    // 'Crvl'". Newlines are kept, so each expected piece still ends at its line's end.
    for (const char c : text.out)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    // Each parameter row begins with a space, so a row matches only a whole id. "-" is what the
    // text form shows in place of an empty unit.
    for (const char* expected :
         {"ManufacturerID 11 'Trnw'\n", "ProductID 12 'Crvl'\n", "PlugInID_Native 13 'jccc'\n",
          "InputStemFormat 51 mono\n", "OutputStemFormat 52 stereo\n", "CanBypass 60 yes\n",
          // id, name, range, unit (none), default, steps
          " lowClean Low Clean 0 to 100.00 - 0 2048\n", " mix Mix 0 to 100.00 - 100.00 2048\n",
          " MasterBypassID Master Bypass Off, On - Off 2\n"})
        EXPECT_NE(squeezed.find(expected), std::string::npos) << expected << "\n" << text.out;
}

// Standard output that cannot be written fails the command with one line
// that says why, also when the command did its work (the screenshot stays,
// and the line says it was written).
// A command that prints nothing does not fail, and a closed pipe ends the
// command by SIGPIPE, as it ends other tools.
TEST_F(CommandLine, StandardOutputThatCannotBeWrittenIsAFailure)
{
    // This is the input for the render case; out.wav's 1000 frames are checked at the end.
    writeAudio(path("in.wav"), noise(1, 1000, 5), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Every write to /dev/full fails with ENOSPC, whose text "No space left on device" ends
    // fullLine.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    // The read end is closed at once, so any write to closedPipe raises SIGPIPE.
    close(pipeEnds[0]);
    const int closedPipe = pipeEnds[1];
    const std::string fullLine = "corvale-host: cannot write standard output: No space left on device\n";
    const struct
    {
        std::vector<std::string> args;
        int standardOutput;
        int status;
        std::string err;
        // Only the screenshot case sets this; it is passed on to the command through Inherited.
        bool noDisplay = false;
    } cases[] = {
        {{"describe", kPlugin}, full, 1, fullLine},
        {{"describe", "--json", kPlugin}, full, 1, fullLine},
        {{"--help"}, full, 1, fullLine},
        {{"help"}, full, 1, fullLine},
        {{"--version"}, full, 1, fullLine},
        {{"describe", "--help"}, full, 1, fullLine},
        {{"render", "--help"}, full, 1, fullLine},
        {{"screenshot", "--help"}, full, 1, fullLine},
        {{"screenshot", kPlugin, path("shot.png")},
         full,
         1,
         "corvale-host: " + path("shot.png") +
             " was written, but standard output could not be: No space left on device\n",
         true},
        {{"render", kPlugin, path("in.wav"), path("out.wav")}, full, 0, ""},
        {{"describe", kPlugin}, closedPipe, 128 + SIGPIPE, ""},
    };
    // Each case replaces the command's standard output with the chosen descriptor and compares
    // standard error with the expected text exactly.
    for (const auto& c : cases)
    {
        // The " | closed" suffix marks the pipe case in failure messages, since its arguments
        // repeat those of the first case.
        const std::string what =
            ::testing::PrintToString(c.args) + (c.standardOutput == full ? "" : " | closed");
        Inherited inherited;
        inherited.standardOutput = c.standardOutput;
        inherited.noDisplay = c.noDisplay;
        const Result result = run(c.args, inherited);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        EXPECT_EQ(result.err, c.err) << what;
    }
    // These are closed only after every case has run, because each case hands the same descriptors
    // to its command.
    close(full);
    close(closedPipe);
    // The screenshot written while standard output failed is still there and reads as a PNG, and
    // the render wrote every input frame.
    EXPECT_EQ(readPng(path("shot.png")).width, 700);
    EXPECT_EQ(readAudio(path("out.wav")).info.frames, 1000);
}
