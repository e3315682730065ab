#include "ScreenshotCommand.h"

#include "CommandSupport.h"
#include "OutputFiles.h"
#include "Screenshot.h"

#include <cstdio>
#include <stdexcept>

namespace corvale::host
{

const char* const kScreenshotUsage = "screenshot PLUGIN OUT.png [--set NAME=TEXT]... [--hover NAME]";

namespace
{
struct Arguments
{
    std::string plugin;
    std::string output;
    std::vector<Setting> settings;
    std::string hover;
};

Arguments parse(const std::vector<std::string>& args)
{
    Arguments parsed;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (endsOptions(args, i, positional))
            break;
        if (arg == "--set" || arg == "--hover")
        {
            if (i + 1 == args.size())
                throw UsageError(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--hover")
                parsed.hover = value;
            else
                parsed.settings.push_back(splitSetting(value));
        }
        else if (arg.rfind("--", 0) == 0)
            throw UsageError("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        throw UsageError(std::string("usage: corvale-host ") + kScreenshotUsage);
    parsed.plugin = positional[0];
    parsed.output = positional[1];
    return parsed;
}

// The parameter id of the knob that `idOrName` names, as --set finds a parameter.
std::string hoveredKnob(const std::string& idOrName)
{
    std::vector<std::pair<std::string, std::string>> knobs;
    for (const auto& control : kFaceControls)
        knobs.emplace_back(control.parameterID, control.name);
    return knobs[findByIdOrName(knobs, idOrName, "knob")].first;
}

int screenshot(const std::vector<std::string>& args)
{
    const Arguments parsed = parse(args);
    refuseStandardOutput("the PNG", parsed.output);
    checkOutputPath(parsed.output);
    refuseSameFile("the output", parsed.output, "the plug-in library", parsed.plugin);
    const std::string plugin = loadablePath(parsed.plugin);
    ScreenshotOptions options;
    if (!parsed.hover.empty())
        options.hover = hoveredKnob(parsed.hover);
    options.setParameters = [&parsed](InstanceView& view)
    {
        applySettings(view.effect(), parsed.settings,
                      [&view](const std::string& id, double value)
                      {
                          const AAX_Result result =
                              view.effect()->SetParameterNormalizedValue(id.c_str(), value);
                          view.service();
                          return result;
                      });
    };

    // Made first, so that a place the picture cannot go is found at once.
    ReplacementFile output(parsed.output);
    WindowPixels pixels;
    {
        // A server started here is gone before the picture is written.
        const ProcessDisplay display;
        pixels = screenshotPlugin(plugin, options);
    }
    output.writeAll(encodePng(pixels));
    moveIntoPlace({&output});
    std::printf("%s: the plug-in's window, %d x %d\n", parsed.output.c_str(), pixels.width, pixels.height);
    return 0;
}
} // namespace

int runScreenshotCommand(const std::vector<std::string>& args)
{
    return runReportingErrors("screenshot", screenshot, args);
}

} // namespace corvale::host
