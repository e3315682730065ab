#pragma once

#include <string>
#include <vector>

namespace corvale::host
{

// `render PLUGIN IN.wav OUT.wav [--set NAME=TEXT]... [--bypass] [--block N]
// [--load FILE] [--save FILE]`, given the arguments after the command's name:
// renders a mono or stereo WAV file (16- or 24-bit PCM or 32-bit float) through
// one instance of the plug-in and writes OUT.wav in the input's format.
// --load restores a state file's chunks before --set and --bypass apply;
// --save writes the instance's chunks after rendering. Output files are
// written to temporary files and moved into place only when everything
// succeeded. Prints a one-line error and answers non-zero on bad input.
int runRenderCommand(const std::vector<std::string>& args);

// The command's usage line.
extern const char* const kRenderUsage;

} // namespace corvale::host
