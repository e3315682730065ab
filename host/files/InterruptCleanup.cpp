#include "InterruptCleanup.h"

#include "ShownPath.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
constexpr std::array<int, 3> kInterrupts{SIGINT, SIGTERM, SIGHUP};
// A command's outputs.
constexpr int kFileSlots = 4;
// The screenshot's X server.
constexpr int kChildSlots = 1;

// A file slot's state: its path is whole, and read, only while it is noted.
enum FileState : int
{
    kFree,
    kWriting,
    kNoted,
};

char sFiles[kFileSlots][PATH_MAX]{};
// The device and inode a file must have to be removed, where its inode is
// not 0; set with its path.
dev_t sFileDevices[kFileSlots]{};
ino_t sFileInodes[kFileSlots]{};
std::atomic<int> sFileStates[kFileSlots]{};
// The children's ids; 0 where a slot is free.
std::atomic<pid_t> sChildren[kChildSlots]{};
// The process that installed the handlers, the only one they act in.
std::atomic<pid_t> sOwner{0};
// The command that runs (a literal), or null; its plug-in library's path, as
// a message shows it, is whole, and read, only while sPluginNamed is set.
std::atomic<const char*> sCommand{nullptr};
char sPlugin[PATH_MAX]{};
std::atomic<bool> sPluginNamed{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "a signal handler reads the tables");

bool ownedHere() noexcept
{
    return getpid() == sOwner.load(std::memory_order_acquire);
}

timespec secondsFromNow(int seconds) noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += seconds;
    return now;
}

bool passed(const timespec& deadline) noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Polls until a child has ended (it is not waited for: its id stays its
// own) or the deadline has passed; false in the second case. Only what a
// signal handler may call (waitid is a system call, as waitpid is).
bool endedBy(pid_t child, const timespec& deadline) noexcept
{
    constexpr timespec kPoll{0, 10'000'000};
    while (true)
    {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        {
            if (info.si_pid == child)
                return true;
        }
        else if (errno != EINTR)
            return true; // not a child of this process (any more)
        if (passed(deadline))
            return false;
        nanosleep(&kPoll, nullptr);
    }
}

void waitFor(pid_t child) noexcept
{
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}

bool anythingNoted() noexcept
{
    for (const auto& state : sFileStates)
        if (state.load(std::memory_order_acquire) == kNoted)
            return true;
    for (const auto& child : sChildren)
        if (child.load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

// Removes the noted files, then ends each noted child and waits for it
// (endWithGrace); in the process that noted them only. Only what a signal
// handler may call.
void cleanUp() noexcept
{
    if (!ownedHere())
        return;
    // Taken from the table, so that each is ended and waited for once.
    pid_t children[kChildSlots]{};
    for (int slot = 0; slot < kChildSlots; ++slot)
        children[slot] = sChildren[slot].exchange(0, std::memory_order_acq_rel);
    for (int slot = 0; slot < kFileSlots; ++slot)
        if (sFileStates[slot].load(std::memory_order_acquire) == kNoted)
        {
            struct stat status
            {
            };
            if (sFiles[slot][0] != '\0' && (sFileInodes[slot] == 0 || (lstat(sFiles[slot], &status) == 0 &&
                                                                       status.st_dev == sFileDevices[slot] &&
                                                                       status.st_ino == sFileInodes[slot])))
                unlink(sFiles[slot]);
            sFileStates[slot].store(kFree, std::memory_order_release);
        }
    // A child ends its own way (an X server removes its socket); the
    // process ends once it has, or once it was killed.
    for (const pid_t child : children)
        if (child > 0)
        {
            InterruptCleanup::endWithGrace(child);
            waitFor(child);
        }
}

// exit() ends the process without unwinding the stack, so the objects that
// own the files and children do not clean up: Xlib calls it when the
// connection to the display breaks, and a plug-in may call it. A process
// that returns from main has finished its command, and has nothing noted
// left, by then; one that calls exit() before has not done its work.
void onExit(int status, void*) noexcept
{
    if (!ownedHere())
        return;
    const InterruptCleanup::InterruptsDeferred deferred;
    const char* command = sCommand.load(std::memory_order_acquire);
    const bool unfinished = command != nullptr || (status == 0 && anythingNoted());
    cleanUp();
    if (!unfinished)
        return;
    const char* const space = command != nullptr ? " " : "";
    if (command == nullptr)
        command = "";
    if (sPluginNamed.load(std::memory_order_acquire))
        std::fprintf(stderr,
                     "%s%s%s: exit(%d) was called while running the plug-in library %s, before the "
                     "command finished\n",
                     program_invocation_short_name, space, command, status, sPlugin);
    else
        std::fprintf(stderr, "%s%s%s: exit(%d) was called before the command finished\n",
                     program_invocation_short_name, space, command, status);
    _exit(1);
}

void onInterrupt(int signal)
{
    // Another thread (one the plug-in started) passes the signal on to the
    // main thread, whose id is the process's, and goes on: so the cleanup
    // and the end happen on the main thread, and wait while it defers the
    // interrupts, whichever thread the system hands the signal to.
    // Blocking the interrupts in the other threads instead would hold only
    // for threads started while they were blocked, not for those the
    // plug-in starts later, with whatever mask it has then.
    if (gettid() != getpid())
    {
        const int error = errno;
        tgkill(getpid(), getpid(), signal);
        errno = error;
        return;
    }
    cleanUp();
    // The handler runs with the interrupts blocked, so one that arrived
    // during the cleanup waits. This signal, raised again and unblocked
    // alone, ends the process as soon as it is unblocked: the first
    // interrupt decides how the process ends.
    struct sigaction byDefault
    {
    };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void installExitFunction() noexcept
{
    static const bool installed = []
    {
        sOwner.store(getpid(), std::memory_order_release);
        on_exit(onExit, nullptr);
        return true;
    }();
    (void)installed;
}

void installHandlers() noexcept
{
    installExitFunction();
    static const bool installed = []
    {
        struct sigaction ours
        {
        };
        ours.sa_handler = onInterrupt;
        // One handler at a time; a thread that only passes the signal on
        // goes on with what it was doing.
        ours.sa_mask = InterruptCleanup::interrupts();
        ours.sa_flags = SA_RESTART;
        for (const int signal : kInterrupts)
            replaceDefault(signal, ours);
        return true;
    }();
    (void)installed;
}

void doNothing(int) {}
} // namespace

bool replaceDefault(int signal, const struct sigaction& action) noexcept
{
    struct sigaction current
    {
    };
    if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return false;
    return sigaction(signal, &action, nullptr) == 0;
}

struct sigaction doingNothing() noexcept
{
    struct sigaction action
    {
    };
    action.sa_handler = doNothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

InterruptCleanup::CommandRunning::CommandRunning(const char* command) noexcept
{
    installExitFunction();
    sPluginNamed.store(false, std::memory_order_release);
    sCommand.store(command, std::memory_order_release);
}

InterruptCleanup::CommandRunning::~CommandRunning()
{
    sCommand.store(nullptr, std::memory_order_release);
    sPluginNamed.store(false, std::memory_order_release);
}

void InterruptCleanup::CommandRunning::namePlugin(const std::string& path)
{
    sPluginNamed.store(false, std::memory_order_release);
    const std::string shown = shownPath(path);
    if (shown.size() >= PATH_MAX)
        return;
    sPlugin[shown.copy(sPlugin, shown.size())] = '\0';
    sPluginNamed.store(true, std::memory_order_release);
}

sigset_t InterruptCleanup::interrupts() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterrupts)
        sigaddset(&set, signal);
    return set;
}

SignalsBlocked::SignalsBlocked(const sigset_t& signals) noexcept
{
    pthread_sigmask(SIG_BLOCK, &signals, &mPrevious);
}

SignalsBlocked::~SignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr);
}

