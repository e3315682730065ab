// The editor window: structure, value texts, typed values and the skin.
#include "GuiTestSupport.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using Editor = TWCorvaleAudioProcessorEditor;

// Parameter IDs indexed by slot, in the same children's order that EditorParts uses.
const char* const parameterIDs[4] = {"lowClean", "midClean", "highClean", "mix"};

// Takes the value in the parameter's own range and normalises it first, as setValueNotifyingHost
// expects 0 to 1; 12.5 becomes 0.125.
void setParameter(TWCorvaleAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Each test gets a new processor and editor; parts holds raw pointers into the editor's children,
// so it is rebuilt whenever the editor is.
class EditorFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed cast leaves editor null, which the assertion below stops on before EditorParts
        // dereferences it.
        editor.reset(dynamic_cast<Editor*>(processor.createEditor()));
        ASSERT_NE(editor, nullptr);
        parts = std::make_unique<EditorParts>(*editor);
    }

    // Deletes the editor while the processor still lives; parts then points at deleted children
    // and must not be used.
    void TearDown() override { editor.reset(); }

    // A synthetic mouse enter on the slot's hover area, the event that shows its label.
    void show(int slot) { parts->area[slot]->mouseEnter(pointerEventAtCentreOf(*parts->area[slot])); }

    TWCorvaleAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<EditorParts> parts;
};

TEST_F(EditorFixture, FixedSizeTwelveChildrenInZOrderAtTheirBounds)
{
    EXPECT_EQ(editor->getWidth(), 700);
    EXPECT_EQ(editor->getHeight(), 400);
    EXPECT_FALSE(editor->isResizable());
    ASSERT_EQ(editor->getNumChildComponents(), 12);

    // Each hover area takes its label's bounds, so pointing where the hidden label would be still
    // reveals it.
    const juce::Rectangle<int> knobBounds[4] = {
        {52, 254, 62, 62}, {173, 196, 62, 62}, {294, 138, 62, 62}, {592, 30, 45, 45}};
    const juce::Rectangle<int> labelBounds[4] = {
        {20, 230, 125, 20}, {142, 172, 125, 20}, {263, 114, 125, 20}, {570, 6, 91, 20}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(parts->knob[i], nullptr);
        ASSERT_NE(parts->label[i], nullptr);
        ASSERT_NE(parts->area[i], nullptr);
        EXPECT_EQ(parts->knob[i]->getBounds(), knobBounds[i]);
        EXPECT_EQ(parts->label[i]->getBounds(), labelBounds[i]);
        EXPECT_EQ(parts->area[i]->getBounds(), labelBounds[i]);
        EXPECT_TRUE(parts->knob[i]->isVisible());
        EXPECT_TRUE(parts->area[i]->isVisible());
    }

    // A host view of another size changes nothing.
    editor->setSize(900, 500);
    editor->setSize(700, 400);
    EXPECT_EQ(parts->knob[0]->getBounds(), knobBounds[0]);
}

TEST_F(EditorFixture, KnobsAreSetUpAndBoundToTheirParameters)
{
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        auto& knob = *parts->knob[i];
        EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(knob.getTextValueSuffix(), " %");
        // Alpha 0: the outline colour is fully transparent.
        EXPECT_EQ(knob.findColour(juce::Slider::textBoxOutlineColourId).getARGB(), 0x00FFFFFFu);
        EXPECT_EQ(knob.getMinimum(), 0.0);
        EXPECT_EQ(knob.getMaximum(), 100.0);
        EXPECT_NEAR(knob.getInterval(), 0.01, 1e-6);
        // Mix starts at 100 and the three cleans at 0; a double-click returns each knob to that
        // same value.
        EXPECT_EQ(knob.getValue(), i == 3 ? 100.0 : 0.0);
        EXPECT_EQ(knob.getDoubleClickReturnValue(), i == 3 ? 100.0 : 0.0);
        if (i < 3)
            EXPECT_NE(dynamic_cast<YellowKnobLookAndFeel*>(&knob.getLookAndFeel()), nullptr);
        else
            EXPECT_NE(dynamic_cast<BlackKnobLookAndFeel*>(&knob.getLookAndFeel()), nullptr);

        // Turning the knob moves the parameter.
        knob.setValue(42.5, juce::sendNotificationSync);
        // The raw value is in the parameter's 0 to 100 range, not normalised, so it equals the
        // knob's value.
        EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue(parameterIDs[i])->load(), 42.5f);
    }
}

