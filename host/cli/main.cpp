// corvale-host: runs an AAX plug-in library's effect from the command line,
// as a host would: describes it, renders WAV files through it, and takes
// screenshots of its window.

#include "DescribeCommand.h"
#include "RenderCommand.h"
#include "ScreenshotCommand.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void printUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: corvale-host COMMAND ...\n"
                 "  %s\n"
                 "      the registered description and the parameters of one instance\n"
                 "  %s\n"
                 "      renders a mono or stereo WAV (16- or 24-bit PCM or 32-bit float) through one\n"
                 "      instance; NAME is a parameter's id or name, TEXT a value as the plug-in reads it\n"
                 "      (\"Low Clean=100\"); --load restores a state file first, --save writes one after\n"
                 "  screenshot PLUGIN OUT.png [--set NAME=TEXT]... [--hover NAME]\n"
                 "      the plug-in's window as a PNG (starts a virtual display when there is none)\n"
                 "describe and render exit with 1 on bad input or what the plug-in refuses, with 2 on a\n"
                 "bad command line\n",
                 corvale::host::kDescribeUsage, corvale::host::kRenderUsage);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        printUsage(stderr);
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "describe")
        return corvale::host::runDescribeCommand(args);
    if (command == "render")
        return corvale::host::runRenderCommand(args);
    if (command == "screenshot")
        return corvale::host::runScreenshotCommand(args);
    if (command == "help" || command == "--help" || command == "-h")
    {
        printUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "corvale-host: unknown command \"%s\"\n", command.c_str());
    printUsage(stderr);
    return 2;
}
