#include "ProcessDisplay.h"

#include "InterruptCleanup.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace corvale::host
{

namespace
{
// Xvfb picks a free display and writes its number to this descriptor.
constexpr int kDisplayFd = 3;

// The paths execvp tries for a program: each folder of $PATH (the system's
// default path when it is not set), in order; an empty one is the current
// folder.
std::vector<std::string> programPaths(const std::string& program)
{
    std::string folders;
    if (const char* path = std::getenv("PATH"); path != nullptr)
        folders = path;
    else
    {
        folders.resize(confstr(_CS_PATH, nullptr, 0));
        confstr(_CS_PATH, folders.data(), folders.size());
        folders.resize(std::strlen(folders.c_str()));
    }
    std::vector<std::string> paths;
    for (size_t at = 0;;)
    {
        const size_t end = std::min(folders.find(':', at), folders.size());
        const std::string folder = folders.substr(at, end - at);
        paths.push_back((folder.empty() ? "." : folder) + "/" + program);
        if (end == folders.size())
            return paths;
        at = end + 1;
    }
}

// All that the server's process needs between fork and exec, made before
// the fork: a process forked from one that may run other threads may only
// make the calls a signal handler may make.
struct ServerLaunch
{
    std::vector<const char*> paths; // as programPaths gives them
    const char* const* argv;
    char* const* envp;
    int displayFd;       // the pipe's end for the display number
    int errorFd;         // the pipe's end for an error number, close-on-exec
    pid_t parent;        // the process starting the server
    int descriptorLimit; // the process's limit on open descriptors
};

// Where an error number goes from the forked process: written to the error
// pipe, it ends the process.
[[noreturn]] void failLaunch(int errorFd, int error) noexcept
{
    (void)!write(errorFd, &error, sizeof error);
    _exit(127);
}

// Closes every descriptor above kDisplayFd but `kept`: with close_range, or,
// where the kernel has none, one by one below `limit`. Only what a signal
// handler may call.
void closeAboveDisplayFd(int kept, int limit) noexcept
{
    const auto closeRange = [](unsigned first, unsigned last)
    { return first > last || close_range(first, last, 0) == 0; };
    if (closeRange(kDisplayFd + 1, kept - 1) && closeRange(kept + 1, ~0U))
        return;
    for (int fd = kDisplayFd + 1; fd < limit; ++fd)
        if (fd != kept)
            close(fd);
}

// The forked process: ties its life to the thread that forked it, moves the
// pipe's end to kDisplayFd, closes every other descriptor but the error
// pipe's (which closes on exec) so that the server holds none of the
// command's, sets /dev/null as its standard descriptors, a process group of
// its own, no signal blocked and the interrupts at their default, and runs
// the server. Only what a signal handler may call.
[[noreturn]] void runServer(const ServerLaunch& launch) noexcept
{
    // SIGTERM when the thread that forked ends; a parent that ended before
    // this took effect has left the process to another.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        failLaunch(launch.errorFd, errno);
    if (getppid() != launch.parent)
        _exit(127);
    int errorFd = launch.errorFd;
    if (errorFd <= kDisplayFd && (errorFd = fcntl(errorFd, F_DUPFD_CLOEXEC, kDisplayFd + 1)) < 0)
        _exit(127);
    // The pipe's end before the standard descriptors, as it may be one of
    // them; without close-on-exec (dup2 onto itself would keep it).
    if (launch.displayFd == kDisplayFd ? fcntl(kDisplayFd, F_SETFD, 0) != 0
                                       : dup2(launch.displayFd, kDisplayFd) < 0)
        failLaunch(errorFd, errno);
    closeAboveDisplayFd(errorFd, launch.descriptorLimit);
    const int modes[] = {O_RDONLY, O_WRONLY, O_WRONLY};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    {
        const int null = open("/dev/null", modes[fd]);
        if (null < 0 || (null != fd && (dup2(null, fd) < 0 || close(null) != 0)))
            failLaunch(errorFd, errno);
    }
    // A terminal's signals (Ctrl-C, a hang-up) reach the command alone,
    // which ends the server itself, or goes on with it when it ignores the
    // signal (nohup).
    if (setpgid(0, 0) != 0)
        failLaunch(errorFd, errno);
    // No handler of the parent's may run here once signals are let in; the
    // interrupts at their default also where the parent ignores them, so
    // that SIGTERM ends the server.
    const sigset_t atDefault = InterruptCleanup::interrupts();
    for (int signal = 1; signal < NSIG; ++signal)
    {
        struct sigaction current
        {
        };
        if (signal == SIGKILL || signal == SIGSTOP || sigaction(signal, nullptr, &current) != 0)
            continue;
        const bool handled = (current.sa_flags & SA_SIGINFO) != 0 ||
                             (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (handled || sigismember(&atDefault, signal) == 1)
        {
            struct sigaction byDefault
            {
            };
            byDefault.sa_handler = SIG_DFL;
            sigemptyset(&byDefault.sa_mask);
            sigaction(signal, &byDefault, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // As execvp searches: a path that cannot be run for want of permission
    // is reported only when no other one runs.
    int error = ENOENT;
    for (const char* path : launch.paths)
    {
        execve(path, const_cast<char* const*>(launch.argv), launch.envp);
        if (errno == EACCES)
            error = EACCES;
        else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV &&
                 errno != ETIMEDOUT)
        {
            error = errno;
            break;
        }
    }
    failLaunch(errorFd, error);
}

// Every signal that can be blocked.
sigset_t allSignals() noexcept
{
    sigset_t all;
    sigfillset(&all);
    return all;
}

// A pipe's two ends, closed with the object unless taken.
struct Pipe
{
    Pipe()
    {
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot start Xvfb: " + std::string(std::strerror(errno)));
    }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    void closeEnd(int end) noexcept
    {
        if (fds[end] >= 0)
            close(std::exchange(fds[end], -1));
    }

    int fds[2]{-1, -1};
};

// Ends a server that has not answered by a deadline, from a thread of its
// own, as InterruptCleanup::endWithGrace ends a child. The server is only
// signalled here, never waited for: its owner waits for it after disarm().
// An interrupt that the main thread takes meanwhile (inside XOpenDisplay)
// ends the server and waits for it itself, then ends the process; a signal
// sent from here in that moment may reach a process that took the id.
class ServerDeadline
{
public:
    ServerDeadline(pid_t server, std::chrono::steady_clock::time_point deadline)
        : mThread([this, server, deadline] { watch(server, deadline); })
    {
    }
    ~ServerDeadline() { disarm(); }
    ServerDeadline(const ServerDeadline&) = delete;
    ServerDeadline& operator=(const ServerDeadline&) = delete;

    // Stops watching and answers whether the deadline had passed; if it
    // had, only once the server has ended or was sent SIGKILL.
    bool disarm() noexcept
    {
        if (mThread.joinable())
        {
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                mDisarmed = true;
            }
            mChanged.notify_one();
            mThread.join();
        }
        return mPassed;
    }

private:
    void watch(pid_t server, std::chrono::steady_clock::time_point deadline)
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            if (mChanged.wait_until(lock, deadline, [this] { return mDisarmed; }))
                return;
            mPassed = true;
        }
        InterruptCleanup::endWithGrace(server);
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDisarmed = false;
    bool mPassed = false;
    std::thread mThread; // last, as it uses the others
};

// Reads the display number the server writes ("N\n") until the deadline;
// answers ":N", or an empty name when the server ends or the deadline passes
// first (`timedOut` tells which).
std::string announcedDisplay(int fd, std::chrono::steady_clock::time_point deadline, bool& timedOut)
{
    std::string name = ":";
    timedOut = false;
    constexpr size_t kLongest = 16;
    while (name.size() < kLongest)
    {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            timedOut = true;
        if (ready <= 0)
            return {};
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 1 && c == '\n' && name.size() > 1)
            return name;
        if (n != 1 || std::isdigit(static_cast<unsigned char>(c)) == 0)
            return {};
        name += c;
    }
    return {};
}
} // namespace

ProcessDisplay::PipeSignalCaught::PipeSignalCaught() noexcept
    : mCaught(replaceDefault(SIGPIPE, doingNothing()))
{
}

ProcessDisplay::PipeSignalCaught::~PipeSignalCaught()
{
    if (mCaught)
        std::signal(SIGPIPE, SIG_DFL);
}

ProcessDisplay::ProcessDisplay()
{
    if (const char* current = std::getenv("DISPLAY"); current != nullptr && *current != '\0')
        return;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kServerStartSeconds);
    Pipe display;
    Pipe launchError;
    const std::string displayFd = std::to_string(kDisplayFd);
    const char* const argv[] = {"Xvfb",      "-displayfd", displayFd.c_str(), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp",        "-terminate",      nullptr};
    const std::vector<std::string> paths = programPaths(argv[0]);
    const int descriptorLimit = static_cast<int>(std::clamp<long>(sysconf(_SC_OPEN_MAX), 0, INT_MAX));
    ServerLaunch launch{{}, argv, environ, display.fds[1], launchError.fds[1], getpid(), descriptorLimit};
    for (const auto& path : paths)
        launch.paths.push_back(path.c_str());

    pid_t pid = 0;
    int forkError = 0;
    {
        // No signal between starting the server and noting it, and none
        // handled in the forked process before it has reset its handlers.
        const SignalsBlocked blocked(allSignals());
        pid = fork();
        if (pid == 0)
            runServer(launch);
        forkError = errno;
        if (pid > 0)
        {
            mServer = pid;
            mCleanupSlot = InterruptCleanup::addChild(pid);
        }
    }
    if (pid < 0)
        throw std::runtime_error("cannot start Xvfb: " + std::string(std::strerror(forkError)));
    display.closeEnd(1);
    launchError.closeEnd(1);

    try
    {
        // The error pipe closes when the server runs, or brings the reason
        // it could not be run.
        int error = 0;
        ssize_t n = 0;
        while ((n = read(launchError.fds[0], &error, sizeof error)) < 0 && errno == EINTR)
        {
        }
        if (n == static_cast<ssize_t>(sizeof error))
            throw std::runtime_error("cannot start Xvfb: " + std::string(std::strerror(error)));

        bool timedOut = false;
        const std::string name = announcedDisplay(display.fds[0], deadline, timedOut);
        if (name.empty())
            throw std::runtime_error(timedOut ? "Xvfb announced no display within " +
                                                    std::to_string(kServerStartSeconds) + " seconds"
                                              : "Xvfb did not start");
        // XOpenDisplay waits for good on a server that takes the connection
        // but never answers: ended at the deadline, it fails the connection.
        ServerDeadline serverDeadline(mServer, deadline);
        mConnection = XOpenDisplay(name.c_str());
        if (serverDeadline.disarm())
        {
            // Made just as the time ran out, to a server now ending: closed
            // by its descriptor, as XCloseDisplay would end the process.
            if (mConnection != nullptr)
                close(ConnectionNumber(std::exchange(mConnection, nullptr)));
            throw std::runtime_error("Xvfb did not answer on display " + name + " within " +
                                     std::to_string(kServerStartSeconds) + " seconds");
        }
        if (mConnection == nullptr)
            throw std::runtime_error("cannot connect to Xvfb's display " + name);
        setenv("DISPLAY", name.c_str(), 1);
    }
    catch (...)
    {
        endServer();
        throw;
    }
}

ProcessDisplay::~ProcessDisplay()
{
    if (mServer <= 0)
        return;
    // Closed while the server runs: Xlib ends the process when a connection
    // breaks.
    XCloseDisplay(mConnection);
    endServer();
    unsetenv("DISPLAY");
}

void ProcessDisplay::endServer() noexcept
{
    if (mServer > 0)
        InterruptCleanup::endChild(std::exchange(mServer, 0), std::exchange(mCleanupSlot, -1));
}

} // namespace corvale::host
