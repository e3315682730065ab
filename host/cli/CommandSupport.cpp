#include "CommandSupport.h"

#include "DescriptionHost.h"
#include "HostString.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace corvale::host
{

namespace
{
// dlopen searches the library path for a bare file name; a file that is
// there is loaded by its full path.
std::string loadablePath(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error(path + ": no such plug-in library");
    return std::filesystem::absolute(path, error).string();
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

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
    return descriptionHostOf(const_cast<Host&>(mHost)).received;
}

std::unique_ptr<PluginInstance> LoadedPlugin::makeInstance(int32_t channels, double sampleRate)
{
    auto instance =
        std::make_unique<PluginInstance>(mSession, channels, static_cast<AAX_CSampleRate>(sampleRate));
    if (const AAX_Result result = instance->initialize(); result != AAX_SUCCESS)
        throw std::runtime_error("the plug-in refused to initialise an instance (error " +
                                 std::to_string(result) + ")");
    return instance;
}

std::pair<std::string, std::string> splitSetting(const std::string& setting)
{
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("--set needs NAME=TEXT, not \"" + setting + "\"");
    return {setting.substr(0, equals), setting.substr(equals + 1)};
}

void setParameterFromText(PluginInstance& instance, const std::string& idOrName, const std::string& text)
{
    const std::string id = instance.findParameter(idOrName);
    if (id.empty())
    {
        std::string valid;
        for (const auto& each : instance.parameterIDs())
            valid += (valid.empty() ? "" : ", ") + each + " (\"" + instance.parameter(each).name + "\")";
        throw std::runtime_error("unknown parameter \"" + idOrName + "\"; valid: " + valid);
    }
    const std::string name = instance.parameter(id).name;
    const auto refused = [&] { return std::runtime_error(name + " cannot be set to \"" + text + "\""); };

    double value = 0.0;
    if (instance.effect()->GetParameterValueFromString(id.c_str(), &value, HostString(text)) != AAX_SUCCESS ||
        !(value >= 0.0 && value <= 1.0))
        throw refused();
    // The plug-in reads a text that is no number as 0; only its own words
    // for the ends of the range are taken without a digit.
    if (std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    {
        bool known = false;
        for (const double end : {0.0, 1.0})
        {
            HostString own;
            instance.effect()->GetParameterStringFromValue(id.c_str(), end, &own, 32);
            known = known || (!own.text().empty() && lowerCase(own.text()) == lowerCase(text));
        }
        if (!known)
            throw refused();
    }
    if (instance.setNormalized(id, value) != AAX_SUCCESS)
        throw refused();
}

int runReportingErrors(const char* command, int (*run)(const std::vector<std::string>&),
                       const std::vector<std::string>& args)
{
    try
    {
        return run(args);
    }
    catch (const UsageError& error)
    {
        std::fprintf(stderr, "corvale-host %s: %s\n", command, error.what());
        return kExitUsage;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "corvale-host %s: %s\n", command, error.what());
        return kExitFailure;
    }
}

} // namespace corvale::host
