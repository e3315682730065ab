#include "ScreenshotCommand.h"

#include "Screenshot.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace corvale::host
{

namespace
{
constexpr const char* kUsage = "usage: screenshot PLUGIN OUT.png [--set NAME=TEXT]... [--hover NAME]";

struct Arguments
{
    std::string plugin;
    std::string output;
    ScreenshotOptions options;
};

Arguments parse(const std::vector<std::string>& args)
{
    Arguments parsed;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (arg == "--set" || arg == "--hover")
        {
            if (i + 1 == args.size())
                throw std::invalid_argument(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--hover")
            {
                parsed.options.hover = value;
                continue;
            }
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                throw std::invalid_argument("--set needs NAME=TEXT, not \"" + value + "\"");
            parsed.options.settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
        else if (arg.rfind("--", 0) == 0)
            throw std::invalid_argument("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        throw std::invalid_argument(kUsage);
    parsed.plugin = positional[0];
    parsed.output = positional[1];
    return parsed;
}
} // namespace

int runScreenshotCommand(const std::vector<std::string>& args)
{
    try
    {
        const Arguments parsed = parse(args);
        const ProcessDisplay display;
        const WindowPixels pixels = screenshotPlugin(parsed.plugin, parsed.options);
        writePng(pixels, parsed.output);
        std::printf("%s: the plug-in's window, %d x %d\n", parsed.output.c_str(), pixels.width,
                    pixels.height);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "screenshot: %s\n", error.what());
        return 2;
    }
}

} // namespace corvale::host
