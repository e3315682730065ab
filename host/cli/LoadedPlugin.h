#pragma once
// The plug-in library a command runs: found, loaded, started and registered.

#include "Description.h"
#include "Host.h"
#include "HostSession.h"
#include "PluginInstance.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corvale::host
{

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

} // namespace corvale::host
