#pragma once
// What an interrupt (SIGINT, SIGTERM, SIGHUP) undoes before it ends the
// process: the temporary files the process made and the child processes it
// started. The process then ends as the first interrupt would have ended it,
// whatever other interrupt arrives during the cleanup.
//
// A child is ended with SIGTERM; one that has not ended kEndGraceSeconds
// later is ended with SIGKILL. So neither an interrupt nor endChild waits
// longer than that for a child, and an interrupt ends the process within
// that time even when the child ignores SIGTERM.
//
// A call of exit() that skips the objects owning the files and children
// (Xlib's, when the display's connection breaks; a plug-in's) undoes them
// too. Its status stays, except that exit(0) while a file or child is still
// noted, which comes before the work is done, ends the process with status 1
// and one line on standard error.
//
// Handlers are installed, when the first file or child is noted, only for
// the interrupts whose disposition is the default: one that is ignored
// (nohup, a background job) stays ignored, one that is handled stays
// handled. Paths and process ids are published in fixed storage beforehand
// (atomically, so that a handler or another thread reads whole entries), as
// a signal handler may only read it. Only the process that installed the
// handlers acts on them: a child forked from it inherits the handlers and
// the exit function, but not the files and children to undo, and ends as it
// would have without them.
//
// Only the main thread cleans up after an interrupt and ends the process; a
// thread the plug-in started that takes one passes it on to the main thread.
// So while the main thread defers interrupts (see InterruptsDeferred), none
// ends the process, whichever thread the system hands it to.

#include <csignal>
#include <string>
#include <sys/types.h>

namespace corvale::host
{

// Signals blocked in the calling thread for the object's lifetime; one that
// arrives meanwhile takes effect when it ends.
class SignalsBlocked
{
public:
    explicit SignalsBlocked(const sigset_t& signals) noexcept;
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

    // Whether the signal was blocked before.
    bool wasBlocked(int signal) const noexcept { return sigismember(&mPrevious, signal) == 1; }

private:
    sigset_t mPrevious;
};

class InterruptCleanup
{
public:
    // How long a child has to end after SIGTERM before it gets SIGKILL.
    static constexpr int kEndGraceSeconds = 3;

    // SIGINT, SIGTERM and SIGHUP.
    static sigset_t interrupts() noexcept;

    // The interrupts blocked in the calling thread for the object's
    // lifetime; one that arrives meanwhile takes effect when it ends.
    class InterruptsDeferred : public SignalsBlocked
    {
    public:
        InterruptsDeferred() noexcept : SignalsBlocked(interrupts()) {}
    };

    // Notes a file to remove; answers its slot, or -1 when the path is too
    // long or all slots are taken. Called with interrupts deferred, so that
    // none comes between making the file and noting it. An empty path notes
    // a file that has no name (O_TMPFILE) and goes with the process: nothing
    // is removed, but it is work under way for exit(0).
    static int addFile(const std::string& path) noexcept;
    // Forgets a file's slot (-1: none).
    static void removeFile(int slot) noexcept;

    // Notes a child process to end and wait for; answers its slot, or -1
    // when all are taken. Called with interrupts deferred from the start of
    // the child on.
    static int addChild(pid_t pid) noexcept;
    // Ends a child that addChild noted (SIGTERM, then SIGKILL when it has
    // not ended within kEndGraceSeconds), waits for it and forgets its slot
    // (-1: none). An interrupt meanwhile ends the child and the process;
    // interrupts are deferred only from forgetting the child to having
    // waited for it, so that its id is never signalled once it may belong
    // to another process.
    static void endChild(pid_t pid, int slot) noexcept;
};

} // namespace corvale::host
