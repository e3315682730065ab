/*
 * Runs the screenshot command: parse turns the arguments into Arguments, and screenshot refuses
 * standard output and an output that is the plug-in library before anything is loaded. It then
 * resolves --hover to a knob's parameter id and gives screenshotPlugin a callback that applies
 * each --set through the instance. The window is captured while a ProcessDisplay lives, then
 * encoded as PNG into a ReplacementFile that moveIntoPlace puts in place only after the write.
 * runReportingErrors wraps the whole so that a failure becomes one line and an answer.
 */
#include "ScreenshotCommand.h"

#include "CommandOptions.h"
#include "ErrorReports.h"
#include "LoadedPlugin.h"
#include "ParameterTexts.h"
#include "OutputFiles.h"
#include "ProcessDisplay.h"
#include "Screenshot.h"
#include "ShownPath.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

namespace corvale::host
{

const char* const kScreenshotUsage = "screenshot PLUGIN OUT.png [--set NAME=TEXT]... [--hover NAME]";
const std::vector<CommandOption> kScreenshotOptions = {
    kSetOption,
    {"hover", "NAME", "rests the pointer on this parameter's knob, which shows its value\n"},
};

namespace
{
struct Arguments
{
    std::string plugin;
    std::string output;
    std::vector<Setting> settings;
    std::optional<std::string> hover; // a name to find, also when it is empty
};

Arguments parse(const std::vector<std::string>& args)
{
    // The 2 asks for the two positional arguments, PLUGIN and OUT.png, which are indexed below.
    const ParsedCommandLine line = parseCommandLine(kScreenshotOptions, args, 2, kScreenshotUsage);
    Arguments parsed;
    // Options come in command-line order, so settings apply in that order, and a repeated --hover
    // keeps the last one.
    for (const auto& [name, value] : line.options)
    {
        if (name == kSetOption.name)
            parsed.settings.push_back(splitSetting(value));
        else if (name == "hover")
            parsed.hover = value;
    }
    parsed.plugin = line.positional[0];
    parsed.output = line.positional[1];
    return parsed;
}

// The parameter id of the knob that `idOrName` names, as --set finds a parameter.
std::string hoveredKnob(const std::string& idOrName)
{
    std::vector<std::pair<std::string, std::string>> knobs;
    for (const auto& control : kFaceControls)
        knobs.emplace_back(control.parameterID, control.name);
    // Each pair is (parameter id, name), and findByIdOrName answers the index of the one matched,
    // so a knob can be named either way.
    return knobs[findByIdOrName(knobs, idOrName, "knob")].first;
}

int screenshot(const std::vector<std::string>& args)
{
    const Arguments parsed = parse(args);
    refuseStandardOutput("the PNG", parsed.output);
    OutputPlace place = checkOutputPath(parsed.output);
    refuseSameFile("the output", place, "the plug-in library", parsed.plugin);
    const std::string plugin = loadablePath(parsed.plugin);
    ScreenshotOptions options;
    if (parsed.hover)
        options.hover = hoveredKnob(*parsed.hover);
    // The callback holds parsed by reference, which outlives screenshotPlugin because parsed lives
    // until screenshot returns.
    options.setParameters = [&parsed](InstanceView& view)
    {
        applySettings(view.effect(), parsed.settings,
                      [&view](const std::string& id, double value)
                      {
                          const AAX_Result result =
                              view.effect()->SetParameterNormalizedValue(id.c_str(), value);
                          // The instance is serviced after each change, so the window paints the
                          // value, and the SetParameterNormalizedValue result is handed back to
                          // applySettings.
                          view.service();
                          return result;
                      });
    };

    // Made first, so that a place the picture cannot go is found at once.
    ReplacementFile output(std::move(place));
    // Declared outside the block so that the pixels outlive the display.
    WindowPixels pixels;
    {
        // A server started here is gone before the picture is written.
        const ProcessDisplay display;
        pixels = screenshotPlugin(plugin, options);
    }
    output.writeAll(encodePng(pixels));
    moveIntoPlace({&output});
    // These notes go to standard error only after the file is in place, since they describe the
    // file written.
    for (const std::string& line : output.attributesNotCarried())
        std::fprintf(stderr, "corvale-host screenshot: %s\n", line.c_str());
    std::printf("%s: the plug-in's window, %d x %d\n", shownPath(parsed.output).c_str(), pixels.width,
                pixels.height);
    return 0;
}
} // namespace

int runScreenshotCommand(const std::vector<std::string>& args)
{
    return runReportingErrors("screenshot", screenshot, args);
}

} // namespace corvale::host
