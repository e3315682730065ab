#pragma once

#include <string>
#include <vector>

namespace corvale::host
{

struct CommandOption;

// `screenshot PLUGIN OUT.png [--set NAME=TEXT]... [--hover NAME]`, given the
// arguments after the command's name: opens the plug-in's real window
// (starting a virtual display when there is none), sets each parameter as
// `render` does, rests the pointer on a knob when asked, and writes the
// painted window as a PNG of exactly the view size, through a temporary
// file moved into place when it is complete. Prints the file written and
// answers 0; on failure prints one line and answers 1, or 2 for a bad
// command line.
int runScreenshotCommand(const std::vector<std::string>& args);

// The command's usage line and options.
extern const char* const kScreenshotUsage;
extern const std::vector<CommandOption> kScreenshotOptions;

} // namespace corvale::host
