#pragma once
// The X display a screenshot needs: the process's own, or a virtual one
// (Xvfb) started, watched and ended here.

#include "InterruptCleanup.h"

#include <sys/types.h>

struct _XDisplay;

namespace corvale::host
{

// An X display for the process: the current one, or, when $DISPLAY is not
// set, a virtual one (Xvfb) started for the object's lifetime and made the
// process's $DISPLAY. Throws std::runtime_error when none can be had: Xvfb
// cannot be run, or it does not announce a display and answer on it within
// kServerStartSeconds (it is then ended). The server holds none of the
// process's descriptors: its standard input, output and error are
// /dev/null, and its only other one is the pipe on which it announces its
// display.
//
// The server started here is ended and waited for when the object goes, and
// when an interrupt ends the process (see InterruptCleanup), as
// InterruptCleanup::endWithGrace ends a child. Should the process die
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

} // namespace corvale::host
