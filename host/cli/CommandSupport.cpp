/*
 * Gives the commands their shared steps: reading arguments with getopt_long into options and
 * positional words, checking and loading a plug-in library, turning "--set NAME=TEXT" settings
 * into normalized values checked against the plug-in's own texts, and running a command with each
 * thrown error turned into a message and an exit status. A setting goes through splitSetting, then
 * findByIdOrName over parameterNames, then parameterValueFromText, and applySettings hands the
 * result to the caller's set function. getopt_long keeps its state in the globals optind, opterr
 * and optopt, so scanCommandLine resets them for each command line it reads.
 */
#include "CommandSupport.h"

#include "DescriptionHost.h"
#include "HostString.h"
#include "InterruptCleanup.h"

#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "InstanceView.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <getopt.h>
#include <optional>
#include <string_view>

namespace corvale::host
{

namespace
{
// A parameter shown in words has few steps; more are taken for a number.
constexpr int32_t kMaxWordSteps = 64;

// Each byte passes through unsigned char so that bytes above 127 never reach std::tolower as
// negative values.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips whitespace as std::isspace sees it from both ends: "  70 % " gives "70 %", and a text of
// spaces only gives "".
std::string trimmed(std::string_view text)
{
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Lower case, without spaces and underscores: "Low Clean", "low_clean" and
// "LOWCLEAN" are one.
std::string looseName(const std::string& text)
{
    // A text of only spaces and underscores gives "", which findByIdOrName never lets match
    // anything.
    std::string loose;
    for (const unsigned char c : text)
        if (c != '_' && std::isspace(c) == 0)
            loose += static_cast<char>(std::tolower(c));
    return loose;
}

// %g keeps at most six significant digits and drops trailing zeros: 0.5 gives "0.5", 20000 gives
// "20000", 1234567 gives "1.23457e+06".
std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The (id, name) of each of the effect's parameters, in its order.
std::vector<std::pair<std::string, std::string>> parameterNames(EffectInstance& effect)
{
    // count stays 0 if the call fails, giving an empty list; an index whose id cannot be read is
    // skipped, so a position in the list need not be the plug-in's index.
    int32_t count = 0;
    effect->GetNumberOfParameters(&count);
    std::vector<std::pair<std::string, std::string>> names;
    for (int32_t i = 0; i < count; ++i)
    {
        HostString id, name;
        if (effect->GetParameterIDFromIndex(i, &id) != AAX_SUCCESS)
            continue;
        effect->GetParameterName(id.Get(), &name);
        names.emplace_back(id.text(), name.text());
    }
    return names;
}

// A result code with its name when it has one.
std::string resultText(int32_t result)
{
    // A name that is empty or begins with '<' counts as none, and the code is shown in hex
    // instead: -1 gives "-1 (0xFFFFFFFF)".
    const std::string name = AAX::AsStringResult(result);
    if (name.empty() || name.front() == '<')
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(result));
        return std::to_string(result) + " (" + hex + ")";
    }
    return std::to_string(result) + " (" + name + ")";
}

// What a file that is no regular file is, as a message says it.
std::string fileTypeText(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    // fs::status follows symbolic links, so a link is reported as the kind of file it points to.
    switch (type)
    {
    case file_type::directory:
        return "a directory";
    case file_type::character:
        return "a character device";
    case file_type::block:
        return "a block device";
    case file_type::fifo:
        return "a named pipe";
    case file_type::socket:
        return "a socket";
    default:
        return "a file of an unknown kind";
    }
}
} // namespace

