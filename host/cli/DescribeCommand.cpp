/*
 * Implements the describe command: it parses the arguments, loads the plug-in through
 * LoadedPlugin, makes one instance to read its parameters, and prints the registered description
 * and those parameters, either as aligned text or as one ordered JSON object. Effects and
 * components come from the loaded plug-in's description records. Each component's properties come
 * from its first process procedure that carries a property map, and their names and readable
 * values come from a table of known property ids. Parameter texts are whatever the plug-in's own
 * value-to-text conversion returns at the default, at 0, at 1 and at each listed step.
 */
#include "DescribeCommand.h"

#include "CommandOptions.h"
#include "ErrorReports.h"
#include "LoadedPlugin.h"
#include "ParameterTexts.h"
#include "HostString.h"
#include "ShownPath.h"
#include "FourCharCode.h"
#include "StateFile.h"

#include "AAX_Enums.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace corvale::host
{

// Usage errors from parseCommandLine show this line, and kDescribeOptions lists the one option the
// command accepts.
const char* const kDescribeUsage = "describe [--json] PLUGIN";
const std::vector<CommandOption> kDescribeOptions = {
    {"json", nullptr, "one JSON object instead of text\n"},
};

namespace
{
using Json = nlohmann::ordered_json;

// Every instance is made at this rate, and the text listing names it in its parameter heading.
constexpr double kDescribeSampleRate = 48000.0;

struct Arguments
{
    std::string plugin;
    bool json = false;
};

// parseCommandLine throws UsageError unless exactly one positional word is given, so positional[0]
// always exists below.
Arguments parse(const std::vector<std::string>& args)
{
    const ParsedCommandLine line = parseCommandLine(kDescribeOptions, args, 1, kDescribeUsage);
    Arguments parsed;
    parsed.json = line.given("json");
    parsed.plugin = line.positional[0];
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

// Gives the property's value, or `otherwise` when the component has no property map or no entry
// for the id; describe passes 0 for a missing stem format.
int32_t propertyOr(const PropertyMapRecord* properties, int32_t id, int32_t otherwise)
{
    if (properties == nullptr)
        return otherwise;
    const auto found = properties->values.find(id);
    return found != properties->values.end() ? found->second : otherwise;
}

// ORs the effect's category entries together, so entries 0x0001 and 0x2000 give 0x2001; an effect
// with none gives 0, which printText shows as none.
uint32_t categoryOf(const EffectRecord& effect)
{
    uint32_t category = 0;
    for (const uint32_t each : effect.categories)
        category |= each;
    return category;
}

// Mono and stereo are shown by name; any other stem format is shown as the channel count the
// interface's macro takes from it, as in "6 channels".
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

// Gives upper-case hexadecimal with a 0x prefix, so 255 is "0xFF"; 24 bytes hold the longest
// 64-bit value, 18 characters and a terminator.
std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// How a property's value reads.
enum class PropertyKind
{
    Code,   // a four-character code
    Stem,   // a stem format
    Switch, // 0 or 1
    Number
};

// One known property: its id, the name printed for it and how propertyValueText renders its value.
struct PropertyName
{
    int32_t id;
    const char* name;
    PropertyKind kind;
};

// propertyName searches this table linearly; an id absent from it is shown as "property N" with
// its value as a number.
constexpr PropertyName kPropertyNames[] = {
    {AAX_eProperty_ManufacturerID, "ManufacturerID", PropertyKind::Code},
    {AAX_eProperty_ProductID, "ProductID", PropertyKind::Code},
    {AAX_eProperty_PlugInID_Native, "PlugInID_Native", PropertyKind::Code},
    {AAX_eProperty_PlugInID_AudioSuite, "PlugInID_AudioSuite", PropertyKind::Code},
    {AAX_eProperty_PlugInID_TI, "PlugInID_TI", PropertyKind::Code},
    {AAX_eProperty_InputStemFormat, "InputStemFormat", PropertyKind::Stem},
    {AAX_eProperty_OutputStemFormat, "OutputStemFormat", PropertyKind::Stem},
    {AAX_eProperty_NativeAudioBufferLength, "NativeAudioBufferLength", PropertyKind::Number},
    {AAX_eProperty_CanBypass, "CanBypass", PropertyKind::Switch},
    {AAX_eProperty_SupportsSideChainInput, "SupportsSideChainInput", PropertyKind::Switch},
    {AAX_eProperty_UsesClientGUI, "UsesClientGUI", PropertyKind::Switch},
    {AAX_eProperty_Meter_Type, "Meter_Type", PropertyKind::Number},
    {AAX_eProperty_Meter_Orientation, "Meter_Orientation", PropertyKind::Number},
    {AAX_eProperty_Constraint_MultiMonoSupport, "Constraint_MultiMonoSupport", PropertyKind::Switch},
    {AAX_eProperty_Constraint_AlwaysProcess, "Constraint_AlwaysProcess", PropertyKind::Switch},
    {AAX_eProperty_Constraint_DoNotApplyDefaultSettings, "Constraint_DoNotApplyDefaultSettings",
     PropertyKind::Switch},
    {AAX_eProperty_SupportsSaveRestore, "SupportsSaveRestore", PropertyKind::Switch},
    {AAX_eProperty_ObservesTransportState, "ObservesTransportState", PropertyKind::Switch},
};

const PropertyName* propertyName(int32_t id)
{
    for (const auto& each : kPropertyNames)
        if (each.id == id)
            return &each;
    return nullptr;
}

// "ManufacturerID", or "property 77" for one without a name here.
std::string propertyNameText(int32_t id)
{
    const PropertyName* name = propertyName(id);
    return name != nullptr ? name->name : "property " + std::to_string(id);
}

// 'Trnw', stereo, yes; a number in hexadecimal when it is no more than that.
std::string propertyValueText(int32_t id, int32_t value)
{
    // An unknown id reads as a Number, and a Switch holding anything but 0 or 1 breaks out too, so
    // both end in the decimal-and-hex form: 5 gives "5 (0x5)", and -1 gives "-1 (0xFFFFFFFF)"
    // because the hex form takes the value as unsigned 32 bits.
    const PropertyName* name = propertyName(id);
    switch (name != nullptr ? name->kind : PropertyKind::Number)
    {
    case PropertyKind::Code:
        return fourCharCodeText(static_cast<uint32_t>(value));
    case PropertyKind::Stem:
        return stemText(value);
    case PropertyKind::Switch:
        if (value == 0 || value == 1)
            return value == 1 ? "yes" : "no";
        break;
    case PropertyKind::Number:
        break;
    }
    return std::to_string(value) + " (" + hex(static_cast<uint32_t>(value)) + ")";
}

// The plug-in categories by their bits.
constexpr std::pair<uint32_t, const char*> kCategoryNames[] = {
    {0x0001, "EQ"},
    {0x0002, "Dynamics"},
    {0x0004, "Pitch Shift"},
    {0x0008, "Reverb"},
    {0x0010, "Delay"},
    {0x0020, "Modulation"},
    {0x0040, "Harmonic"},
    {0x0080, "Noise Reduction"},
    {0x0100, "Dither"},
    {0x0200, "Sound Field"},
    {0x0400, "Hardware Generators"},
    {0x0800, "Software Generators"},
    {0x1000, "Wrapped Plug-in"},
    {0x2000, "Effect"},
};

// The names of the category's bits; a bit without a name as its value.
std::vector<std::string> categoryNames(uint32_t category)
{
    std::vector<std::string> names;
    // Walks all 32 bits from the lowest; shifting past the top bit makes bit 0 and ends the loop.
    // 0x2009 gives EQ, Reverb and Effect in that order, and an unnamed bit such as 0x4000 gives
    // "0x4000".
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
    {
        if ((category & bit) == 0)
            continue;
        const auto* named = std::find_if(std::begin(kCategoryNames), std::end(kCategoryNames),
                                         [&](const auto& each) { return each.first == bit; });
        names.push_back(named != std::end(kCategoryNames) ? named->second : hex(bit));
    }
    return names;
}

// The separator goes only between entries, so one entry gives itself and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& texts, const char* separator = ", ")
{
    std::string text;
    for (const auto& each : texts)
        text += (text.empty() ? "" : separator) + each;
    return text;
}

// Parameters with this many steps or fewer show every step's text as their range.
constexpr int32_t kListedSteps = 8;

// parametersOf fills one of these per parameter of a single instance.
struct Parameter
{
    ParameterInfo info;
    std::string defaultText;
    std::string minText, maxText;       // at 0 and 1
    std::vector<std::string> stepTexts; // of every step, when there are at most kListedSteps
    std::string unit;                   // what follows the number in the plug-in's texts; may be empty
};

// Asks the plug-in for the text of a normalised value, with 32 passed as the length limit; the
// call's result is not checked, so the answer is whatever the HostString holds afterwards.
std::string valueText(PluginInstance& instance, const std::string& id, double value)
{
    HostString text;
    instance.effect()->GetParameterStringFromValue(id.c_str(), value, &text, 32);
    return text.text();
}

// The unit a value's text carries after its number ("dB" of "-3.0 dB"), or
// empty when it has none or is no number.
std::string unitOf(const std::string& text)
{
    const auto number = numberAndRest(text);
    return number ? number->second : std::string();
}

// Lists the step texts when parametersOf collected them, else joins the texts at 0 and 1, as in "0
// % to 100 %".
std::string rangeText(const Parameter& parameter)
{
    if (!parameter.stepTexts.empty())
        return joined(parameter.stepTexts);
    return parameter.minText + " to " + parameter.maxText;
}

// The parameters of one instance: stereo when the plug-in has a stereo
// component, mono otherwise.
std::vector<Parameter> parametersOf(LoadedPlugin& plugin, int32_t& channels)
{
    std::unique_ptr<PluginInstance> instance;
    // Tries channel counts from kMaxChannels down to 1 and keeps the first instance the plug-in
    // accepts. A refusal at a higher count is swallowed, but a refusal at 1 is rethrown, so the
    // command fails only when no count works.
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
    // After a successful try, the loop's decrement runs once more before the condition stops it,
    // so this restores the count that worked: success at 2 leaves channels at 1 here and back at 2
    // after.
    ++channels;
    std::vector<Parameter> parameters;
    for (const auto& id : instance->parameterIDs())
    {
        Parameter parameter;
        parameter.info = instance->parameter(id);
        parameter.defaultText = valueText(*instance, id, parameter.info.defaultValue);
        parameter.minText = valueText(*instance, id, 0.0);
        parameter.maxText = valueText(*instance, id, 1.0);
        const int32_t steps = parameter.info.steps;
        // Only parameters with 2 to kListedSteps steps list each step's text. Step i is the
        // normalised value i/(steps-1), so 3 steps read 0, 0.5 and 1.
        if (steps >= 2 && steps <= kListedSteps)
            for (int32_t step = 0; step < steps; ++step)
                parameter.stepTexts.push_back(
                    valueText(*instance, id, static_cast<double>(step) / (steps - 1)));
        // The unit is read from the text at the maximum, so "12.0 dB" gives "dB", while a word
        // such as "On" is no number and gives an empty unit.
        parameter.unit = unitOf(parameter.maxText);
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// The keys of the numbers first; names and texts beside them.
Json toJson(const DescriptionRecord& description, const std::vector<Parameter>& parameters)
{
    Json effects = Json::array();
    for (const auto& effect : description.effects)
    {
        Json components = Json::array();
        for (const auto& component : effect.components)
        {
            const PropertyMapRecord* properties = componentProperties(component);
            // Property ids become string keys because JSON object keys are strings; values, names
            // and texts share the same keys, so one id finds its entry in all three.
            Json values = Json::object(), names = Json::object(), texts = Json::object();
            if (properties != nullptr)
                for (const auto& [id, value] : properties->values)
                {
                    values[std::to_string(id)] = value;
                    names[std::to_string(id)] = propertyNameText(id);
                    texts[std::to_string(id)] = propertyValueText(id, value);
                }
            // A component without a property map or without a stem entry reports 0, as the printed
            // text does.
            const int32_t input = propertyOr(properties, AAX_eProperty_InputStemFormat, 0);
            const int32_t output = propertyOr(properties, AAX_eProperty_OutputStemFormat, 0);
            components.push_back({{"input_stem", input},
                                  {"output_stem", output},
                                  {"properties", values},
                                  {"input_stem_name", stemText(input)},
                                  {"output_stem_name", stemText(output)},
                                  {"property_names", names},
                                  {"property_texts", texts}});
        }
        effects.push_back({{"id", effect.id},
                           {"names", effect.names},
                           {"category", categoryOf(effect)},
                           {"components", components},
                           {"category_names", categoryNames(categoryOf(effect))}});
    }
    Json params = Json::array();
    for (const auto& parameter : parameters)
    {
        Json each = {{"id", parameter.info.id},
                     {"name", parameter.info.name},
                     {"default", parameter.info.defaultValue},
                     {"default_text", parameter.defaultText},
                     {"steps", parameter.info.steps},
                     {"min_text", parameter.minText},
                     {"max_text", parameter.maxText},
                     {"unit", parameter.unit}};
        // step_texts is present only for parameters that listed their steps, so it is optional for
        // readers of the JSON.
        if (!parameter.stepTexts.empty())
            each["step_texts"] = parameter.stepTexts;
        params.push_back(std::move(each));
    }
    // ordered_json dumps keys in this insertion order; package_version is null when the
    // description has none.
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
    // The package version prints in hexadecimal, or as unknown when the description has none.
    std::printf("%s\n", shownPath(plugin).c_str());
    std::printf("manufacturer  %s\n", description.manufacturerName.c_str());
    std::printf("package       %s, version %s\n", joined(description.packageNames).c_str(),
                description.packageVersion ? hex(*description.packageVersion).c_str() : "unknown");
    for (const auto& effect : description.effects)
    {
        std::vector<std::string> names;
        for (const auto& name : effect.names)
            names.push_back("\"" + name + "\"");
        const uint32_t category = categoryOf(effect);
        std::printf("effect        %s: %s, category %s (%s)\n", effect.id.c_str(), joined(names).c_str(),
                    hex(category).c_str(), category == 0 ? "none" : joined(categoryNames(category)).c_str());
        for (size_t i = 0; i < effect.components.size(); ++i)
        {
            const PropertyMapRecord* properties = componentProperties(effect.components[i]);
            // Components are numbered from 1 in the text, though the JSON array indexes them from
            // 0.
            std::printf("  component %zu: %s in, %s out\n", i + 1,
                        stemText(propertyOr(properties, AAX_eProperty_InputStemFormat, 0)).c_str(),
                        stemText(propertyOr(properties, AAX_eProperty_OutputStemFormat, 0)).c_str());
            if (properties == nullptr)
                continue;
            for (const auto& [id, value] : properties->values)
                std::printf("    %-28s %4d  %s\n", propertyNameText(id).c_str(), id,
                            propertyValueText(id, value).c_str());
        }
    }
    // Any channel count other than 1 is called stereo here.
    std::printf("parameters (%s instance at %.0f Hz; values as the plug-in shows them):\n",
                channels == 1 ? "mono" : "stereo", kDescribeSampleRate);
    // The fixed widths keep columns aligned only while each field fits; a longer id, name or range
    // pushes the later columns right.
    std::printf("  %-16s %-16s %-16s %-6s %-10s %s\n", "id", "name", "range", "unit", "default", "steps");
    for (const auto& parameter : parameters)
        std::printf("  %-16s %-16s %-16s %-6s %-10s %d\n", parameter.info.id.c_str(),
                    parameter.info.name.c_str(), rangeText(parameter).c_str(),
                    parameter.unit.empty() ? "-" : parameter.unit.c_str(), parameter.defaultText.c_str(),
                    parameter.info.steps);
}

// parse throws before any plug-in is loaded. parametersOf destroys its instance before returning,
// so the instance never outlives the plugin, which is unloaded when describe returns.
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

// runReportingErrors turns any throw from parsing, loading or the plug-in into one line on
// standard error and exit status 2 or 1.
int runDescribeCommand(const std::vector<std::string>& args)
{
    return runReportingErrors("describe", describe, args);
}

} // namespace corvale::host
