// Parameter changes from another thread reach the editor's labels on the
// message thread.
#include "GuiTestSupport.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
using Editor = TWCorvaleAudioProcessorEditor;

TEST(EditorRefresh, AutomationFromAnotherThreadUpdatesAVisibleLabelAndLeavesHiddenOnesAlone)
{
    TWCorvaleAudioProcessor processor;
    std::unique_ptr<Editor> editor(dynamic_cast<Editor*>(processor.createEditor()));
    ASSERT_NE(editor, nullptr);
    EditorParts parts(*editor);
    // Hovering slot 1's area shows its label, which then reads the knob's value.
    parts.area[1]->mouseEnter(pointerEventAtCentreOf(*parts.area[1]));
    ASSERT_TRUE(parts.label[1]->isVisible());
    ASSERT_EQ(parts.label[1]->getText(), "0.00 %");

    // Both parameters are moved off the message thread, each inside a change gesture; normalised
    // 0.125 on the 0 to 100 range is 12.5.
    std::thread automation(
        [&]
        {
            for (const auto* id : {"lowClean", "midClean"})
            {
                auto* parameter = processor.apvts.getParameter(id);
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost(0.125f);
                parameter->endChangeGesture();
            }
        });
    automation.join();

    // The editor's update arrives through the message loop, so each check keeps pumping it until
    // it holds or times out.
    EXPECT_TRUE(runMessageLoopUntil([&] { return parts.label[1]->getText() == "12.50 %"; }));
    EXPECT_TRUE(runMessageLoopUntil([&] { return parts.knob[0]->getValue() == 12.5; }));
    // Knob 0 moved too, but its hidden label keeps its name.
    EXPECT_EQ(parts.label[0]->getText(), "Low Clean");
    EXPECT_FALSE(parts.label[0]->isVisible());
}
} // namespace