// Splits a text into a leading number and the trimmed rest: "+70 %" gives (70, "%"), " -3.5dB "
// gives (-3.5, "dB"), "1e3Hz" gives (1000, "Hz"); "On", "-" and "" give nullopt.
std::optional<std::pair<double, std::string>> numberAndRest(const std::string& text)
{
    const std::string number = trimmed(text);
    const char* begin = number.data();
    const char* const end = begin + number.size();
    if (begin != end && *begin == '+')
        ++begin; // from_chars takes a minus sign only
    // A minus counts as a sign only at the very start: after a '+' begin has moved on, so "+-5"
    // leaves first on the '-' and is refused.
    const char* first = begin != end && *begin == '-' && begin == number.data() ? begin + 1 : begin;
    // A digit or '.' must follow the sign, which keeps out "inf" and "nan" (which from_chars would
    // read) and words such as "On".
    if (first == end || !(std::isdigit(static_cast<unsigned char>(*first)) != 0 || *first == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // A number too large for a double comes back from from_chars as an error, so only finite
    // values get through.
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return std::make_pair(value, trimmed(std::string_view(stop, static_cast<size_t>(end - stop))));
}

// Each line after the first is indented to column 20, as CommandOption's help requires;
// parameterValueFromText and applySettings do what it describes.
const CommandOption kSetOption = {
    "set", "NAME=TEXT",
    "sets a parameter; repeat it for more. NAME is the parameter's id or\n"
    "                    name, case, spaces and underscores aside when that names one\n"
    "                    parameter (describe lists them). TEXT is a number within the\n"
    "                    parameter's range, with or without its unit (\"Low Clean=70\",\n"
    "                    \"mix=70 %\"), or On, Off, 1 or 0 for the master bypass. The\n"
    "                    settings apply in their order: of two for one parameter, the\n"
    "                    later wins\n"};

namespace
{
// What getopt_long answers for a positional word and for --help or -h; the
// options of a command's table answer kFirstOptionCode and up.
constexpr int kPositionalCode = 1;
constexpr int kHelpCode = 'h';
constexpr int kFirstOptionCode = 256;

// fault keeps only the first message; help is set even when a fault was found, which is what lets
// asksForHelp ignore faults.
struct ScannedCommandLine
{
    ParsedCommandLine line;
    bool help = false;
    std::string fault; // the first, or empty
};

// "unknown option --NAME", or that it is ambiguous, for a word getopt_long
// did not take as an option of the table.
std::string unknownOptionText(const std::vector<option>& table, const std::string& word)
{
    // Only the part before '=' is named: "--bl=3" gives "--bl". A word "--=x" gives "--", whose
    // empty prefix would fit every option, so it is answered whole.
    const std::string name = word.substr(0, word.find('='));
    if (name == "--")
        return "unknown option " + word;
    std::string fitting;
    int count = 0;
    // rfind at position 0 tests whether the option's name begins with the typed part: with options
    // "block" and "blend", "--bl" gives "--block or --blend". The help entry is matched too.
    for (const option& known : table)
        if (known.name != nullptr && std::string_view(known.name).rfind(name.substr(2), 0) == 0)
            fitting += (count++ == 0 ? "--" : " or --") + std::string(known.name);
    if (count > 1)
        return "option " + name + " is ambiguous: it may be " + fitting;
    return "unknown option " + name;
}

// Option i of the command answers code kFirstOptionCode + i, which is how nameOf and the loop
// below find its CommandOption again.
ScannedCommandLine scanCommandLine(const std::vector<CommandOption>& options,
                                   const std::vector<std::string>& args)
{
    std::vector<option> table;
    for (size_t i = 0; i < options.size(); ++i)
        table.push_back({options[i].name, options[i].valueName != nullptr ? required_argument : no_argument,
                         nullptr, kFirstOptionCode + static_cast<int>(i)});
    table.push_back({"help", no_argument, nullptr, kHelpCode});
    // getopt_long needs an all-null entry to find the end of the table.
    table.push_back({nullptr, 0, nullptr, 0});
    // Holds only for the help code or a command option's code, as optopt carries when a value is
    // missing or refused.
    const auto nameOf = [&options](int code)
    { return std::string("--") + (code == kHelpCode ? "help" : options[code - kFirstOptionCode].name); };

    // getopt_long would read a word that begins with a single '-' as short
    // options. Such a word (but -h) is positional here: getopt_long is given
    // an empty stand-in for it, which is no option, and wordOf gives the
    // word back where getopt_long answers the stand-in.
    std::vector<std::string> words{"corvale-host"};
    // words[0] takes the program's place, since getopt_long begins reading at index 1.
    words.insert(words.end(), args.begin(), args.end());
    // Every dash word points at this one empty buffer; wordOf tells them apart by index, not by
    // text.
    std::string standIn;
    std::vector<char*> argv;
    for (size_t i = 0; i < words.size(); ++i)
    {
        std::string& word = words[i];
        // "-3" and "-x" become positional, and so does a value such as "--gain -3", whose empty
        // word wordOf gives back as "-3"; "-" alone, "--block" and "-h" reach getopt_long as they
        // are.
        const bool dashWord = i > 0 && word.size() > 1 && word[0] == '-' && word[1] != '-' && word != "-h";
        argv.push_back(dashWord ? standIn.data() : word.data());
    }
    argv.push_back(nullptr);
    // What getopt_long answered: the last word it took whole (a positional
    // word, or a value given as a word of its own), or a value after '='
    // within its option's word.
    const auto wordOf = [&](const char* text)
    {
        // optind - 1 is the word just consumed. For "--block 64" optarg is that word's own buffer,
        // so the word comes back from words; for "--block=64" optarg points inside "--block=64",
        // so its text "64" is copied.
        const auto last = static_cast<size_t>(optind - 1);
        return text == argv[last] ? words[last] : std::string(text);
    };

    ScannedCommandLine scanned;
    const auto fault = [&scanned](const std::string& text)
    {
        if (scanned.fault.empty())
            scanned.fault = text;
    };
    const int count = static_cast<int>(words.size());
    // Anew for each command line; our own messages; '-': options and
    // positional words in their order, whatever POSIXLY_CORRECT says; ':':
    // a missing value answers ':'.
    optind = 0;
    opterr = 0;
    int code = 0;
    while ((code = getopt_long(count, argv.data(), "-:h", table.data(), nullptr)) != -1)
    {
        // Without permutation ('-' in the optstring) words keep their indices, so positional words
        // keep their order.
        if (code == kPositionalCode)
            scanned.line.positional.push_back(wordOf(optarg));
        else if (code == kHelpCode)
            scanned.help = true;
        else if (code >= kFirstOptionCode)
        {
            const CommandOption& found = options[static_cast<size_t>(code - kFirstOptionCode)];
            // Each occurrence is kept, so a repeated --set yields one entry per use, in order.
            scanned.line.options.emplace_back(found.name, found.valueName != nullptr ? wordOf(optarg) : "");
        }
        else if (code == ':')
            fault(nameOf(optopt) + " needs a value");
        else if (optopt != 0) // "--NAME=VALUE" for an option that takes none
        {
            // For an option that takes no value, getopt_long sets optopt to its code: "--json=yes"
            // reports "yes".
            const std::string& word = words[static_cast<size_t>(optind - 1)];
            fault(nameOf(optopt) + " takes no value, not \"" + word.substr(word.find('=') + 1) + "\"");
        }
        else
            fault(unknownOptionText(table, words[static_cast<size_t>(optind - 1)]));
    }
    // The words after "--".
    for (int i = optind; i < count; ++i)
        scanned.line.positional.push_back(words[static_cast<size_t>(i)]);
    // Once "--" is read, getopt_long answers -1 with optind past it, and the loop above turns the
    // remaining words into positional ones.
    return scanned;
}
} // namespace

ParsedCommandLine parseCommandLine(const std::vector<CommandOption>& options,
                                   const std::vector<std::string>& args, size_t positionals,
                                   const char* usage)
{
    // A fault is reported before the count is checked, so a mistyped option is named instead of
    // the usage line being shown.
    ScannedCommandLine scanned = scanCommandLine(options, args);
    if (!scanned.fault.empty())
        throw UsageError(scanned.fault);
    if (scanned.line.positional.size() != positionals)
        throw UsageError(std::string("usage: corvale-host ") + usage);
    return std::move(scanned.line);
}

// Scans the whole line, but only the help flag is used, whatever faults were found.
bool asksForHelp(const std::vector<CommandOption>& options, const std::vector<std::string>& args)
{
    return scanCommandLine(options, args).help;
}

std::string loadablePath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    // Tested before error, so a missing path gets its own message rather than the system's.
    if (type == fs::file_type::not_found)
        throw std::runtime_error(path + ": no such plug-in library");
    if (error)
        throw std::runtime_error(path + ": " + error.message());
    if (type != fs::file_type::regular)
        throw std::runtime_error(path + ": " + fileTypeText(type) + ", not a plug-in library");
    // The plug-in is named before it is loaded, and the library is then opened by its absolute
    // path.
    InterruptCleanup::CommandRunning::namePlugin(path);
    return fs::absolute(path, error).string();
}

// mSession is built from loadablePath's result, so a bad path throws before anything is loaded;
// startup must succeed before registerPlugin is called.
LoadedPlugin::LoadedPlugin(const std::string& path) : mSession(mHost, loadablePath(path))
{
    if (mSession.startup() != ACF_OK)
        throw std::runtime_error(path + ": the plug-in library did not start");
    if (mSession.registerPlugin() != ACF_OK)
        throw std::runtime_error(path + ": the plug-in did not register");
}

LoadedPlugin::~LoadedPlugin() = default;

const DescriptionRecord& LoadedPlugin::description() const
{
    // descriptionHostOf takes a non-const Host, hence the const_cast on this const accessor.
    return descriptionHostOf(const_cast<Host&>(mHost)).received;
}

std::unique_ptr<PluginInstance> LoadedPlugin::makeInstance(int32_t channels, double sampleRate)
{
    // If initialize fails, the throw destroys the instance through its unique_ptr.
    auto instance =
        std::make_unique<PluginInstance>(mSession, channels, static_cast<AAX_CSampleRate>(sampleRate));
    if (const AAX_Result result = instance->initialize(); result != AAX_SUCCESS)
        throw std::runtime_error("the plug-in refused to initialise an instance (error " +
                                 std::to_string(result) + ")");
    return instance;
}

// Only kStandardStream is refused here.
void refuseStandardOutput(const std::string& role, const std::string& path)
{
    if (path == kStandardStream)
        throw UsageError("name a file for " + role + " in place of \"" + path +
                         "\": the command writes files, not standard output");
}

Setting splitSetting(const std::string& setting)
{
    // Splits at the first '=', so TEXT may hold more of them; "=5" and "gain" are refused, and
    // "gain=" leaves an empty TEXT for parameterValueFromText to judge.
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("--set needs NAME=TEXT, not \"" + setting + "\"");
    return {setting.substr(0, equals), setting.substr(equals + 1)};
}

// Exact id first, then exact name, then a loose match that must fit a single entry: with ("mix",
// "Mix") among the entries, "MIX" finds it only loosely. Two loose fits are ambiguous; none gives
// the full list.
size_t findByIdOrName(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& typed, const std::string& kind)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == typed)
            return i;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].second == typed)
            return i;
    const std::string loose = looseName(typed);
    std::vector<size_t> fitting;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!loose.empty() && (looseName(entries[i].first) == loose || looseName(entries[i].second) == loose))
            fitting.push_back(i);
    if (fitting.size() == 1)
        return fitting.front();

    const auto listed = [&](const std::vector<size_t>& which)
    {
        std::string list;
        for (const size_t i : which)
            list += (list.empty() ? "" : ", ") + entries[i].first + " (\"" + entries[i].second + "\")";
        return list;
    };
    if (!fitting.empty())
        throw std::runtime_error(kind + " \"" + typed + "\" is ambiguous: it may be " + listed(fitting));
    std::vector<size_t> all(entries.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    throw std::runtime_error("unknown " + kind + " \"" + typed + "\"; valid: " + listed(all));
}