int InterruptCleanup::addFile(const std::string& path, dev_t device, ino_t inode) noexcept
{
    installHandlers();
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < kFileSlots; ++slot)
    {
        int free = kFree;
        if (!sFileStates[slot].compare_exchange_strong(free, kWriting, std::memory_order_acquire))
            continue;
        sFiles[slot][path.copy(sFiles[slot], path.size())] = '\0';
        sFileDevices[slot] = device;
        sFileInodes[slot] = inode;
        sFileStates[slot].store(kNoted, std::memory_order_release);
        return slot;
    }
    return -1;
}

void InterruptCleanup::removeFile(int slot) noexcept
{
    if (slot >= 0 && slot < kFileSlots)
        sFileStates[slot].store(kFree, std::memory_order_release);
}

int InterruptCleanup::addChild(pid_t pid) noexcept
{
    installHandlers();
    for (int slot = 0; slot < kChildSlots; ++slot)
    {
        pid_t free = 0;
        if (sChildren[slot].compare_exchange_strong(free, pid, std::memory_order_acq_rel))
            return slot;
    }
    return -1;
}

void InterruptCleanup::endWithGrace(pid_t child) noexcept
{
    kill(child, SIGTERM);
    if (!endedBy(child, secondsFromNow(kEndGraceSeconds)))
        kill(child, SIGKILL);
}

void InterruptCleanup::endChild(pid_t pid, int slot) noexcept
{
    if (pid <= 0)
        return;
    endWithGrace(pid);
    const InterruptsDeferred deferred;
    if (slot >= 0 && slot < kChildSlots)
        sChildren[slot].store(0, std::memory_order_release);
    waitFor(pid);
}

} // namespace corvale::host
