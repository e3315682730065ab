#pragma once
// How a command's failures reach the user: one line on standard error and
// an exit status.

#include <stdexcept>
#include <string>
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
