/*
 * Pumps the framework's events on the test thread and finds the editor's children by position;
 * main brings up the framework's GUI support before any test.
 */
#include "GuiTestSupport.h"

#include "plugin/FrameworkEvents.h"

#include <gtest/gtest.h>

bool runMessageLoopUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds);
    while (!condition())
    {
        // On timeout the condition is asked once more, so a change made by the last dispatch still
        // counts.
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        // Sleeps only when the dispatch call returns false, so waiting does not spin at full
        // speed.
        if (!corvale::dispatchFrameworkEvents())
            juce::Thread::sleep(1);
    }
    return true;
}

void runMessageLoopFor(int milliseconds)
{
    runMessageLoopUntil([] { return false; }, milliseconds);
}

EditorParts::EditorParts(Editor& editor)
{
    for (int i = 0; i < 4; ++i)
    {
        knob[i] = dynamic_cast<Editor::HoverableSlider*>(editor.getChildComponent(3 * i));
        label[i] = dynamic_cast<Editor::HoverableLabel*>(editor.getChildComponent(3 * i + 1));
        area[i] = dynamic_cast<Editor::LabelHoverArea*>(editor.getChildComponent(3 * i + 2));
    }
}

// Every test runs on the message thread with the framework's GUI support up.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
