// The real plug-in's window in the host stand-in under X: attached into the
// host's own window, serviced through TimerWakeup, driven by real pointer and
// key events, and compared with the editor rendered without a host.

#include "PluginFixture.h"
#include "WindowSupport.h"

#include "AAX_Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace corvale::host;

using PluginWindow = PluginWindowFixture;

namespace
{
// Each share of differing pixels allowed between the window and the editor
// rendered directly: the same drawing, through another image path.
constexpr double kSameFace = 0.002;

// The same noise through the instance, 4096 frames in blocks of 512.
corvale::test::Signal render(PluginInstance& instance)
{
    return corvale::test::renderHosted(instance, corvale::test::noise(2, 4096, 5),
                                       corvale::test::blocksOf(std::vector<int32_t>(8, 512)));
}
} // namespace

TEST_F(PluginWindow, OpensAtTheViewSizeAndShowsTheEditorRenderedDirectly)
{
    auto& view = newView();
    ASSERT_EQ(view.open(), AAX_SUCCESS);
    EXPECT_EQ(view.viewSize().horz, 700.0f);
    EXPECT_EQ(view.viewSize().vert, 400.0f);
    ASSERT_TRUE(view.serviceUntilPainted());
    EXPECT_EQ(childWindows(view), 1) << "the editor's window in the host's";
    const WindowPixels face = view.window()->grab();
    EXPECT_EQ(face.width, 700);
    EXPECT_EQ(face.height, 400);
    EXPECT_LT(differingShare(face, reference({})), kSameFace);
}

// Open, close and reopen one instance while a second is open: each attach
// builds a new editor in the host's window, each detach takes it out, and
// every face is the same.
TEST_F(PluginWindow, ReopensWithTheSameFaceBesideASecondInstance)
{
    auto& first = newView();
    auto& second = newView();
    ASSERT_EQ(second.open(), AAX_SUCCESS);
    ASSERT_TRUE(second.serviceUntilPainted());
    const WindowPixels face = second.window()->grab();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(first.open(), AAX_SUCCESS);
        ASSERT_TRUE(first.serviceUntilPainted());
        EXPECT_EQ(childWindows(first), 1);
        EXPECT_EQ(first.window()->grab(), face);
        ASSERT_EQ(first.container()->referenceCount(), 1) << "lent: the plug-in took no reference";
        EXPECT_EQ(first.close(), AAX_SUCCESS);
    }
    ASSERT_TRUE(second.serviceUntilPainted()) << "uncovered, it paints again";
    EXPECT_EQ(second.window()->grab(), face);
    EXPECT_EQ(childWindows(second), 1);
    EXPECT_EQ(host.log().count("ViewContainer.SetViewSize"), 0u) << "the editor keeps its size";
}

// A pointer resting where the window opens, moved off the window before the
// view is in it, hovers nothing however long the view is serviced (resting
// on it, it would hover the knob it rests on); moved onto the knob from
// there, it shows the knob's label. It is back where it rested once the
// window goes. (The tests' displays have no window manager: the window
// opens at the screen's top-left corner.)
TEST_F(PluginWindow, APointerMovedOffAsTheWindowOpensHoversNothingUntilItMovesOn)
{
    const FaceControl& mid = kFaceControls[1];
    moveOnScreen(mid.knobX, mid.knobY);
    auto& view = newView();
    ASSERT_EQ(view.open(nullptr, [](HostWindow& window) { window.movePointerOff(); }), AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilPainted());
    view.serviceFor(300);
    EXPECT_LT(differingShare(view.window()->grab(), reference({})), kSameFace);
    EXPECT_NE(pointerOnScreen(), std::make_pair(mid.knobX, mid.knobY));

    view.window()->movePointerTo(mid.knobX, mid.knobY);
    ASSERT_TRUE(view.serviceUntilRepainted());
    EXPECT_LT(differingShare(view.window()->grab(), reference({}, 1)), kSameFace);
    EXPECT_EQ(view.close(), AAX_SUCCESS);
    EXPECT_EQ(pointerOnScreen(), std::make_pair(mid.knobX, mid.knobY));
}

