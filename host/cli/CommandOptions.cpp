#include "CommandOptions.h"

#include "ErrorReports.h"

#include <algorithm>
#include <getopt.h>

namespace corvale::host
{

void refuseStandardOutput(const std::string& role, const std::string& path)
{
    if (path.empty())
        throw UsageError(role + " needs a file name");
    if (path == kStandardStream)
        throw UsageError("name a file for " + role + " in place of \"" + path +
                         "\": the command writes files, not standard output");
}

namespace
{
// What getopt_long answers for a positional word and for --help or -h; the
// options of a command's table answer kFirstOptionCode and up.
constexpr int kPositionalCode = 1;
constexpr int kHelpCode = 'h';
constexpr int kFirstOptionCode = 256;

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
    const std::string name = word.substr(0, word.find('='));
    if (name == "--")
        return "unknown option " + word;
    std::string fitting;
    int count = 0;
    for (const option& known : table)
        if (known.name != nullptr && std::string_view(known.name).rfind(name.substr(2), 0) == 0)
            fitting += (count++ == 0 ? "--" : " or --") + std::string(known.name);
    if (count > 1)
        return "option " + name + " is ambiguous: it may be " + fitting;
    return "unknown option " + name;
}

ScannedCommandLine scanCommandLine(const std::vector<CommandOption>& options,
                                   const std::vector<std::string>& args)
{
    std::vector<option> table;
    for (size_t i = 0; i < options.size(); ++i)
        table.push_back({options[i].name, options[i].valueName != nullptr ? required_argument : no_argument,
                         nullptr, kFirstOptionCode + static_cast<int>(i)});
    table.push_back({"help", no_argument, nullptr, kHelpCode});
    table.push_back({nullptr, 0, nullptr, 0});
    const auto nameOf = [&options](int code)
    { return std::string("--") + (code == kHelpCode ? "help" : options[code - kFirstOptionCode].name); };

    // getopt_long would read a word that begins with a single '-' as short
    // options. Such a word (but -h) is positional here: getopt_long is given
    // an empty stand-in for it, which is no option, and wordOf gives the
    // word back where getopt_long answers the stand-in.
    std::vector<std::string> words{"corvale-host"};
    words.insert(words.end(), args.begin(), args.end());
    std::string standIn;
    std::vector<char*> argv;
    for (size_t i = 0; i < words.size(); ++i)
    {
        std::string& word = words[i];
        const bool dashWord = i > 0 && word.size() > 1 && word[0] == '-' && word[1] != '-' && word != "-h";
        argv.push_back(dashWord ? standIn.data() : word.data());
    }
    argv.push_back(nullptr);
    // What getopt_long answered: the last word it took whole (a positional
    // word, or a value given as a word of its own), or a value after '='
    // within its option's word.
    const auto wordOf = [&](const char* text)
    {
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
        if (code == kPositionalCode)
            scanned.line.positional.push_back(wordOf(optarg));
        else if (code == kHelpCode)
            scanned.help = true;
        else if (code >= kFirstOptionCode)
        {
            const CommandOption& found = options[static_cast<size_t>(code - kFirstOptionCode)];
            scanned.line.options.emplace_back(found.name, found.valueName != nullptr ? wordOf(optarg) : "");
        }
        else if (code == ':')
            fault(nameOf(optopt) + " needs a value");
        else if (optopt != 0) // "--NAME=VALUE" for an option that takes none
        {
            const std::string& word = words[static_cast<size_t>(optind - 1)];
            fault(nameOf(optopt) + " takes no value, not \"" + word.substr(word.find('=') + 1) + "\"");
        }
        else
            fault(unknownOptionText(table, words[static_cast<size_t>(optind - 1)]));
    }
    // The words after "--".
    for (int i = optind; i < count; ++i)
        scanned.line.positional.push_back(words[static_cast<size_t>(i)]);
    return scanned;
}
} // namespace

ParsedCommandLine parseCommandLine(const std::vector<CommandOption>& options,
                                   const std::vector<std::string>& args, size_t positionals,
                                   const char* usage)
{
    ScannedCommandLine scanned = scanCommandLine(options, args);
    if (!scanned.fault.empty())
        throw UsageError(scanned.fault);
    if (scanned.line.positional.size() != positionals)
        throw UsageError(std::string("usage: corvale-host ") + usage);
    return std::move(scanned.line);
}

bool ParsedCommandLine::given(std::string_view name) const
{
    return std::any_of(options.begin(), options.end(),
                       [name](const auto& option) { return option.first == name; });
}

bool asksForHelp(const std::vector<CommandOption>& options, const std::vector<std::string>& args)
{
    return scanCommandLine(options, args).help;
}

} // namespace corvale::host
