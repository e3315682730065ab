#include "InterruptCleanup.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
constexpr std::array<int, 3> kInterrupts{SIGINT, SIGTERM, SIGHUP};
constexpr int kFileSlots = 4;
constexpr int kChildSlots = 2;

char sFiles[kFileSlots][4096]{};
volatile std::sig_atomic_t sFileUsed[kFileSlots]{};
volatile pid_t sChildren[kChildSlots]{};
volatile std::sig_atomic_t sChildUsed[kChildSlots]{};

void waitFor(pid_t child) noexcept
{
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}

// Ends the noted children, removes the noted files, and waits for the
// children. Only what a signal handler may call.
void cleanUp() noexcept
{
    for (int slot = 0; slot < kChildSlots; ++slot)
        if (sChildUsed[slot] != 0)
            kill(sChildren[slot], SIGTERM);
    for (int slot = 0; slot < kFileSlots; ++slot)
        if (sFileUsed[slot] != 0)
        {
            unlink(sFiles[slot]);
            sFileUsed[slot] = 0;
        }
    // A child ends its own way (an X server removes its socket); the
    // process ends once it has.
    for (int slot = 0; slot < kChildSlots; ++slot)
        if (sChildUsed[slot] != 0)
        {
            waitFor(sChildren[slot]);
            sChildUsed[slot] = 0;
        }
}

// exit() ends the process without unwinding the stack, so the objects that
// own the files and children do not clean up: Xlib calls it when the
// connection to the display breaks. A process that returns from main has
// nothing noted left by then.
void onExit() noexcept
{
    const InterruptCleanup::Held held;
    cleanUp();
}

void onInterrupt(int signal)
{
    // Another thread (one the plug-in started) passes the signal on to the
    // main thread, whose id is the process's, and goes on: so the cleanup
    // and the end happen on the main thread, and wait while it holds the
    // interrupts off, whichever thread the system hands the signal to.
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
    // The handler runs with the interrupts blocked: the signal raised again
    // ends the process when it returns.
    struct sigaction byDefault
    {
    };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

void installHandlers() noexcept
{
    static const bool installed = []
    {
        std::atexit(onExit);
        for (const int signal : kInterrupts)
        {
            struct sigaction current
            {
            };
            if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction ours
            {
            };
            ours.sa_handler = onInterrupt;
            // One handler at a time; a thread that only passes the signal on
            // goes on with what it was doing.
            ours.sa_mask = InterruptCleanup::interrupts();
            ours.sa_flags = SA_RESTART;
            sigaction(signal, &ours, nullptr);
        }
        return true;
    }();
    (void)installed;
}
} // namespace

sigset_t InterruptCleanup::interrupts() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterrupts)
        sigaddset(&set, signal);
    return set;
}

InterruptCleanup::Held::Held() noexcept
{
    const sigset_t held = interrupts();
    pthread_sigmask(SIG_BLOCK, &held, &mPrevious);
}

InterruptCleanup::Held::~Held()
{
    pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr);
}

int InterruptCleanup::addFile(const std::string& path) noexcept
{
    installHandlers();
    for (int slot = 0; slot < kFileSlots; ++slot)
        if (sFileUsed[slot] == 0 && path.size() < sizeof sFiles[slot])
        {
            std::memcpy(sFiles[slot], path.c_str(), path.size() + 1);
            sFileUsed[slot] = 1;
            return slot;
        }
    return -1;
}

void InterruptCleanup::removeFile(int slot) noexcept
{
    if (slot >= 0)
        sFileUsed[slot] = 0;
}

int InterruptCleanup::addChild(pid_t pid) noexcept
{
    installHandlers();
    for (int slot = 0; slot < kChildSlots; ++slot)
        if (sChildUsed[slot] == 0)
        {
            sChildren[slot] = pid;
            sChildUsed[slot] = 1;
            return slot;
        }
    return -1;
}

void InterruptCleanup::endChild(pid_t pid, int slot) noexcept
{
    const Held held;
    kill(pid, SIGTERM);
    waitFor(pid);
    if (slot >= 0)
        sChildUsed[slot] = 0;
}

} // namespace corvale::host