// Automation from the host moves the knob; with the pointer on the knob its
// value label shows the new value once the host has serviced the plug-in.
TEST_F(PluginWindow, AutomationMovesTheKnobAndItsLabel)
{
    const auto& low = kFaceControls[0];
    auto* const shown = openWithLabelShown(low.knobX, low.knobY);
    ASSERT_NE(shown, nullptr);
    auto& view = *shown;

    ASSERT_EQ(view.effect()->UpdateParameterNormalizedValue("lowClean", 0.25, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilRepainted());
    EXPECT_LT(differingShare(view.window()->grab(), reference({"lowClean=25"}, 0)), kSameFace);

    ASSERT_EQ(view.effect()->UpdateParameterNormalizedValue("lowClean", 0.75, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilRepainted());
    EXPECT_LT(differingShare(view.window()->grab(), reference({"lowClean=75"}, 0)), kSameFace);
}

// The adapter hands a NaN from the host to the processor's parameter as it
// is: the knob shows it as the processor reads it, 0, the window goes on
// being serviced, and a later value moves the knob again.
TEST_F(PluginWindow, AKnobShowsANaNValueAsZero)
{
    auto& view = newView();
    ASSERT_EQ(view.open(), AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilPainted());
    ASSERT_EQ(view.effect()->UpdateParameterNormalizedValue("lowClean", 0.25, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilRepainted());

    ASSERT_EQ(view.effect()->UpdateParameterNormalizedValue(
                  "lowClean", std::numeric_limits<double>::quiet_NaN(), AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilRepainted());
    EXPECT_LT(differingShare(view.window()->grab(), reference({})), kSameFace);
    double held = 0.0;
    ASSERT_EQ(view.effect()->GetParameterNormalizedValue("lowClean", &held), AAX_SUCCESS);
    EXPECT_TRUE(std::isnan(held)) << "the knob writes nothing back: " << held;

    ASSERT_EQ(view.effect()->UpdateParameterNormalizedValue("lowClean", 0.75, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    ASSERT_TRUE(view.serviceUntilRepainted());
    EXPECT_LT(differingShare(view.window()->grab(), reference({"lowClean=75"})), kSameFace);
}

// A knob dragged with the pointer reaches the host as one gesture through
// the automation delegate: begin, values, end, in that order; the host's
// answers leave the effect at the last value, and that value is what the
// instance's audio plays: the same samples as an instance set to it
// directly. The window is a view on the instance that runs the audio.
TEST_F(PluginWindow, ADraggedKnobReachesTheHostAsOneGesture)
{
    const auto& mid = kFaceControls[1];
    PluginInstance& instance = newInstance();
    auto* const shown = openWithLabelShown(mid.knobX, mid.knobY, &instance.effect());
    ASSERT_NE(shown, nullptr);
    auto& view = *shown;

    button(true);
    view.serviceFor(20);
    for (int dy = 10; dy <= 60; dy += 10)
    {
        moveTo(view, mid.knobX, mid.knobY - dy);
        view.serviceFor(15);
    }
    button(false);
    ASSERT_TRUE(serviceUntil(view, [&] { return gestureEnded("midClean"); }));
    view.service(); // the host answers the last request

    const auto seen = gestures();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "begin midClean");
    EXPECT_EQ(seen.back(), "end midClean");
    EXPECT_TRUE(std::all_of(seen.begin() + 1, seen.end() - 1,
                            [](const std::string& s) { return s.rfind("value midClean ", 0) == 0; }))
        << testing::PrintToString(seen);
    const std::string last = seen[seen.size() - 2];
    double value = 0.0;
    ASSERT_EQ(view.effect()->GetParameterNormalizedValue("midClean", &value), AAX_SUCCESS);
    const double lastValue = std::stod(last.substr(last.rfind(' ') + 1));
    EXPECT_NEAR(value, lastValue, 1e-5) << "the host keeps six decimals";
    EXPECT_GT(value, 0.0);

    instance.answerRequests();
    PluginInstance& setDirectly = newInstance();
    ASSERT_EQ(setDirectly.setNormalized("midClean", lastValue), AAX_SUCCESS);
    PluginInstance& untouched = newInstance();
    const auto dragged = render(instance);
    EXPECT_TRUE(dragged == render(setDirectly)) << "the last value is the one heard";
    EXPECT_FALSE(dragged == render(untouched)) << "the drag is heard";
}

// A value typed into a knob's label reaches the host as one gesture.
TEST_F(PluginWindow, ATypedValueReachesTheHostAsOneGesture)
{
    const auto& high = kFaceControls[2];
    auto* const shown = openWithLabelShown(high.labelX, high.labelY);
    ASSERT_NE(shown, nullptr);
    auto& view = *shown;
    button(true);
    button(false);
    ASSERT_TRUE(view.serviceUntilRepainted()) << "the label's editor opens";
    type("40");
    ASSERT_TRUE(serviceUntil(view, [&] { return gestureEnded("highClean"); }));
    view.serviceFor(20);

    EXPECT_EQ(gestures(),
              (std::vector<std::string>{"begin highClean", "value highClean 0.400000", "end highClean"}));
    double value = 0.0;
    ASSERT_EQ(view.effect()->GetParameterNormalizedValue("highClean", &value), AAX_SUCCESS);
    EXPECT_NEAR(value, 0.4, 1e-6);
}

// The window is closed while the user holds a knob: the gesture ends once,
// and the button's release later reaches no editor.
TEST_F(PluginWindow, ClosingWhileAKnobIsHeldEndsTheGestureOnce)
{
    const auto& mix = kFaceControls[3];
    auto* const shown = openWithLabelShown(mix.knobX, mix.knobY);
    ASSERT_NE(shown, nullptr);
    auto& view = *shown;
    button(true);
    view.serviceFor(20);
    moveTo(view, mix.knobX, mix.knobY + 20);
    ASSERT_TRUE(serviceUntil(view, [&] { return gestures().size() >= 2; })) << "held and turned";

    EXPECT_EQ(view.close(), AAX_SUCCESS);
    button(false);
    view.serviceFor(50);

    const auto seen = gestures();
    EXPECT_EQ(seen.front(), "begin mix");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "end mix"), 1) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "end mix");
}

// The host uninitialises and releases the GUI object while its window is
// attached: the editor leaves the host's window before anything it uses goes.
TEST_F(PluginWindow, AnInstanceClosedWithItsWindowAttachedDetachesFirst)
{
    auto* const painted = openPainted();
    ASSERT_NE(painted, nullptr);
    auto& view = *painted;
    ASSERT_EQ(childWindows(view), 1);

    EXPECT_EQ(view.gui().uninitialize(), AAX_SUCCESS);
    view.service();
    EXPECT_EQ(childWindows(view), 0) << "the editor left the host's window";
    EXPECT_EQ(view.container()->referenceCount(), 1);

    // The whole instance goes with its (now empty) window still attached.
    host.log().clear();
    views.clear();
    const auto calls = host.log().all();
    const auto at = [&](const std::string& name)
    { return std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }); };
    EXPECT_LT(at("GUI.SetViewContainer"), at("GUI.Uninitialize"));
}
