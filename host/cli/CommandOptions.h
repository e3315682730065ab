#pragma once
// A command's arguments read, in one way for every command: its options by
// long name and its positional words.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvale::host
{

// An option a command takes, by its long name, and how --help shows it.
struct CommandOption
{
    const char* name;      // without its dashes: "block"
    const char* valueName; // the value it takes ("N"), or nullptr when it takes none
    // Its lines in --help after "--NAME VALUE", each ending in '\n', the
    // lines after the first indented to column 20.
    const char* help;
};

// The path that names standard input as an input ("-", as sox and ffmpeg
// take it). No output is written there: see refuseStandardOutput.
constexpr std::string_view kStandardStream = "-";

// Throws UsageError when the path of an output (`role`: "the output",
// "--save", ...) is empty ("ROLE needs a file name"), or kStandardStream:
// the commands write whole files, each moved into place when done (see
// ReplacementFile), not a stream.
void refuseStandardOutput(const std::string& role, const std::string& path);

// A command's arguments read: its options in their order, each by its name
// ("block") with its value ("" for one that takes none), and its positional
// words in theirs.
struct ParsedCommandLine
{
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> positional;

    // Whether the option of that name (as the command's table names it:
    // "json") was given, once or more.
    bool given(std::string_view name) const;
};

// Reads a command's arguments (those after its name) with getopt_long, in
// one way for every command: an option's value is the next word or follows
// '=' ("--block 64", "--block=64"); a long option may be cut to any beginning
// that names it alone ("--blo 64"); options and positional words may come in
// any order, and "--" ends the options. A word that begins with a single '-'
// (other than -h) is positional, as '-' alone is. --help and -h ask for
// help (see asksForHelp). Throws UsageError for the first fault (an unknown
// or ambiguous option, a value missing, or given to an option that takes
// none), else when there are not `positionals` positional words, saying
// "usage: corvale-host " and `usage`.
ParsedCommandLine parseCommandLine(const std::vector<CommandOption>& options,
                                   const std::vector<std::string>& args, size_t positionals,
                                   const char* usage);

// Whether --help (or -h, or a beginning of --help that names it alone)
// stands among the arguments as an option, as parseCommandLine reads them:
// not as an option's value, nor after "--". Faults elsewhere do not matter.
bool asksForHelp(const std::vector<CommandOption>& options, const std::vector<std::string>& args);

} // namespace corvale::host
