#pragma once
// Screenshots of a plug-in's real window: the library is loaded and
// registered, one instance made, its parameters set as a host sets them, its
// view opened in a host window and serviced until the face has painted, and
// the window's pixels grabbed.

#include "HostWindow.h"
#include "InstanceView.h"

#include <string>
#include <utility>
#include <vector>

namespace corvale::host
{

// An X display for the process: the current one, or, when $DISPLAY is not
// set, a virtual one (Xvfb) started for the object's lifetime and made the
// process's $DISPLAY. Throws std::runtime_error when none can be had.
class ProcessDisplay
{
public:
    ProcessDisplay();
    ~ProcessDisplay();
    ProcessDisplay(const ProcessDisplay&) = delete;
    ProcessDisplay& operator=(const ProcessDisplay&) = delete;

    bool startedOwnServer() const noexcept { return mServer > 0; }

private:
    int mServer = 0; // the Xvfb process, when started here
};

struct ScreenshotOptions
{
    // Parameter (id or name) and the value as text, read by the plug-in.
    std::vector<std::pair<std::string, std::string>> settings;
    // The parameter (id or name) whose knob the pointer rests on; empty: none.
    std::string hover;
};

// Sets each parameter through the effect object: the text becomes a value by
// the plug-in's own GetParameterValueFromString and is set as a host sets it.
// Throws std::runtime_error naming the parameter or text it cannot use.
void setParameterByText(InstanceView& view, const std::string& idOrName, const std::string& text);

// The face of the plug-in at path with the options, exactly the GUI's view
// size. Needs a display (see ProcessDisplay); throws std::runtime_error with
// a one-line reason.
WindowPixels screenshotPlugin(const std::string& path, const ScreenshotOptions& options);

// Writes 8-bit RGB PNG; throws std::runtime_error when it cannot.
void writePng(const WindowPixels& pixels, const std::string& path);
// Reads a PNG written by writePng (or any 8-bit RGB or RGBA PNG); throws
// std::runtime_error when it cannot.
WindowPixels readPng(const std::string& path);

} // namespace corvale::host
