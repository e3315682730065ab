#pragma once

#include "editor/KnobLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TWCorvaleAudioProcessor;

// The plug-in's window: a fixed 700 x 400 face painted with the embedded
// skin, four rotary knobs bound to the parameters, and above each knob a
// value label that appears while the knob or the label's place is hovered
// and accepts a typed value. Message thread only.
class TWCorvaleAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Slider::Listener
{
public:
    class HoverableLabel;

    // A knob that shows its value label while hovered or held.
    class HoverableSlider : public juce::Slider
    {
    public:
        HoverableSlider(TWCorvaleAudioProcessorEditor* owner, HoverableLabel* valueLabel);

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;

    private:
        TWCorvaleAudioProcessorEditor* owner;
        HoverableLabel* valueLabel;
    };

    // A knob's value label; a committed edit sets the knob.
    class HoverableLabel : public juce::Label
    {
    public:
        HoverableLabel(TWCorvaleAudioProcessorEditor* owner, HoverableSlider* slider);

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;

    protected:
        void textWasEdited() override;
        void editorShown(juce::TextEditor* editor) override;
        void editorAboutToBeHidden(juce::TextEditor* editor) override;

    private:
        TWCorvaleAudioProcessorEditor* owner;
        HoverableSlider* slider;
    };

    // A transparent area over a hidden label's place that shows the label
    // when the pointer enters it.
    class LabelHoverArea : public juce::Component
    {
    public:
        LabelHoverArea(TWCorvaleAudioProcessorEditor* owner, HoverableLabel* label);

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;

    private:
        TWCorvaleAudioProcessorEditor* owner;
        HoverableLabel* label;
    };

    static constexpr int windowWidth = 700;
    static constexpr int windowHeight = 400;

    TWCorvaleAudioProcessorEditor(TWCorvaleAudioProcessor& processor,
                                  juce::AudioProcessorValueTreeState& state);
    ~TWCorvaleAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged(juce::Slider* slider) override;

    // Re-texts every label that is visible or whose knob is hovered or held.
    void updateValueLabels();

    // A knob value as text without its unit: two decimals, and "0.00" for
    // anything that would round to zero (no negative zero).
    static juce::String formatValue(float value);

private:
    void setupControls();
    void refreshValueLabels(const HoverableLabel* alsoRefresh);
    void showValueLabel(HoverableLabel* label);
    void hideValueLabel(HoverableLabel* label);

    HoverableSlider lowCleanSlider{this, &lowCleanLabel};
    HoverableSlider midCleanSlider{this, &midCleanLabel};
    HoverableSlider highCleanSlider{this, &highCleanLabel};
    HoverableSlider mixSlider{this, &mixLabel};

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lowCleanAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> midCleanAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> highCleanAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;

    HoverableLabel lowCleanLabel{this, &lowCleanSlider};
    HoverableLabel midCleanLabel{this, &midCleanSlider};
    HoverableLabel highCleanLabel{this, &highCleanSlider};
    HoverableLabel mixLabel{this, &mixSlider};

    LabelHoverArea lowCleanHoverArea{this, &lowCleanLabel};
    LabelHoverArea midCleanHoverArea{this, &midCleanLabel};
    LabelHoverArea highCleanHoverArea{this, &highCleanLabel};
    LabelHoverArea mixHoverArea{this, &mixLabel};

    YellowKnobLookAndFeel yellowKnobLookAndFeel;
    BlackKnobLookAndFeel blackKnobLookAndFeel;

    juce::AudioProcessorValueTreeState& valueTreeState;

    // The four slots in index order: knob, attachment, label, hover area.
    HoverableSlider* const sliders[4] = {&lowCleanSlider, &midCleanSlider, &highCleanSlider, &mixSlider};
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>* const attachments[4] = {
        &lowCleanAttachment, &midCleanAttachment, &highCleanAttachment, &mixAttachment};
    HoverableLabel* const labels[4] = {&lowCleanLabel, &midCleanLabel, &highCleanLabel, &mixLabel};
    LabelHoverArea* const hoverAreas[4] = {&lowCleanHoverArea, &midCleanHoverArea, &highCleanHoverArea,
                                           &mixHoverArea};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TWCorvaleAudioProcessorEditor)
};
