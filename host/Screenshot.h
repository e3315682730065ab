#pragma once
// Screenshots of a plug-in's real window: the library is loaded and
// registered, one instance made, its parameters set as a host sets them, its
// view opened in a host window and serviced until the face has painted, and
// the window's pixels grabbed. The face does not depend on where the pointer
// rested: one on the window's area is moved off it before the view is put
// in. A pointer the screenshot moved (off the window, or onto the hovered
// knob) is back where it was once the window goes, unless its user moved it
// meanwhile.

#include "HostWindow.h"
#include "InstanceView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvale::host
{

struct ScreenshotOptions
{
    // Called with the instance before its window opens, to set its
    // parameters as a host does; may throw, and then no window opens.
    std::function<void(InstanceView&)> setParameters;
    // The parameter id whose knob the pointer rests on (see faceControl);
    // empty: none.
    std::string hover;
};

// The face of the plug-in at path with the options, exactly the GUI's view
// size. Needs a display (see ProcessDisplay); throws std::runtime_error with
// a one-line reason.
WindowPixels screenshotPlugin(const std::string& path, const ScreenshotOptions& options);

// The pixels as an 8-bit RGB PNG file's bytes; throws std::runtime_error
// when libpng cannot encode them.
std::vector<uint8_t> encodePng(const WindowPixels& pixels);
// Reads a PNG written by encodePng (or any 8-bit RGB or RGBA PNG); throws
// std::runtime_error when it cannot.
WindowPixels readPng(const std::string& path);

} // namespace corvale::host
