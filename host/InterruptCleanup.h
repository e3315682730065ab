#pragma once
// What an interrupt (SIGINT, SIGTERM, SIGHUP) undoes before it ends the
// process: the temporary files the process made and the child processes it
// started. The process then ends as the signal would have ended it. A call
// of exit() that skips the objects owning them (Xlib's, when the display's
// connection breaks) undoes them too.
//
// Handlers are installed, when the first file or child is noted, only for
// the interrupts whose disposition is the default: one that is ignored
// (nohup, a background job) stays ignored, one that is handled stays
// handled. Paths and process ids are copied into fixed storage beforehand,
// as a signal handler may only read it.
//
// Only the main thread cleans up and ends the process; a thread the plug-in
// started that takes an interrupt passes it on to the main thread. So while
// the main thread holds the interrupts off (see Held), none ends the process,
// whichever thread the system hands it to.

#include <csignal>
#include <string>
#include <sys/types.h>

namespace corvale::host
{

class InterruptCleanup
{
public:
    // SIGINT, SIGTERM and SIGHUP.
    static sigset_t interrupts() noexcept;

    // The interrupts held off in the calling thread for the object's
    // lifetime; one that arrives meanwhile takes effect when the hold ends.
    class Held
    {
    public:
        Held() noexcept;
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        sigset_t mPrevious;
    };

    // Notes a file to remove; answers its slot, or -1 when the path is too
    // long or all slots are taken. Called with interrupts held off, so that
    // none comes between making the file and noting it.
    static int addFile(const std::string& path) noexcept;
    // Forgets a file's slot (-1: none).
    static void removeFile(int slot) noexcept;

    // Notes a child process to end (SIGTERM) and wait for; answers its slot,
    // or -1 when all are taken. Called with interrupts held off from the
    // start of the child on.
    static int addChild(pid_t pid) noexcept;
    // Ends a child that addChild noted (SIGTERM), waits for it and forgets
    // its slot (-1: none), with interrupts held off, so that its id is never
    // signalled once it may belong to another process.
    static void endChild(pid_t pid, int slot) noexcept;
};

} // namespace corvale::host
