#pragma once

#include <string>
#include <vector>

namespace corvale::host
{

struct CommandOption;

// `render PLUGIN IN.wav OUT.wav [--set NAME=TEXT]... [--bypass] [--block N]
// [--load FILE] [--save FILE]`, given the arguments after the command's name:
// renders a mono or stereo WAV file of any kind WavReader reads (WavFile.h)
// through one instance of the plug-in and writes OUT.wav in the input's
// sample format and byte order, with its header's kind (but an extensible
// RIFX file comes out with a plain header, see WavWriter), channel map, INFO
// items and other chunks. It says on standard error how many samples were
// clipped on the way out, how many samples the plug-in gave back NaN or
// infinite (written as 0), how many input samples were NaN or infinite or
// beyond the 32-bit float range, how many bytes of a partial frame ended
// the input's audio, and how many bytes after the input's audio were no
// whole chunk and were left out. The written file is checked whole before
// it is moved into place.
// --load restores a state file's chunks before --set and --bypass apply,
// which apply in their order on the command line;
// --save writes the instance's chunks after rendering. Outputs that would
// replace the input, the plug-in library or each other are refused before
// anything is read; they are written through OutputFiles' replacement files,
// moved into place only when everything succeeded. Prints a one-line error
// and answers 1 on bad input or failure, 2 for a bad command line.
int runRenderCommand(const std::vector<std::string>& args);

// The command's usage line and options.
extern const char* const kRenderUsage;
extern const std::vector<CommandOption> kRenderOptions;

} // namespace corvale::host
