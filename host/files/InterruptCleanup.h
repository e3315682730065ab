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
// too. While a command runs (see CommandRunning), any exit() ends the
// process with status 1 and one line on standard error that names the
// command and its plug-in library; outside one, its status stays, except
// that exit(0) while a file or child is still noted, which comes before the
// work is done, ends the process with status 1 and one line.
//
// Handlers are installed, when the first file or child is noted, only for
// the interrupts whose disposition is the default (see replaceDefault).
// Paths and process ids are published in fixed storage beforehand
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

private:
    sigset_t mPrevious;
};

// Gives the signal `action` when its disposition is the default, and only
// then: one that is ignored (nohup, a background job) stays ignored, one
// that is handled stays handled. Answers whether it did.
bool replaceDefault(int signal, const struct sigaction& action) noexcept;

// A handler that does nothing, for a signal that must not end the process
// while what raised it is reported otherwise: a write past the file-size
// limit (SIGXFSZ) fails with EFBIG, one to a closed pipe or socket (SIGPIPE)
// with EPIPE. Unlike an ignored or blocked signal, a caught one is at its
// default again in the programs the process starts (exec resets it).
struct sigaction doingNothing() noexcept;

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

    // A command's run, from its start to its end (the object's lifetime):
    // an exit() meanwhile, by whatever code calls it (a plug-in in a static
    // constructor, an entry point or a thread of its own; Xlib when the
    // display's connection breaks), comes before the command finished. It
    // undoes the noted files and children, and ends the process with status
    // 1 and one line on standard error: "PROGRAM COMMAND: exit(N) was called
    // while running the plug-in library PATH, before the command finished"
    // (without the library when none is named yet).
    class CommandRunning
    {
    public:
        // `command` (a literal) must outlive the object.
        explicit CommandRunning(const char* command) noexcept;
        ~CommandRunning();
        CommandRunning(const CommandRunning&) = delete;
        CommandRunning& operator=(const CommandRunning&) = delete;

        // Names the plug-in library the command runs, as the command line
        // gave it, in the line as a message shows a path (see shownPath;
        // not named when that is PATH_MAX bytes or more); called before the
        // library is loaded, as its static constructors may call exit().
        static void namePlugin(const std::string& path);
    };

    // Notes a file to remove; answers its slot, or -1 when the path is too
    // long or all slots are taken. Called with interrupts deferred, so that
    // none comes between making the file and noting it. An empty path notes
    // a file that has no name (O_TMPFILE) and goes with the process: nothing
    // is removed, but it is work under way for exit(0). With an inode (not
    // 0), the path is removed only while it holds that device and inode.
    static int addFile(const std::string& path, dev_t device = 0, ino_t inode = 0) noexcept;
    // Forgets a file's slot (-1: none).
    static void removeFile(int slot) noexcept;

    // Ends a child process: SIGTERM, then SIGKILL should it not have ended
    // kEndGraceSeconds later. Returns once it has ended, or once SIGKILL is
    // sent; it is not waited for, so that its id stays its own until its
    // owner waits for it. Only what a signal handler may call.
    static void endWithGrace(pid_t child) noexcept;

    // Notes a child process to end and wait for; answers its slot, or -1
    // when all are taken. Called with interrupts deferred from the start of
    // the child on.
    static int addChild(pid_t pid) noexcept;
    // Ends a child that addChild noted (endWithGrace), waits for it and
    // forgets its slot (-1: none). An interrupt meanwhile ends the child and
    // the process; interrupts are deferred only from forgetting the child to
    // having waited for it, so that its id is never signalled once it may
    // belong to another process.
    static void endChild(pid_t pid, int slot) noexcept;
};

} // namespace corvale::host
