#pragma once

#include <string>
#include <vector>

namespace corvale::host
{

// `screenshot PLUGIN OUT.png [--set NAME=TEXT]... [--hover NAME]`, given the
// arguments after the command's name: opens the plug-in's real window
// (starting a virtual display when there is none), sets each parameter by id
// or name from its text, rests the pointer on a knob when asked, and writes
// the painted window as a PNG of exactly the view size. Prints a one-line
// error and answers non-zero on bad input or failure; prints the file written
// and answers 0 otherwise.
int runScreenshotCommand(const std::vector<std::string>& args);

} // namespace corvale::host
