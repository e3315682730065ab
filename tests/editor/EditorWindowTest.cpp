// Hover behaviour with real pointer events: the editor is put on the X
// display as a window and the pointer is moved and pressed through the XTest
// extension, so events arrive exactly as a user's would.
#include "DisplayRequirement.h"
#include "GuiTestSupport.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef KeyPress // an X event type; the framework has a class of that name

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using Editor = TWCorvaleAudioProcessorEditor;

// Time for the display and the framework to deliver events that should
// change nothing, before checking that nothing changed.
constexpr int settleMilliseconds = 150;

// The framework looks these window-manager atoms up without creating them and
// then uses them; a bare X server with no window manager has not made them
// yet, so they are made here before the framework's first window.
void internWindowManagerAtoms(Display* display)
{
    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
          "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(display, name, False);
    XSync(display, False);
}

class EditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            CORVALE_END_WITHOUT_DISPLAY("no X display");
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
        internWindowManagerAtoms(display);

        editor.reset(dynamic_cast<Editor*>(processor.createEditor()));
        ASSERT_NE(editor, nullptr);
        parts = std::make_unique<EditorParts>(*editor);
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(0);
        editor->setVisible(true);
        ASSERT_TRUE(runMessageLoopUntil([&] { return editor->isShowing(); }));

        moveTo({450, 330}); // an empty part of the face
        runMessageLoopFor(settleMilliseconds);
    }

    void TearDown() override
    {
        editor.reset();
        if (display != nullptr)
        {
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
            runMessageLoopFor(20);
            XCloseDisplay(display);
        }
    }

    // Moves the pointer to a point of the editor.
    void moveTo(juce::Point<int> local)
    {
        const auto screen = editor->localPointToGlobal(local);
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        XFlush(display);
    }

    void moveToCentreOf(juce::Component& component) { moveTo(component.getBounds().getCentre()); }

    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    }

    bool becomesVisible(int slot)
    {
        return runMessageLoopUntil([&] { return parts->label[slot]->isVisible(); });
    }

    bool becomesHidden(int slot)
    {
        return runMessageLoopUntil([&] { return !parts->label[slot]->isVisible(); });
    }

    bool staysVisible(int slot)
    {
        runMessageLoopFor(settleMilliseconds);
        return parts->label[slot]->isVisible();
    }

    Display* display = nullptr;
    TWCorvaleAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<EditorParts> parts;
};

TEST_F(EditorWindow, EnteringAKnobShowsItsValueInFrontAndLeavingHidesIt)
{
    processor.apvts.getParameter("lowClean")->setValueNotifyingHost(0.125f);
    runMessageLoopUntil([&] { return parts->knob[0]->getValue() == 12.5; });

    moveToCentreOf(*parts->knob[0]);
    ASSERT_TRUE(becomesVisible(0));
    EXPECT_EQ(parts->label[0]->getText(), "12.50 %");
    EXPECT_EQ(editor->getIndexOfChildComponent(parts->label[0]), 11);
    EXPECT_FALSE(parts->label[1]->isVisible());

    moveTo({450, 330});
    EXPECT_TRUE(becomesHidden(0));
}

TEST_F(EditorWindow, DragOutsideKeepsTheLabelUntilReleaseThenHidesIt)
{
    auto& knob = *parts->knob[1];
    moveToCentreOf(knob);
    ASSERT_TRUE(becomesVisible(1));
    button(true);
    runMessageLoopUntil([&] { return knob.isMouseButtonDown(); });

    // Drag upwards out of the knob, in steps as a hand would.
    const auto centre = knob.getBounds().getCentre();
    for (int dy = 10; dy <= 80; dy += 10)
    {
        moveTo(centre.translated(0, -dy));
        runMessageLoopFor(15);
    }
    EXPECT_TRUE(staysVisible(1));
    EXPECT_GT(knob.getValue(), 0.0);
    EXPECT_EQ(parts->label[1]->getText(), Editor::formatValue(static_cast<float>(knob.getValue())) + " %");

    button(false);
    EXPECT_TRUE(becomesHidden(1));
}

TEST_F(EditorWindow, ReleaseInsideKeepsTheLabelUntilThePointerLeaves)
{
    auto& knob = *parts->knob[2];
    moveToCentreOf(knob);
    ASSERT_TRUE(becomesVisible(2));
    button(true);
    moveTo(knob.getBounds().getCentre().translated(0, -5));
    runMessageLoopFor(30);
    button(false);
    EXPECT_TRUE(staysVisible(2));

    moveTo({450, 330});
    EXPECT_TRUE(becomesHidden(2));
}

TEST_F(EditorWindow, PointingAtTheLabelsPlaceShowsItUntilThePointerLeavesTheLabel)
{
    moveToCentreOf(*parts->area[3]);
    ASSERT_TRUE(becomesVisible(3));
    EXPECT_EQ(parts->label[3]->getText(), "100.00 %");
    // The label now lies over its area; the area's exit leaves it shown.
    EXPECT_TRUE(staysVisible(3));
    moveTo(parts->area[3]->getBounds().getCentre().translated(20, 0));
    EXPECT_TRUE(staysVisible(3));

    moveTo({450, 330});
    EXPECT_TRUE(becomesHidden(3));
}

