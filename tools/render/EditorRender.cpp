#include "tools/render/EditorRender.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <memory>

juce::Image renderEditor(TWCorvaleAudioProcessor& processor, float scale,
                         std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        if (auto* parameter = processor.apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));

    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
