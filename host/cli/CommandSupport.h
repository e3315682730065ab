#pragma once
// What the command-line host's commands share: the loaded and registered
// plug-in, one-line errors, and parameters set from text by id or name.

#include "Host.h"
#include "HostSession.h"
#include "PluginInstance.h"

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

// "--set NAME=TEXT" split at the first '='; throws UsageError when it is not that.
std::pair<std::string, std::string> splitSetting(const std::string& setting);

// Sets the parameter with this id or name from text, through the plug-in's
// own conversion. Throws std::runtime_error when there is no such parameter
// (listing the valid ones) or the plug-in cannot use the text: it answers an
// error or a value outside 0..1, or the text holds no digit and is none of
// the plug-in's own texts for the values 0 and 1 (a switch's "Off", "On").
void setParameterFromText(PluginInstance& instance, const std::string& idOrName, const std::string& text);

// Calls `run` and turns what it throws into a one-line message on standard
// error ("corvale-host COMMAND: ...") and an exit status.
int runReportingErrors(const char* command, int (*run)(const std::vector<std::string>&),
                       const std::vector<std::string>& args);

} // namespace corvale::host
