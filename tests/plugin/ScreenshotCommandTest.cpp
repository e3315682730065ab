// The screenshot command: the real plug-in's window written as a PNG of the
// view size, with parameters set from text and a knob hovered, the same face
// as the editor rendered directly; bad input answers non-zero.

#include "WindowSupport.h"

#include "cli/ScreenshotCommand.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace corvale::host;

class PluginWindowScreenshot : public PluginWindowFixture
{
protected:
    // No session of the fixture's: the command makes its own.
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        session.reset();
    }
    void TearDown() override
    {
        std::filesystem::remove(out);
        PluginWindowFixture::TearDown();
    }

    const std::string out =
        (std::filesystem::temp_directory_path() / ("corvale-shot-" + std::to_string(getpid()) + ".png"))
            .string();
};

TEST_F(PluginWindowScreenshot, WritesThePaintedWindowWithSettingsAndHover)
{
    ASSERT_EQ(
        runScreenshotCommand({CORVALE_PLUGIN_AAXDLL, out, "--set", "Low Clean=70 %", "--set", "midClean=45",
                              "--set", "High Clean=25", "--set", "mix=85", "--hover", "Mid Clean"}),
        0);
    const WindowPixels shot = readPng(out);
    EXPECT_EQ(shot.width, 700);
    EXPECT_EQ(shot.height, 400);
    const WindowPixels direct = reference({"lowClean=70", "midClean=45", "highClean=25", "mix=85"}, 1);
    EXPECT_LT(differingShare(shot, direct), 0.002);
    // A broken embedding (a black or empty window, or another face) cannot pass.
    EXPECT_GT(differingShare(shot, reference({}, -1)), 0.002);
}

TEST_F(PluginWindowScreenshot, BadInputAnswersNonZeroAndWritesNothing)
{
    const std::string plugin = CORVALE_PLUGIN_AAXDLL;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {plugin},
        {plugin, out, "extra"},
        {plugin, out, "--set"},
        {plugin, out, "--set", "mix"},
        {plugin, out, "--set", "=5"},
        {plugin, out, "--set", "Volume=5"},
        {plugin, out, "--hover", "Volume"},
        {plugin, out, "--zoom", "2"},
        {"/nonexistent/Corvale.aaxdll", out},
    };
    for (const auto& args : cases)
    {
        EXPECT_NE(runScreenshotCommand(args), 0) << testing::PrintToString(args);
        EXPECT_FALSE(std::filesystem::exists(out)) << testing::PrintToString(args);
    }
}

// Without a display the command starts a virtual one for its run, and the
// process's own display is as it was afterwards.
TEST_F(PluginWindowScreenshot, StartsItsOwnDisplayWhenThereIsNone)
{
    const std::string ours = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    const int result = runScreenshotCommand({CORVALE_PLUGIN_AAXDLL, out, "--set", "mix=40"});
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
    setenv("DISPLAY", ours.c_str(), 1);
    ASSERT_EQ(result, 0);
    EXPECT_LT(differingShare(readPng(out), reference({"mix=40"})), 0.002);
}
