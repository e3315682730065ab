// Writes the editor rendered directly, without a host, as a PNG:
//   corvale_editor_reference OUT.png [ID=VALUE]... [--hover KNOB]
// VALUE is the parameter's plain value (0 to 100); KNOB is 0 to 3. Used to
// check the host's screenshots of the plug-in's real window.
#include "tools/render/EditorRender.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s OUT.png [ID=VALUE]... [--hover KNOB]\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI gui;
    TWCorvaleAudioProcessor processor;
    int hovered = -1;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--hover") == 0 && i + 1 < argc)
        {
            hovered = std::atoi(argv[++i]);
            continue;
        }
        const juce::String setting(argv[i]);
        auto* parameter = processor.apvts.getParameter(setting.upToFirstOccurrenceOf("=", false, false));
        if (parameter == nullptr)
        {
            std::fprintf(stderr, "no parameter in %s\n", argv[i]);
            return 2;
        }
        parameter->setValueNotifyingHost(
            parameter->convertTo0to1(setting.fromFirstOccurrenceOf("=", false, false).getFloatValue()));
    }
    return writePng(renderEditor(processor, 1.0f, {}, hovered),
                    juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]))
               ? 0
               : 1;
}
