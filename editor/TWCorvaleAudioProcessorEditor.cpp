#include "editor/TWCorvaleAudioProcessorEditor.h"

#include "editor/PointerEvent.h"

#include "processor/Parameters.h"
#include "processor/TWCorvaleAudioProcessor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
struct SlotLayout
{
    const juce::String* parameterID;
    const char* initialText;
    juce::Rectangle<int> knobBounds;
    juce::Rectangle<int> labelBounds;
};

// Where each control sits; the skin's artwork is drawn to match. Each label
// ends 4 pixels above its knob and is centred on it.
const SlotLayout slotLayouts[4] = {
    {&lowCleanParamID, "Low Clean", {52, 254, 62, 62}, {20, 230, 125, 20}},
    {&midCleanParamID, "Mid Clean", {173, 196, 62, 62}, {142, 172, 125, 20}},
    {&highCleanParamID, "High Clean", {294, 138, 62, 62}, {263, 114, 125, 20}},
    {&mixParamID, "Mix", {592, 30, 45, 45}, {570, 6, 91, 20}},
};

const juce::String valueSuffix(" %");

// The knob's range, as the framework's attachment sets it from the
// parameter's, except that a value that is not a finite number snaps to 0, as
// the processor reads it. A host may hand the parameter such a value, and the
// attachment passes it on to the knob; left in, it never equals itself, so
// the knob would post it to itself again and again and keep the message
// thread busy for good.
juce::NormalisableRange<double> knobRange(const juce::RangedAudioParameter& parameter)
{
    const auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> knob{
        static_cast<double>(range.start), static_cast<double>(range.end),
        [range](double, double, double normalised)
        { return static_cast<double>(range.convertFrom0to1(static_cast<float>(normalised))); },
        [range](double, double, double value)
        { return static_cast<double>(range.convertTo0to1(static_cast<float>(value))); },
        [range](double, double, double value)
        {
            return static_cast<double>(
                range.snapToLegalValue(std::isfinite(value) ? static_cast<float>(value) : 0.0f));
        }};
    knob.interval = static_cast<double>(range.interval);
    knob.skew = static_cast<double>(range.skew);
    knob.symmetricSkew = range.symmetricSkew;
    return knob;
}
} // namespace

TWCorvaleAudioProcessorEditor::TWCorvaleAudioProcessorEditor(TWCorvaleAudioProcessor& processor,
                                                             juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor(processor), valueTreeState(state)
{
    setupControls();
    setSize(windowWidth, windowHeight);
}

TWCorvaleAudioProcessorEditor::~TWCorvaleAudioProcessorEditor()
{
    // A knob still held (the host closed the window mid-drag) ends its drag
    // now, while its attachment still exists, so that the host's change
    // gesture is closed instead of being left open for good.
    for (auto* slider : sliders)
        if (slider->isMouseButtonDown(false))
            slider->juce::Slider::mouseUp(pointerEventAtCentreOf(*slider));

    for (auto* slider : sliders)
        slider->removeListener(this);
    for (auto* slider : sliders)
        slider->setLookAndFeel(nullptr);
}

void TWCorvaleAudioProcessorEditor::setupControls()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& slider = *sliders[i];
        slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, slider.getTextBoxWidth(),
                               slider.getTextBoxHeight());
        slider.setTextValueSuffix(valueSuffix);
        slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00FFFFFFu));
        if (i < 3)
            slider.setLookAndFeel(&yellowKnobLookAndFeel);
        else
            slider.setLookAndFeel(&blackKnobLookAndFeel);
        addAndMakeVisible(slider);

        *attachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            valueTreeState, *slotLayouts[i].parameterID, slider);
        slider.setNormalisableRange(knobRange(*valueTreeState.getParameter(*slotLayouts[i].parameterID)));

        auto& label = *labels[i];
        label.setText(slotLayouts[i].initialText, juce::dontSendNotification);
        label.setJustificationType(juce::Justification::centred);
        label.setEditable(true, true, false);
        label.setColour(juce::Label::backgroundColourId, juce::Colour(0xB2000000u));
        label.setColour(juce::Label::textColourId, juce::Colour(0xFFFFFFFFu));
        addChildComponent(label);

        addAndMakeVisible(*hoverAreas[i]);
    }

    for (auto* slider : sliders)
        slider->addListener(this);
    updateValueLabels();
}

