// corvale_skin: draws the editor's skin artwork.
//
//   corvale_skin skin <resources folder>
//       reads the DM Sans fonts from the folder and writes "Corvale Skin.png"
//       (1400 x 800, twice the window's size) into it.
#include "SkinArt.h"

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

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

int usage()
{
    std::cerr << "usage: corvale_skin skin <resources folder>\n";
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
    return usage();
}