// Resolves the parameter, then reads the plug-in's texts for normalized 0 and 1: if both begin
// with numbers the text must be a number in range, otherwise one of the step words.
ParameterValue parameterValueFromText(EffectInstance& effect, const std::string& idOrName,
                                      const std::string& text)
{
    const auto parameters = parameterNames(effect);
    const auto& parameter = parameters[findByIdOrName(parameters, idOrName, "parameter")];
    const std::string& id = parameter.first;
    const std::string& name = parameter.second;
    const auto refused = [&](const std::string& reason)
    { return std::runtime_error(name + " cannot be set to \"" + text + "\": " + reason); };
    const auto shown = [&](double normalized)
    {
        HostString own;
        effect->GetParameterStringFromValue(id.c_str(), normalized, &own, 32);
        return own.text();
    };
    int32_t steps = 0;
    // If the call fails steps stays 0, which makes the numeric tolerance below zero steps and
    // refuses the word path.
    effect->GetParameterNumberOfSteps(id.c_str(), &steps);

    const auto low = numberAndRest(shown(0.0)), high = numberAndRest(shown(1.0));
    if (low && high)
    {
        // A number: the plug-in's texts may carry the unit, else its face does.
        std::string unit = !high->second.empty() ? high->second : low->second;
        if (const FaceControl* control = faceControl(id); unit.empty() && control != nullptr)
            unit = control->unit;
        // The texts for 0 and 1 may run high to low, so the range takes their minimum and maximum.
        const double lowest = std::min(low->first, high->first), highest = std::max(low->first, high->first);
        const std::string range = "it takes a number from " + numberText(lowest) + " to " +
                                  numberText(highest) + (unit.empty() ? "" : " " + unit);
        const auto typed = numberAndRest(text);
        // A unit, if typed, must be the parameter's, ignoring case: for "%" the texts "70 %" and
        // "70" pass, "70 dB" does not.
        if (!typed || (!typed->second.empty() && lowerCase(typed->second) != lowerCase(unit)))
            throw refused(range);
        if (!(typed->first >= lowest && typed->first <= highest))
            throw refused(range);

        // The plug-in's own reading, which must be the number typed, up to
        // the parameter's steps.
        double value = 0.0;
        // The plug-in parses the whole typed text; the negated range test also refuses NaN.
        if (effect->GetParameterValueFromString(id.c_str(), &value, HostString(text)) != AAX_SUCCESS ||
            !(value >= 0.0 && value <= 1.0))
            throw refused("the plug-in does not read it");
        const std::string read = shown(value);
        const auto readNumber = numberAndRest(read);
        // For a range of 20 to 100 in 5 steps, step is 80 / 4 = 20, so the number read back may
        // differ from the one typed by up to 10 plus a tiny slack of 8e-8.
        const double step = steps > 1 ? (highest - lowest) / (steps - 1) : 0.0;
        if (!readNumber || std::abs(readNumber->first - typed->first) > step / 2 + (highest - lowest) * 1e-9)
            throw refused("the plug-in reads it as " + read);
        return {id, name, value};
    }

    // Words, one for each step.
    if (steps < 2 || steps > kMaxWordSteps)
        throw refused("the plug-in shows no values for it to check the text against");
    std::vector<std::string> words;
    for (int32_t i = 0; i < steps; ++i)
        words.push_back(shown(static_cast<double>(i) / (steps - 1)));
    const auto typed = numberAndRest(text);
    // Matches a step's word ignoring case and outer spaces, or a bare step index: with two steps,
    // "1" gives normalized 1.
    for (int32_t i = 0; i < steps; ++i)
        if (lowerCase(trimmed(text)) == lowerCase(words[i]) ||
            (typed && typed->second.empty() && typed->first == static_cast<double>(i)))
            return {id, name, static_cast<double>(i) / (steps - 1)};
    std::string list;
    for (int32_t i = 0; i < steps; ++i)
        list += (i == 0 ? "" : i + 1 == steps ? " or " : ", ") + words[i];
    // Lists the words as "A, B or C", then the indices: two steps add "(or 0 or 1)", four add "(or
    // 0 to 3)".
    throw refused("it takes " + list + " (or " +
                  (steps == 2 ? "0 or 1" : "0 to " + std::to_string(steps - 1)) + ")");
}