void TWCorvaleAudioProcessorEditor::paint(juce::Graphics& g)
{
    const auto skin =
        juce::ImageCache::getFromMemory(BinaryData::Corvale_Skin_png, BinaryData::Corvale_Skin_pngSize);
    if (skin.isValid())
        g.drawImage(skin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void TWCorvaleAudioProcessorEditor::resized()
{
    for (int i = 0; i < 4; ++i)
    {
        sliders[i]->setBounds(slotLayouts[i].knobBounds);
        labels[i]->setBounds(slotLayouts[i].labelBounds);
        hoverAreas[i]->setBounds(slotLayouts[i].labelBounds);
    }
}

void TWCorvaleAudioProcessorEditor::sliderValueChanged(juce::Slider*)
{
    updateValueLabels();
}

void TWCorvaleAudioProcessorEditor::updateValueLabels()
{
    refreshValueLabels(nullptr);
}

void TWCorvaleAudioProcessorEditor::refreshValueLabels(const HoverableLabel* alsoRefresh)
{
    for (int i = 0; i < 4; ++i)
    {
        auto& slider = *sliders[i];
        auto& label = *labels[i];
        if (&label == alsoRefresh || label.isVisible() || slider.isMouseOver(false) ||
            slider.isMouseButtonDown(false))
            label.setText(formatValue(static_cast<float>(slider.getValue())) + valueSuffix,
                          juce::dontSendNotification);
    }
}

juce::String TWCorvaleAudioProcessorEditor::formatValue(float value)
{
    const float hundredfold = value * 100.0f;
    if (hundredfold > -0.5f && hundredfold < 0.5f)
        return "0.00";
    // Small negative values just outside the window above still round to
    // zero at two decimals; they read "0.00" too, never "-0.00".
    const juce::String text(static_cast<double>(value), 2);
    return text == "-0.00" ? juce::String("0.00") : text;
}

void TWCorvaleAudioProcessorEditor::showValueLabel(HoverableLabel* label)
{
    if (label == nullptr || label->isVisible())
        return;
    refreshValueLabels(label);
    label->setVisible(true);
    label->toFront(false);
}

void TWCorvaleAudioProcessorEditor::hideValueLabel(HoverableLabel* label)
{
    if (label != nullptr && label->isVisible())
        label->setVisible(false);
}

//==============================================================================
TWCorvaleAudioProcessorEditor::HoverableSlider::HoverableSlider(TWCorvaleAudioProcessorEditor* ownerEditor,
                                                                HoverableLabel* label)
    : owner(ownerEditor), valueLabel(label)
{
}

void TWCorvaleAudioProcessorEditor::HoverableSlider::mouseEnter(const juce::MouseEvent&)
{
    if (owner != nullptr && valueLabel != nullptr)
        owner->showValueLabel(valueLabel);
}

void TWCorvaleAudioProcessorEditor::HoverableSlider::mouseExit(const juce::MouseEvent&)
{
    if (owner != nullptr && valueLabel != nullptr && !isMouseButtonDown(false))
        owner->hideValueLabel(valueLabel);
}

void TWCorvaleAudioProcessorEditor::HoverableSlider::mouseDown(const juce::MouseEvent& event)
{
    juce::Slider::mouseDown(event);
    if (owner != nullptr && valueLabel != nullptr)
        owner->showValueLabel(valueLabel);
}

void TWCorvaleAudioProcessorEditor::HoverableSlider::mouseUp(const juce::MouseEvent& event)
{
    juce::Slider::mouseUp(event);
    if (owner != nullptr && valueLabel != nullptr && !isMouseOver(false))
        owner->hideValueLabel(valueLabel);
}

//==============================================================================
TWCorvaleAudioProcessorEditor::HoverableLabel::HoverableLabel(TWCorvaleAudioProcessorEditor* ownerEditor,
                                                              HoverableSlider* knob)
    : juce::Label({}, {}), owner(ownerEditor), slider(knob)
{
}

void TWCorvaleAudioProcessorEditor::HoverableLabel::mouseEnter(const juce::MouseEvent&)
{
    if (owner != nullptr)
        owner->showValueLabel(this);
}

void TWCorvaleAudioProcessorEditor::HoverableLabel::mouseExit(const juce::MouseEvent&)
{
    if (owner != nullptr && !isBeingEdited())
        owner->hideValueLabel(this);
}

void TWCorvaleAudioProcessorEditor::HoverableLabel::editorShown(juce::TextEditor* editor)
{
    juce::Label::editorShown(editor);
    if (owner != nullptr)
        owner->showValueLabel(this);
}

void TWCorvaleAudioProcessorEditor::HoverableLabel::editorAboutToBeHidden(juce::TextEditor* editor)
{
    juce::Label::editorAboutToBeHidden(editor);
    if (owner != nullptr && !isMouseOver(false))
        owner->hideValueLabel(this);
}

void TWCorvaleAudioProcessorEditor::HoverableLabel::textWasEdited()
{
    if (slider == nullptr)
        return;

    const auto typed = getText().replace(valueSuffix, "").trim().getDoubleValue();

    // A text such as "nan" or "1e999" reads as a non-finite number; it is
    // ignored rather than handed to the knob and on to the audio.
    if (std::isfinite(typed))
    {
        // One complete change gesture for the host: begin, the new value, end.
        const juce::Slider::ScopedDragNotification gesture(*slider);
        slider->setValue(typed, juce::sendNotificationSync);
    }

    // A commit that leaves the knob where it was changes no value, so put
    // the value text back in place of what was typed.
    if (owner != nullptr)
        owner->updateValueLabels();
}

//==============================================================================
TWCorvaleAudioProcessorEditor::LabelHoverArea::LabelHoverArea(TWCorvaleAudioProcessorEditor* ownerEditor,
                                                              HoverableLabel* valueLabel)
    : owner(ownerEditor), label(valueLabel)
{
}

void TWCorvaleAudioProcessorEditor::LabelHoverArea::mouseEnter(const juce::MouseEvent&)
{
    if (owner != nullptr && label != nullptr)
        owner->showValueLabel(label);
}

void TWCorvaleAudioProcessorEditor::LabelHoverArea::mouseExit(const juce::MouseEvent&)
{
    if (owner != nullptr && label != nullptr && !label->isBeingEdited() && !label->isMouseOver(false))
        owner->hideValueLabel(label);
}
