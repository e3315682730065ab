#pragma once
// Screenshots of a plug-in's real window: the library is loaded and
// registered, one instance made, its parameters set as a host sets them, its
// view opened in a host window and serviced until the face has painted, and
// the window's pixels grabbed.

#include "HostWindow.h"
#include "InstanceView.h"
#include "InterruptCleanup.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace corvale::host
{

// An X display for the process: the current one, or, when $DISPLAY is not
// set, a virtual one (Xvfb) started for the object's lifetime and made the
// process's $DISPLAY. Throws std::runtime_error when none can be had: Xvfb
// cannot be run, or it does not announce a display and answer on it within
// kServerStartSeconds (it is then ended).
//
// The server started here is ended and waited for when the object goes, and
// when an interrupt ends the process (see InterruptCleanup): SIGTERM, and
// SIGKILL should it not end within a few seconds. Should the process die
// otherwise (SIGKILL, a crash), at any moment, the server ends by itself: it
// gets SIGTERM when the thread that made the object ends, and so when the
// process dies (the object is used by that thread, and goes before it
// ends). It also runs with -terminate, which ends it when its last client
// goes.
//
// While the object lives, SIGPIPE, when at its default, is caught by a
// handler that does nothing (see doingNothing): a write to a display that
// went fails, and Xlib ends the process with status 1, as it does when a
// read finds it gone, through exit(), which removes the noted files (see
// InterruptCleanup), rather than SIGPIPE, which would leave them. The
// programs the plug-in starts meanwhile have SIGPIPE at its default.
class ProcessDisplay
{
public:
    static constexpr int kServerStartSeconds = 10;

    ProcessDisplay();
    ~ProcessDisplay();
    ProcessDisplay(const ProcessDisplay&) = delete;
    ProcessDisplay& operator=(const ProcessDisplay&) = delete;

    bool startedOwnServer() const noexcept { return mServer > 0; }

private:
    class PipeSignalCaught
    {
    public:
        PipeSignalCaught() noexcept;
        ~PipeSignalCaught();
        PipeSignalCaught(const PipeSignalCaught&) = delete;
        PipeSignalCaught& operator=(const PipeSignalCaught&) = delete;

    private:
        bool mCaught;
    };

    // Ends the server and waits for it.
    void endServer() noexcept;

    PipeSignalCaught mPipeSignalCaught; // first, so that it is undone last
    pid_t mServer = 0;                  // the Xvfb process, when started here
    int mCleanupSlot = -1;
    _XDisplay* mConnection = nullptr; // to the server started here
};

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