void applySettings(EffectInstance& effect, const std::vector<Setting>& settings,
                   const std::function<AAX_Result(const std::string& id, double normalized)>& set)
{
    // Each setting is resolved and applied before the next, so a failure stops with earlier
    // settings already applied, and of two for one parameter the later wins.
    for (const auto& [idOrName, text] : settings)
    {
        const ParameterValue value = parameterValueFromText(effect, idOrName, text);
        if (const AAX_Result result = set(value.id, value.normalized); result != AAX_SUCCESS)
            throw std::runtime_error(value.name + " cannot be set to \"" + text +
                                     "\": the plug-in refused it (error " + std::to_string(result) + ")");
    }
}

// The CommandRunning object lives for the whole run. UsageError is caught before std::exception,
// so it gets kExitUsage even if it is also a std::exception; ACFRESULT and AAX_EError are caught
// as thrown values.
int runReportingErrors(const char* command, int (*run)(const std::vector<std::string>&),
                       const std::vector<std::string>& args)
{
    const auto report = [command](const std::string& message, int status)
    {
        // Messages read "corvale-host COMMAND: MESSAGE" on standard error.
        std::fprintf(stderr, "corvale-host %s: %s\n", command, message.c_str());
        return status;
    };
    const InterruptCleanup::CommandRunning running(command);
    try
    {
        return run(args);
    }
    catch (const UsageError& error)
    {
        return report(error.what(), kExitUsage);
    }
    catch (const std::exception& error)
    {
        return report(error.what(), kExitFailure);
    }
    catch (const AAX::Exception::Any& error)
    {
        return report("the plug-in failed: " + error.What(), kExitFailure);
    }
    catch (const ACFRESULT result)
    {
        return report("failed with result code " + resultText(result), kExitFailure);
    }
    catch (const AAX_EError result)
    {
        return report("failed with result code " + resultText(result), kExitFailure);
    }
    catch (...)
    {
        return report("failed with an error of an unknown kind", kExitFailure);
    }
}

} // namespace corvale::host