TEST_F(EditorFixture, LabelsStartHiddenWithTheirNamesAndEditable)
{
    const char* const names[4] = {"Low Clean", "Mid Clean", "High Clean", "Mix"};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        auto& label = *parts->label[i];
        EXPECT_FALSE(label.isVisible());
        EXPECT_EQ(label.getText(), names[i]);
        EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE(label.isEditableOnSingleClick());
        EXPECT_TRUE(label.isEditableOnDoubleClick());
        EXPECT_FALSE(label.doesLossOfFocusDiscardChanges());
        // Black at alpha 0xB2, 178 of 255, about 70 % opaque.
        EXPECT_EQ(label.findColour(juce::Label::backgroundColourId).getARGB(), 0xB2000000u);
        EXPECT_EQ(label.findColour(juce::Label::textColourId).getARGB(), 0xFFFFFFFFu);
    }
}

TEST_F(EditorFixture, NewEditorShowsTheParametersCurrentValues)
{
    // The editor is deleted, the parameters moved, and SetUp called again, so the new knobs must
    // take their start values from the parameters.
    editor.reset();
    setParameter(processor, "lowClean", 12.5f);
    setParameter(processor, "mix", 37.25f);
    SetUp();
    EXPECT_DOUBLE_EQ(parts->knob[0]->getValue(), 12.5);
    EXPECT_DOUBLE_EQ(parts->knob[3]->getValue(), 37.25);
    EXPECT_EQ(parts->label[0]->getText(), "Low Clean");
}

TEST(EditorFormatValue, TwoDecimalsAndNoNegativeZero)
{
    // Small negatives that round to zero at two decimals must print as 0.00, never with a minus
    // sign.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.00"},    {0.004f, "0.00"},  {-0.004f, "0.00"},  {0.01f, "0.01"},   {12.5f, "12.50"},
        {37.25f, "37.25"}, {99.99f, "99.99"}, {100.0f, "100.00"}, {-0.005f, "0.00"}, {-0.0049f, "0.00"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Editor::formatValue(value), text) << value;
}

TEST_F(EditorFixture, ShowingALabelShowsItsKnobsCurrentValueInFront)
{
    setParameter(processor, "midClean", 12.5f); // moved while the label is hidden
    show(1);
    EXPECT_TRUE(parts->label[1]->isVisible());
    EXPECT_EQ(parts->label[1]->getText(), "12.50 %");
    // Index 11 is the last of the twelve children, so the shown label is drawn above the knobs and
    // areas.
    EXPECT_EQ(editor->getIndexOfChildComponent(parts->label[1]), 11);

    // Other labels, hidden and not hovered, keep their texts.
    EXPECT_EQ(parts->label[0]->getText(), "Low Clean");

    // Each value change re-texts the visible label; hidden labels stay.
    parts->knob[1]->setValue(100.0, juce::sendNotificationSync);
    EXPECT_EQ(parts->label[1]->getText(), "100.00 %");
    parts->knob[0]->setValue(50.0, juce::sendNotificationSync);
    EXPECT_EQ(parts->label[0]->getText(), "Low Clean");

    // Leaving the hover area hides the label again.
    parts->area[1]->mouseExit(pointerEventAtCentreOf(*parts->area[1]));
    EXPECT_FALSE(parts->label[1]->isVisible());
}