// An open text editor makes the label modal: the other controls then get no
// pointer events at all, so leaving the knob does not hide the label either.
// A click elsewhere commits the edit and closes it.
TEST_F(EditorWindow, AnOpenEditorKeepsTheLabelShownUntilAClickElsewhere)
{
    auto& label = *parts->label[0];
    moveToCentreOf(*parts->area[0]);
    ASSERT_TRUE(becomesVisible(0));
    button(true);
    button(false);
    ASSERT_TRUE(runMessageLoopUntil([&] { return label.isBeingEdited(); }));

    moveToCentreOf(*parts->knob[0]);
    runMessageLoopFor(settleMilliseconds);
    moveTo({450, 330});
    EXPECT_TRUE(staysVisible(0));
    EXPECT_TRUE(label.isBeingEdited());

    button(true);
    button(false);
    EXPECT_TRUE(runMessageLoopUntil([&] { return !label.isBeingEdited(); }));
    EXPECT_TRUE(becomesHidden(0));
    EXPECT_DOUBLE_EQ(parts->knob[0]->getValue(), 0.0);
}

// A call of the framework that waits for the server (a repaint does) has
// Xlib read every event that came before the answer into its own queue,
// where the framework's socket no longer shows them. With nothing after them
// to wake the socket, they are handled all the same.
TEST_F(EditorWindow, EventsThatXlibHasAlreadyReadAreHandled)
{
    moveToCentreOf(*parts->knob[1]);
    XSync(display, False); // the server has moved the pointer
    readFrameworkEventsAhead();
    EXPECT_TRUE(becomesVisible(1));
}

// Records what the host would see of the parameters: gestures and values.
struct HostView : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        events.push_back("value " + juce::String(index) + " " + juce::String(value, 4));
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back("begin " + juce::String(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back("end " + juce::String(index));
    }
    std::vector<juce::String> events;
};

struct TypedCase
{
    const char* name;
    const char* typed; // nullptr: Escape after typing "25"
    double knobAfter;
    bool gesture;
};

class TypedValues : public EditorWindow, public testing::WithParamInterface<TypedCase>
{
};

// The label is opened with a real click; the text is put into its editor
// and Return or Escape pressed on it while it has the keyboard focus.
TEST_P(TypedValues, CommittedTextSetsKnobAndParameterAsOneGesture)
{
    const auto& param = GetParam();
    parts->knob[0]->setValue(50.0, juce::sendNotificationSync);
    auto& label = *parts->label[0];
    moveToCentreOf(*parts->area[0]);
    ASSERT_TRUE(becomesVisible(0));
    ASSERT_EQ(label.getText(), "50.00 %");
    button(true);
    button(false);
    ASSERT_TRUE(runMessageLoopUntil([&] { return label.isBeingEdited(); }));
    auto* textEditor = label.getCurrentTextEditor();
    ASSERT_TRUE(runMessageLoopUntil([&] { return textEditor->hasKeyboardFocus(false); }));

    HostView host;
    processor.addListener(&host);
    textEditor->setText(param.typed != nullptr ? param.typed : "25");
    runMessageLoopFor(20); // the text editor's change message; with the focus held it commits nothing
    ASSERT_TRUE(label.isBeingEdited());
    textEditor->keyPressed(
        juce::KeyPress(param.typed != nullptr ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !label.isBeingEdited(); }));
    processor.removeListener(&host);

    EXPECT_DOUBLE_EQ(parts->knob[0]->getValue(), param.knobAfter);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("lowClean")->load(),
                    static_cast<float>(param.knobAfter));
    if (param.gesture)
    {
        const std::vector<juce::String> expected = {
            "begin 0", "value 0 " + juce::String(param.knobAfter / 100.0, 4), "end 0"};
        EXPECT_EQ(host.events, expected);
    }
    else
    {
        EXPECT_TRUE(host.events.empty());
    }

    // Whatever was typed, the label shown again reads the knob's value.
    moveTo({450, 330});
    ASSERT_TRUE(becomesHidden(0));
    moveToCentreOf(*parts->area[0]);
    ASSERT_TRUE(becomesVisible(0));
    EXPECT_EQ(label.getText(), Editor::formatValue(static_cast<float>(param.knobAfter)) + " %");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedValues,
    testing::Values(TypedCase{"WithUnit", "25 %", 25.0, true}, TypedCase{"Plain", "25", 25.0, true},
                    TypedCase{"SpacesAround", " 25 ", 25.0, true},
                    TypedCase{"PercentWithoutSpace", "25%", 25.0, true},
                    TypedCase{"AboveRange", "150", 100.0, true}, TypedCase{"BelowRange", "-3", 0.0, true},
                    TypedCase{"NoNumber", "abc", 0.0, true}, TypedCase{"NotANumber", "nan", 50.0, false},
                    TypedCase{"Infinite", "1e999", 50.0, false},
                    TypedCase{"Unchanged", "50.00 %", 50.0, false},
                    TypedCase{"Escape", nullptr, 50.0, false}),
    [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

TEST_F(EditorWindow, DeletingTheEditorWhileAKnobIsHeldAndItsLabelShown)
{
    HostView host;
    processor.addListener(&host);
    auto& knob = *parts->knob[3];
    moveToCentreOf(knob);
    ASSERT_TRUE(becomesVisible(3));
    button(true);
    moveTo(knob.getBounds().getCentre().translated(0, 10));
    ASSERT_TRUE(runMessageLoopUntil([&] { return knob.getValue() < 100.0; }));

    editor.reset();
    button(false);
    XTestFakeMotionEvent(display, -1, 0, 0, CurrentTime);
    XFlush(display);
    runMessageLoopFor(settleMilliseconds);
    processor.removeListener(&host);

    // The drag's change gesture is closed for the host.
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events.front(), "begin 3");
    EXPECT_EQ(host.events.back(), "end 3");
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "end 3"), 1);

    // The button went up with no window of the framework under it, so the
    // framework still believes it held; later tests need it released.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();

    // The processor and its parameters are untouched by the editor's end.
    auto* parameter = processor.apvts.getParameter("mix");
    parameter->setValueNotifyingHost(0.5f);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("mix")->load(), 50.0f);
}
} // namespace
