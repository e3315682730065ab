// corvale_demo <output directory>: runs each demo step in turn.

#include "DemoSteps.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework; // the parameter tree runs a timer
    const auto outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (const auto created = outputDirectory.createDirectory(); created.failed())
    {
        std::fprintf(stderr, "cannot create %s: %s\n", outputDirectory.getFullPathName().toRawUTF8(),
                     created.getErrorMessage().toRawUTF8());
        return 1;
    }

    const DemoStep steps[] = {renderAudioDemo, renderEditorDemo};
    for (const auto step : steps)
        if (!step(outputDirectory))
            return 1;
    return 0;
}
