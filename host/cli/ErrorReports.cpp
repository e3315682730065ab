/*
 * Runs a command and turns every kind of throw it can meet into one prefixed line on standard
 * error and an exit status. Result codes are named through the interface library's string table
 * when it has a name for them.
 */
#include "ErrorReports.h"

#include "InterruptCleanup.h"

#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "acfbasetypes.h"

#include <cstdint>
#include <cstdio>

namespace corvale::host
{

namespace
{
// A result code with its name when it has one.
std::string resultText(int32_t result)
{
    // A name that is empty or begins with '<' counts as none, so an unnamed code 7 prints as "7
    // (0x00000007)".
    const std::string name = AAX::AsStringResult(result);
    if (name.empty() || name.front() == '<')
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(result));
        return std::to_string(result) + " (" + hex + ")";
    }
    return std::to_string(result) + " (" + name + ")";
}
} // namespace

int runReportingErrors(const char* command, int (*run)(const std::vector<std::string>&),
                       const std::vector<std::string>& args)
{
    const auto report = [command](const std::string& message, int status)
    {
        std::fprintf(stderr, "corvale-host %s: %s\n", command, message.c_str());
        return status;
    };
    // Created before the try so that it stays alive while any catch handler reports.
    const InterruptCleanup::CommandRunning running(command);
    try
    {
        // UsageError must be caught before std::exception, which it derives from, or it would exit
        // with 1 instead of 2.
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
