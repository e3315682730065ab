// The screenshot command: the real plug-in's window written as a PNG of the
// view size, with parameters set from text and a knob hovered, the same face
// as the editor rendered directly, wherever the pointer rested before; bad
// input answers non-zero.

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

// The face does not depend on where the pointer rests as the window opens
// (where a screenshot before or the user left it): resting on a knob, on a
// label's place or elsewhere on the face, it shows no value label unless
// --hover asks for one, and the knob hovered shows its label though the
// pointer rested on it already; each the same face as with the pointer
// away from the window. The pointer is back where it rested afterwards.
// (The tests' displays have no window manager: the window opens at the
// screen's top-left corner.)
TEST_F(PluginWindowScreenshot, TheFaceDoesNotDependOnWhereThePointerRested)
{
    const FaceControl& low = kFaceControls[0];
    const FaceControl& mid = kFaceControls[1];
    const struct
    {
        const char* what;
        int x, y;
    } places[] = {
        {"away from the window", 1200, 1000}, // first: the faces to compare with
        {"on Mid Clean's knob", mid.knobX, mid.knobY},
        {"on Low Clean's label", low.labelX, low.labelY},
        {"elsewhere on the face", 450, 330},
    };
    WindowPixels away[2]; // without and with --hover
    for (const auto& place : places)
        for (const bool hovered : {false, true})
        {
            const std::string what = std::string(place.what) + (hovered ? ", --hover Mid Clean" : "");
            moveOnScreen(place.x, place.y);
            std::vector<std::string> args = {CORVALE_PLUGIN_AAXDLL, out};
            if (hovered)
                args.insert(args.end(), {"--hover", mid.name});
            const int status = runScreenshotCommand(args);
            EXPECT_EQ(pointerOnScreen(), std::make_pair(place.x, place.y)) << what << ": the pointer is back";
            if (status != 0)
            {
                ADD_FAILURE() << what << ": status " << status;
                continue;
            }
            const WindowPixels shot = readPng(out);
            if (away[hovered].rgb.empty())
                away[hovered] = shot;
            else
                EXPECT_LT(differingShare(shot, away[hovered]), 0.001) << what;
        }
    EXPECT_GT(differingShare(away[false], away[true]), 0.001) << "the hovered knob shows its label";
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
