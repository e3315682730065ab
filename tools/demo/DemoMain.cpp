// corvale_demo: the steps of `make demo` around corvale-host.
//   corvale_demo signal DIR    writes the test signal to DIR/input.wav
//   corvale_demo settings      prints the settings to render the signal at
//   corvale_demo measure DIR   prints the attenuation table of the rendered files

#include "DemoSteps.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "settings") == 0)
    {
        printSettings();
        return 0;
    }
    if (argc != 3 || (std::strcmp(argv[1], "signal") != 0 && std::strcmp(argv[1], "measure") != 0))
    {
        std::fprintf(stderr, "usage: %s signal DIR | settings | measure DIR\n", argv[0]);
        return 2;
    }

    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    if (std::strcmp(argv[1], "measure") == 0)
        return measureRenderedFiles(directory) ? 0 : 1;
    if (const auto created = directory.createDirectory(); created.failed())
    {
        std::fprintf(stderr, "cannot create %s: %s\n", directory.getFullPathName().toRawUTF8(),
                     created.getErrorMessage().toRawUTF8());
        return 1;
    }
    return writeTestSignal(directory) ? 0 : 1;
}
