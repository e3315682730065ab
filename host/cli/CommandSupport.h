#pragma once
// What the command-line host's commands share: the loaded and registered
// plug-in, one-line errors, and parameters set from text by id or name.

#include "Host.h"
#include "HostSession.h"
#include "PluginInstance.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace corvale::host
{

// A command line the command cannot use; answered with exit status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Exit statuses of the commands.
constexpr int kExitFailure = 1; // bad input or a plug-in that refuses
constexpr int kExitUsage = 2;   // a command line the command cannot use

// An option a command takes, by its long name, and how --help shows it.
struct CommandOption
{
    const char* name;      // without its dashes: "block"
    const char* valueName; // the value it takes ("N"), or nullptr when it takes none
    // Its lines in --help after "--NAME VALUE", each ending in '\n', the
    // lines after the first indented to column 20.
    const char* help;
};

// --set NAME=TEXT, which render and screenshot share.
extern const CommandOption kSetOption;

// The path that names standard input as an input ("-", as sox and ffmpeg
// take it). No output is written there: see refuseStandardOutput.
constexpr std::string_view kStandardStream = "-";

// Throws UsageError when the path of an output (`role`: "the output",
// "--save", ...) is kStandardStream: the commands write whole files, each
// moved into place when done (see ReplacementFile), not a stream.
void refuseStandardOutput(const std::string& role, const std::string& path);

// A command's arguments read: its options in their order, each by its name
// ("block") with its value ("" for one that takes none), and its positional
// words in theirs.
struct ParsedCommandLine
{
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> positional;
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

// The path to load the command's plug-in library by: dlopen searches the
// library path for a bare file name, so a file that is there is loaded by
// its full path. Names the library, as given, in the line that an exit()
// before the command's end gets (see InterruptCleanup::CommandRunning).
// Throws std::runtime_error when there is no such file, or it is no regular
// file (saying what it is).
std::string loadablePath(const std::string& path);

// A plug-in library loaded, started and registered, as one host session;
// destruction completes the session's order and unloads it.
class LoadedPlugin
{
public:
    // Throws std::runtime_error with a one-line reason.
    explicit LoadedPlugin(const std::string& path);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    HostSession& session() noexcept { return mSession; }
    const DescriptionRecord& description() const;
    // An initialised instance for `channels` channels at the sample rate;
    // throws std::runtime_error when the plug-in has none or refuses it.
    std::unique_ptr<PluginInstance> makeInstance(int32_t channels, double sampleRate);

private:
    Host mHost;
    HostSession mSession;
};

// A decimal number at the start of the text (spaces around it aside) and
// the rest of the text without its spaces ("12.5 %" is 12.5 and "%"). The
// number may have a sign, a point and an exponent; "inf", "nan",
// hexadecimal and numbers beyond the double range are none.
std::optional<std::pair<double, std::string>> numberAndRest(const std::string& text);

// A parameter's id or name and a text for it, from "--set NAME=TEXT".
using Setting = std::pair<std::string, std::string>;

// "--set NAME=TEXT" split at the first '='; throws UsageError when it is not that.
Setting splitSetting(const std::string& setting);

// The index of the entry, among (id, name) pairs, that `typed` names: its id
// or name exactly, else its id or name ignoring case, spaces and underscores
// when that fits one entry only. Throws std::runtime_error naming the `kind`
// of entry ("parameter") when none fits (listing the valid ones) or several do.
size_t findByIdOrName(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& typed, const std::string& kind);

// A parameter and a normalised value for it.
struct ParameterValue
{
    std::string id;
    std::string name;
    double normalized = 0.0;
};

// The parameter that `idOrName` names (see findByIdOrName) and the value that
// `text` sets it to, as the plug-in reads the text, when the text says just
// that: a number within the parameter's range, with or without its unit
// ("70", " 70", "70 %", "70%", "1e1"), or, for a parameter the plug-in shows
// in words (a switch's "Off" and "On"), one of its words in any case or the
// word's step number ("0", "1"). Anything else is refused, though the
// plug-in's own conversion would read it as something: a number out of
// range (which it clamps), trailing characters (which it ignores), a text
// without a number (which it reads as 0). Throws std::runtime_error naming
// the parameter's range and unit, or its words.
ParameterValue parameterValueFromText(EffectInstance& effect, const std::string& idOrName,
                                      const std::string& text);

// Applies each setting in order: reads it with parameterValueFromText and
// sets the value through `set`, which answers the plug-in's result. Throws
// std::runtime_error for a setting that cannot be read or is refused.
void applySettings(EffectInstance& effect, const std::vector<Setting>& settings,
                   const std::function<AAX_Result(const std::string& id, double normalized)>& set);

// Calls `run` and turns whatever it throws into one line on standard error
// ("corvale-host COMMAND: ...") and an exit status: kExitUsage for a
// UsageError, kExitFailure for anything else (a std::exception, a result
// code, the interface library's exceptions, an object of any other type).
// What was thrown has unwound, so its temporary files are removed. An
// exit() before `run` has returned or thrown is a failure too, with its
// own line (see InterruptCleanup::CommandRunning).
int runReportingErrors(const char* command, int (*run)(const std::vector<std::string>&),
                       const std::vector<std::string>& args);

} // namespace corvale::host
