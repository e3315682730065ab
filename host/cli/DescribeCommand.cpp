#include "DescribeCommand.h"

#include "CommandSupport.h"
#include "HostString.h"

#include "AAX_Enums.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace corvale::host
{

const char* const kDescribeUsage = "describe [--json] PLUGIN";

namespace
{
using Json = nlohmann::ordered_json;

constexpr double kDescribeSampleRate = 48000.0;

struct Arguments
{
    std::string plugin;
    bool json = false;
};

Arguments parse(const std::vector<std::string>& args)
{
    Arguments parsed;
    std::vector<std::string> positional;
    for (const auto& arg : args)
    {
        if (arg == "--json")
            parsed.json = true;
        else if (arg.rfind("--", 0) == 0)
            throw UsageError("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 1)
        throw UsageError(std::string("usage: corvale-host ") + kDescribeUsage);
    parsed.plugin = positional[0];
    return parsed;
}

// A component's properties: those of its first process procedure that has any.
const PropertyMapRecord* componentProperties(const ComponentRecord& component)
{
    for (const auto& proc : component.processProcs)
        if (proc.properties)
            return &*proc.properties;
    return nullptr;
}

int32_t propertyOr(const PropertyMapRecord* properties, int32_t id, int32_t otherwise)
{
    if (properties == nullptr)
        return otherwise;
    const auto found = properties->values.find(id);
    return found != properties->values.end() ? found->second : otherwise;
}

uint32_t categoryOf(const EffectRecord& effect)
{
    uint32_t category = 0;
    for (const uint32_t each : effect.categories)
        category |= each;
    return category;
}

std::string stemText(int32_t stem)
{
    switch (stem)
    {
    case AAX_eStemFormat_Mono:
        return "mono";
    case AAX_eStemFormat_Stereo:
        return "stereo";
    default:
        return std::to_string(AAX_STEM_FORMAT_CHANNEL_COUNT(stem)) + " channels";
    }
}

std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

struct Parameter
{
    ParameterInfo info;
    std::string defaultText;
};

// The parameters of one instance: stereo when the plug-in has a stereo
// component, mono otherwise.
std::vector<Parameter> parametersOf(LoadedPlugin& plugin, int32_t& channels)
{
    std::unique_ptr<PluginInstance> instance;
    for (channels = PluginInstance::kMaxChannels; channels >= 1 && !instance; --channels)
    {
        try
        {
            instance = plugin.makeInstance(channels, kDescribeSampleRate);
        }
        catch (const std::exception&)
        {
            if (channels == 1)
                throw;
        }
    }
    ++channels;
    std::vector<Parameter> parameters;
    for (const auto& id : instance->parameterIDs())
    {
        Parameter parameter{instance->parameter(id), {}};
        HostString text;
        instance->effect()->GetParameterStringFromValue(id.c_str(), parameter.info.defaultValue, &text, 32);
        parameter.defaultText = text.text();
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

Json toJson(const DescriptionRecord& description, const std::vector<Parameter>& parameters)
{
    Json effects = Json::array();
    for (const auto& effect : description.effects)
    {
        Json components = Json::array();
        for (const auto& component : effect.components)
        {
            const PropertyMapRecord* properties = componentProperties(component);
            Json values = Json::object();
            if (properties != nullptr)
                for (const auto& [id, value] : properties->values)
                    values[std::to_string(id)] = value;
            components.push_back({{"input_stem", propertyOr(properties, AAX_eProperty_InputStemFormat, 0)},
                                  {"output_stem", propertyOr(properties, AAX_eProperty_OutputStemFormat, 0)},
                                  {"properties", values}});
        }
        effects.push_back({{"id", effect.id},
                           {"names", effect.names},
                           {"category", categoryOf(effect)},
                           {"components", components}});
    }
    Json params = Json::array();
    for (const auto& [info, defaultText] : parameters)
        params.push_back({{"id", info.id},
                          {"name", info.name},
                          {"default", info.defaultValue},
                          {"default_text", defaultText},
                          {"steps", info.steps}});
    Json json = {{"effects", effects},
                 {"manufacturer", description.manufacturerName},
                 {"package_names", description.packageNames},
                 {"package_version", description.packageVersion ? Json(*description.packageVersion) : Json()},
                 {"parameters", params}};
    return json;
}

void printText(const std::string& plugin, const DescriptionRecord& description,
               const std::vector<Parameter>& parameters, int32_t channels)
{
    std::printf("%s\n", plugin.c_str());
    std::printf("manufacturer  %s\n", description.manufacturerName.c_str());
    std::string packages;
    for (const auto& name : description.packageNames)
        packages += (packages.empty() ? "" : ", ") + name;
    std::printf("package       %s, version %s\n", packages.c_str(),
                description.packageVersion ? hex(*description.packageVersion).c_str() : "unknown");
    for (const auto& effect : description.effects)
    {
        std::string names;
        for (const auto& name : effect.names)
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
        std::printf("effect        %s: %s, category %s\n", effect.id.c_str(), names.c_str(),
                    hex(categoryOf(effect)).c_str());
        for (size_t i = 0; i < effect.components.size(); ++i)
        {
            const PropertyMapRecord* properties = componentProperties(effect.components[i]);
            std::printf("  component %zu: %s in, %s out\n", i + 1,
                        stemText(propertyOr(properties, AAX_eProperty_InputStemFormat, 0)).c_str(),
                        stemText(propertyOr(properties, AAX_eProperty_OutputStemFormat, 0)).c_str());
            if (properties == nullptr)
                continue;
            std::string values;
            for (const auto& [id, value] : properties->values)
                values += (values.empty() ? "" : " ") + std::to_string(id) + "=" +
                          hex(static_cast<uint32_t>(value));
            std::printf("    properties %s\n", values.c_str());
        }
    }
    std::printf("parameters (%s instance at %.0f Hz):\n", channels == 1 ? "mono" : "stereo",
                kDescribeSampleRate);
    std::printf("  %-16s %-16s %-12s %s\n", "id", "name", "default", "steps");
    for (const auto& [info, defaultText] : parameters)
        std::printf("  %-16s %-16s %-12s %d\n", info.id.c_str(), info.name.c_str(), defaultText.c_str(),
                    info.steps);
}

int describe(const std::vector<std::string>& args)
{
    const Arguments parsed = parse(args);
    LoadedPlugin plugin(parsed.plugin);
    int32_t channels = 0;
    const auto parameters = parametersOf(plugin, channels);
    if (parsed.json)
        std::printf("%s\n", toJson(plugin.description(), parameters).dump(2).c_str());
    else
        printText(parsed.plugin, plugin.description(), parameters, channels);
    return 0;
}
} // namespace

int runDescribeCommand(const std::vector<std::string>& args)
{
    return runReportingErrors("describe", describe, args);
}

} // namespace corvale::host
