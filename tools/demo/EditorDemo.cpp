/*
 * Renders the editor at scale 1 with Low Clean 70, Mid Clean 45, High Clean 25 and Mix 85 and
 * saves it as editor.png in the directory. It prints the path, or an error on failure. The
 * framework's GUI support must already be running, as renderEditor needs it.
 */
#include "DemoSteps.h"

#include "processor/TWCorvaleAudioProcessor.h"
#include "tools/render/EditorRender.h"

#include <cstdio>

bool renderEditorDemo(const juce::File& outputDirectory)
{
    TWCorvaleAudioProcessor processor;
    const auto image = renderEditor(
        processor, 1.0f, {{"lowClean", 70.0f}, {"midClean", 45.0f}, {"highClean", 25.0f}, {"mix", 85.0f}});
    const auto file = outputDirectory.getChildFile("editor.png");
    if (!writePng(image, file))
    {
        std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    std::printf("%s: the editor at 700 x 400 with Low Clean 70, Mid Clean 45, High Clean 25, Mix 85\n",
                file.getFullPathName().toRawUTF8());
    return true;
}