TEST_F(EditorFixture, AValueChangeWhileEditingRefreshesTheLabelAndClosesTheEditor)
{
    show(3);
    auto& label = *parts->label[3];
    label.showEditor();
    ASSERT_TRUE(label.isBeingEdited());
    parts->knob[3]->setValue(12.5, juce::sendNotificationSync);
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_EQ(label.getText(), "12.50 %");
    // Closing the editor did not write its old text, "100.00 %", back into the knob.
    EXPECT_DOUBLE_EQ(parts->knob[3]->getValue(), 12.5);
}

TEST(EditorSkin, EmbeddedSkinIsA1400By800RgbaPng)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(BinaryData::Corvale_Skin_png);
    // The size check keeps the reads below inside the data; in a PNG the 8-byte signature and the
    // IHDR chunk's length and type put width at 16, height at 20, and bit depth, colour type and
    // interlace at 24, 25 and 28.
    ASSERT_GT(BinaryData::Corvale_Skin_pngSize, 33);
    EXPECT_EQ(bytes[25], 6); // colour type: red, green, blue and alpha
    EXPECT_EQ(bytes[24], 8); // bits per channel
    EXPECT_EQ(bytes[28], 0); // not interlaced

    // 1400 by 800 is twice the 700 by 400 editor, which is what the half-scale paint test relies
    // on.
    const auto image = juce::ImageFileFormat::loadFrom(BinaryData::Corvale_Skin_png,
                                                       static_cast<size_t>(BinaryData::Corvale_Skin_pngSize));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 1400);
    EXPECT_EQ(image.getHeight(), 800);
    EXPECT_TRUE(image.hasAlphaChannel());

    // The fonts and the mockup are carried along.
    EXPECT_GT(BinaryData::DMSansRegular_ttfSize, 50000);
    EXPECT_GT(BinaryData::DMSansBold_ttfSize, 50000);
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(BinaryData::Corvale_Mockup_png,
                                              static_cast<size_t>(BinaryData::Corvale_Mockup_pngSize))
                  .getWidth(),
              1400);
}

// The skin is drawn at half scale, so editor pixel (430, 370) matches skin pixel (860, 740),
// within 6 levels per channel; (83, 285) is the centre of knob 0 at (52, 254) with size 62, where
// the yellow disc shows.
TEST_F(EditorFixture, PaintsTheSkinAtHalfScaleUnderTheKnobs)
{
    const auto shot = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    const auto skin = juce::ImageFileFormat::loadFrom(BinaryData::Corvale_Skin_png,
                                                      static_cast<size_t>(BinaryData::Corvale_Skin_pngSize));
    // A point away from every control shows the skin, scaled down.
    const auto expected = skin.getPixelAt(860, 740);
    const auto actual = shot.getPixelAt(430, 370);
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 6);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 6);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 6);
    // The knobs paint over it.
    EXPECT_EQ(shot.getPixelAt(83, 285), juce::Colour(0xFFDCA200u));
}

// The editor is deleted mid-edit; the message loop then runs so that any update queued for it
// would be delivered within the test.
TEST(EditorTeardown, DeletingWithALabelShownAndAnEditorOpenLeavesNothingBehind)
{
    TWCorvaleAudioProcessor processor;
    std::unique_ptr<Editor> editor(dynamic_cast<Editor*>(processor.createEditor()));
    EditorParts parts(*editor);
    parts.area[0]->mouseEnter(pointerEventAtCentreOf(*parts.area[0]));
    parts.label[0]->showEditor();
    ASSERT_TRUE(parts.label[0]->isBeingEdited());
    editor.reset();

    // The parameter lives on; moving it reaches no deleted knob or label.
    auto* parameter = processor.apvts.getParameter("lowClean");
    parameter->setValueNotifyingHost(0.7f);
    runMessageLoopFor(50);
    // Normalised 0.7 on the 0 to 100 range reads back as 70.
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("lowClean")->load(), 70.0f);
}
} // namespace
