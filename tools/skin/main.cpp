// corvale_skin: draws the editor's skin artwork.
//
//   corvale_skin skin <resources folder>
//       reads the DM Sans fonts from the folder and writes "Corvale Skin.png"
//       (1400 x 800, twice the window's size) into it.
//   corvale_skin mockup <resources folder>
//       renders the finished editor, with the skin built into this program,
//       at twice its size into "Corvale Mockup.png". Build and run it again
//       after a new skin, so that the mockup shows that skin.
#include "SkinArt.h"

#include "processor/TWCorvaleAudioProcessor.h"
#include "tools/render/EditorRender.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
juce::Typeface::Ptr loadTypeface(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

int usage()
{
    std::cerr << "usage: corvale_skin skin|mockup <resources folder>\n";
    return 2;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return usage();

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::String command(argv[1]);
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);

    if (command == "skin")
    {
        const SkinFonts fonts{loadTypeface(folder.getChildFile("DMSans-Regular.ttf")),
                              loadTypeface(folder.getChildFile("DMSans-Bold.ttf"))};
        if (fonts.regular == nullptr || fonts.bold == nullptr)
        {
            std::cerr << "corvale_skin: cannot read the DM Sans fonts in " << folder.getFullPathName()
                      << "\n";
            return 1;
        }
        const auto target = folder.getChildFile("Corvale Skin.png");
        if (!writePng(paintSkin(fonts, 2), target))
        {
            std::cerr << "corvale_skin: cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "mockup")
    {
        TWCorvaleAudioProcessor processor;
        const auto image =
            renderEditor(processor, 2.0f,
                         {{"lowClean", 45.0f}, {"midClean", 62.5f}, {"highClean", 20.0f}, {"mix", 80.0f}}, 1);
        const auto target = folder.getChildFile("Corvale Mockup.png");
        if (!writePng(image, target))
        {
            std::cerr << "corvale_skin: cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
        return 0;
    }
    return usage();
}
