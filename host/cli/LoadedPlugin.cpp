/*
 * Loads the plug-in library a command runs. loadablePath checks that the path names a regular
 * file, names the library for the cleanup line and answers its absolute path; the LoadedPlugin
 * constructor opens its session with that path, then starts the library and registers the plug-in,
 * throwing a one-line reason at the first failure. makeInstance then makes and initialises
 * instances from that session.
 */
#include "LoadedPlugin.h"

#include "DescriptionHost.h"
#include "InterruptCleanup.h"
#include "ShownPath.h"

#include <filesystem>
#include <stdexcept>

namespace corvale::host
{

namespace
{
// What a file that is no regular file is, as a message says it.
std::string fileTypeText(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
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

std::string loadablePath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    // Checked before the error, so a missing file gets this message rather than the system's.
    if (type == fs::file_type::not_found)
        throw std::runtime_error(shownPath(path) + ": no such plug-in library");
    if (error)
        throw std::runtime_error(shownPath(path) + ": " + error.message());
    // A directory, for example, is refused with "PATH: a directory, not a plug-in library".
    if (type != fs::file_type::regular)
        throw std::runtime_error(shownPath(path) + ": " + fileTypeText(type) + ", not a plug-in library");
    InterruptCleanup::CommandRunning::namePlugin(path);
    return fs::absolute(path, error).string();
}

// mHost is declared before mSession, so it is built before the session is given it.
LoadedPlugin::LoadedPlugin(const std::string& path) : mSession(mHost, loadablePath(path))
{
    if (mSession.startup() != ACF_OK)
        throw std::runtime_error(shownPath(path) + ": the plug-in library did not start");
    if (mSession.registerPlugin() != ACF_OK)
        throw std::runtime_error(shownPath(path) + ": the plug-in did not register");
}

LoadedPlugin::~LoadedPlugin() = default;

const DescriptionRecord& LoadedPlugin::description() const
{
    return descriptionHostOf(const_cast<Host&>(mHost)).received;
}

std::unique_ptr<PluginInstance> LoadedPlugin::makeInstance(int32_t channels, double sampleRate)
{
    auto instance =
        std::make_unique<PluginInstance>(mSession, channels, static_cast<AAX_CSampleRate>(sampleRate));
    // Any result other than AAX_SUCCESS becomes the error number in the message.
    if (const AAX_Result result = instance->initialize(); result != AAX_SUCCESS)
        throw std::runtime_error("the plug-in refused to initialise an instance (error " +
                                 std::to_string(result) + ")");
    return instance;
}

} // namespace corvale::host
