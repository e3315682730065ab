#pragma once

#include <string>
#include <vector>

namespace corvale::host
{

struct CommandOption;

// `describe [--json] PLUGIN`, given the arguments after the command's name:
// loads and registers the plug-in and prints the description it registered
// (effects with their ids, names, category and components, the manufacturer,
// the package's names and version) and the parameters of one instance, as
// text or, with --json, as one JSON object. Prints a one-line error and
// answers non-zero on bad input.
int runDescribeCommand(const std::vector<std::string>& args);

// The command's usage line and options.
extern const char* const kDescribeUsage;
extern const std::vector<CommandOption> kDescribeOptions;

} // namespace corvale::host
