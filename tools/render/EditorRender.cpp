/*
 * Sets parameters, builds an editor for the processor and snapshots it to an image, and writePng
 * saves such images.
 */
#include "tools/render/EditorRender.h"

#include "editor/PointerEvent.h"
#include "processor/TWCorvaleAudioProcessor.h"

#include <memory>

juce::Image renderEditor(TWCorvaleAudioProcessor& processor, float scale,
                         std::initializer_list<std::pair<const char*, float>> values, int hoveredKnob)
{
    // Ids the processor does not know are skipped silently.
    for (const auto& [id, value] : values)
        if (auto* parameter = processor.apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));

    // The editor lives only until the snapshot is taken and is destroyed on return.
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());

    // The knobs are the editor's children 0, 3, 6 and 9.
    if (hoveredKnob >= 0 && hoveredKnob < 4)
        if (auto* knob = editor->getChildComponent(3 * hoveredKnob))
            knob->mouseEnter(pointerEventAtCentreOf(*knob));
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    // Deleted first so the stream does not write after an old image.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
