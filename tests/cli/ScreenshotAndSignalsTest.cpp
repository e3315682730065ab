// Interrupts and the screenshot's own X server: a render or a screenshot
// ended by a signal leaves no temporary file and no process behind, and one
// whose interrupts were ignored goes on.

#include "CommandLineFixture.h"

#include "InterruptCleanup.h"
#include "PluginInstance.h"
#include "Screenshot.h"
#include "StateFile.h"
#include "WavFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <sstream>

using namespace corvale::host;

// An interrupt removes the temporary files and ends the render as the signal
// does; a hang-up that was ignored when the render started (nohup) stays
// ignored, and the render completes. The render is stopped while it runs,
// so the signal always arrives mid-render.
TEST_F(CommandLine, InterruptsEndARenderCleanlyUnlessTheyWereIgnored)
{
    // One frame a block makes the render last long enough to be stopped.
    const int frames = 96000 * 2;
    writeAudio(path("in.wav"), noise(2, frames, 2), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const struct
    {
        int signal;
        bool hangupIgnored;
        bool completes;
    } cases[] = {
        {SIGTERM, false, false}, {SIGINT, false, false}, {SIGHUP, false, false}, {SIGHUP, true, true}};
    for (const auto& c : cases)
    {
        const std::string what =
            std::string(strsignal(c.signal)) + (c.hangupIgnored ? ", hang-up ignored" : "");
        writeText(path("out.wav"), "precious");
        fs::remove(path("s.state"));
        const std::set<std::string> before = files();

        const pid_t pid = start(
            {"render", kPlugin, path("in.wav"), path("out.wav"), "--block", "1", "--save", path("s.state")},
            {RLIM_INFINITY, c.hangupIgnored});
        ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << what << ": the render ended before it was stopped";
        kill(pid, c.signal);
        kill(pid, SIGCONT);
        const Result result = finishWithin(pid, std::chrono::seconds(60), "after " + what);
        if (c.completes)
        {
            EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
            EXPECT_EQ(readAudio(path("out.wav")).info.frames, frames) << what;
            EXPECT_TRUE(fs::exists(path("s.state"))) << what;
        }
        else
        {
            EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
            EXPECT_EQ(files(), before) << what;
            EXPECT_EQ(readText(path("out.wav")), "precious") << what;
        }
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << what << ": " << name;
    }
}

namespace
{
// A file of /proc, which is gone, or cannot be read, when its process is.
std::string procText(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return n < 0 ? std::string() : text;
}

// A process as /proc shows it.
struct ProcessEntry
{
    pid_t pid;
    char state;
    std::string name;
};

// The processes, zombies included, in a session.
std::vector<ProcessEntry> sessionProcesses(pid_t session)
{
    std::vector<ProcessEntry> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error))
    {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = procText(entry.path() / "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue; // gone meanwhile
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long parent = 0, group = 0, inSession = 0;
        fields >> state >> parent >> group >> inSession;
        if (inSession == session)
            found.push_back({std::stoi(pid), state, stat.substr(open + 1, close - open - 1)});
    }
    return found;
}

std::string listed(const std::vector<ProcessEntry>& processes)
{
    std::string text;
    for (const auto& process : processes)
        text += " " + process.name + " (" + std::to_string(process.pid) + ", " + process.state + ")";
    return text;
}

// The X server among a session's processes, or 0.
pid_t xServerIn(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            return process.pid;
    return 0;
}

// The threads the plug-in started in a process: those it named. (The
// process's own, and a sanitizer's, keep the process's name.)
std::vector<pid_t> pluginThreadsOf(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    const std::string name = procText(tasks + std::to_string(pid) + "/comm");
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(tasks, error))
        if (const std::string comm = procText(entry.path() / "comm"); !comm.empty() && comm != name)
            threads.push_back(std::stoi(entry.path().filename().string()));
    return threads;
}

// The inodes of the sockets a process holds open.
std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// Waits until a process that need not be the test's child has ended, for
// `limit` at most; false when it still runs. (A minute only keeps a test from
// hanging.)
bool waitUntilEnded(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return errno == ESRCH;
    pollfd readable{ended, POLLIN, 0};
    const bool done = poll(&readable, 1, static_cast<int>(limit.count() * 1000)) == 1;
    close(ended);
    return done;
}

// What remains of a session whose first process has ended: an X server, even
// one that has ended and is not waited for (the command waits for its own),
// and any process still running once those that end by themselves have (the
// plug-in's framework asks gsettings for the desktop's theme). A process
// that has ended is waited for by the system's init, or not at all in some
// containers.
std::vector<ProcessEntry> leftOfSession(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name != "Xvfb" && process.state != 'Z')
            waitUntilEnded(process.pid);
    std::vector<ProcessEntry> left;
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb" || process.state != 'Z')
            left.push_back(process);
    return left;
}

// Waits until `reached` holds, for `limit` at most; false, with a failure
// that names `what`, when it does not.
bool waitFor(const std::function<bool()>& reached, const std::string& what,
             std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reached())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "waited " << limit.count() << " s for " << what << " in vain";
            return false;
        }
        usleep(1000);
    }
    return true;
}

// The bound Unix sockets of the system that have a name: name by socket
// inode. A name in the abstract namespace starts with "@", a path in the
// file system with "/".
std::map<std::string, std::string> unixSocketNames()
{
    std::map<std::string, std::string> paths;
    std::istringstream table(procText("/proc/net/unix"));
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path;
        if (!path.empty())
            paths[inode] = path;
    }
    return paths;
}

// A socket file as it is when taken: another made at its path since (a
// later server's) is not the same.
struct SocketFile
{
    std::string path;
    ino_t inode = 0;
    timespec changed{};

    bool operator==(const SocketFile& other) const
    {
        return path == other.path && inode == other.inode && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<SocketFile> socketFileAt(const std::string& path)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return SocketFile{path, status.st_ino, status.st_ctim};
}

// The names of the sockets a process has bound.
std::vector<std::string> socketNamesOf(pid_t pid)
{
    const auto bound = unixSocketNames();
    std::vector<std::string> names;
    for (const auto& inode : socketsOf(pid))
        if (const auto found = bound.find(inode); found != bound.end())
            names.push_back(found->second);
    return names;
}

// The sockets in the file system that a process has bound: an X server's
// display sockets (/tmp/.X11-unix/X<n>). (Xvfb makes no lock file when it
// picks its display itself.)
std::vector<SocketFile> socketFilesOf(pid_t server)
{
    std::vector<SocketFile> files;
    for (const auto& name : socketNamesOf(server))
        if (name.front() == '/')
            if (const auto file = socketFileAt(name))
                files.push_back(*file);
    return files;
}

// Those of the socket files that are left as they were taken, with no
// socket bound at them: a server that ends removes its own, one ended by
// force leaves it. (A later server's at the same path is another file.)
std::vector<std::string> leftSockets(const std::vector<SocketFile>& files)
{
    std::set<std::string> bound;
    for (const auto& [inode, name] : unixSocketNames())
        bound.insert(name);
    std::vector<std::string> left;
    for (const auto& file : files)
        if (socketFileAt(file.path) == file && bound.count(file.path) == 0)
            left.push_back(file.path);
    return left;
}

// The display (":N") that the X server in a session serves, from the name
// of a socket it listens on; empty before it listens. (Its socket in the
// file system may be gone: a server that starts meanwhile and tries the same
// display removes it before it finds the display taken.)
std::string displayIn(pid_t session)
{
    const std::string sockets = "/tmp/.X11-unix/X";
    if (const pid_t server = xServerIn(session); server != 0)
        for (const auto& name : socketNamesOf(server))
            if (const size_t at = name.find(sockets); at <= 1)
                return ":" + name.substr(at + sockets.size());
    return {};
}

// The top-level windows mapped on the display that a command in a session
// started, as an X client of the test's own sees them: connected once the
// display has its socket, it is told of each map and unmap as it happens,
// so that a window open for a moment is not missed. A display that goes
// meanwhile is no error, and does not end the test's process.
class MappedWindows
{
public:
    explicit MappedWindows(pid_t session) : mSession(session) {}
    ~MappedWindows() { disconnect(); }
    MappedWindows(const MappedWindows&) = delete;
    MappedWindows& operator=(const MappedWindows&) = delete;

    // Whether one is mapped now, as far as the server has told.
    bool any()
    {
        if (mConnection == nullptr)
            connect();
        while (mConnection != nullptr && XPending(mConnection) > 0)
        {
            XEvent event{};
            XNextEvent(mConnection, &event);
            if (event.type == MapNotify)
                mMapped.insert(event.xmap.window);
            else if (event.type == UnmapNotify)
                mMapped.erase(event.xunmap.window);
            else if (event.type == DestroyNotify)
                mMapped.erase(event.xdestroywindow.window);
        }
        return !mMapped.empty();
    }

    void disconnect()
    {
        if (mConnection != nullptr)
            XCloseDisplay(std::exchange(mConnection, nullptr));
    }

private:
    void connect()
    {
        const std::string display = displayIn(mSession);
        if (display.empty())
            return;
        std::signal(SIGPIPE, SIG_IGN);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSetIOErrorHandler([](Display*) { return 0; });
        if ((mConnection = XOpenDisplay(display.c_str())) == nullptr)
            return;
        XSetIOErrorExitHandler(
            mConnection, [](Display*, void*) {}, nullptr);
        // Told of changes first, then asked what is there already.
        const Window root = DefaultRootWindow(mConnection);
        XSelectInput(mConnection, root, SubstructureNotifyMask);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(mConnection, root, &rootReturn, &parent, &children, &count) != 0)
        {
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(mConnection, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    mMapped.insert(children[i]);
            }
            XFree(children);
        }
    }

    pid_t mSession;
    Display* mConnection = nullptr;
    std::set<Window> mMapped;
};

// $PATH with a folder first while the object lives, for the programs that
// a command started meanwhile runs.
class ProgramsFirst
{
public:
    explicit ProgramsFirst(const std::string& folder)
    {
        if (const char* path = std::getenv("PATH"); path != nullptr)
            mPrevious = path;
        setenv("PATH", (folder + ":" + mPrevious).c_str(), 1);
    }
    ~ProgramsFirst() { setenv("PATH", mPrevious.c_str(), 1); }
    ProgramsFirst(const ProgramsFirst&) = delete;
    ProgramsFirst& operator=(const ProgramsFirst&) = delete;

private:
    std::string mPrevious;
};

// On every path out of a test, ends what a command started in a session of
// its own left: the command (stopped or not; waited for unless the test
// did), its X server, which is in a process group of its own, and anything
// else; then removes the display sockets of a server it had to kill.
class SessionEnder
{
public:
    explicit SessionEnder(pid_t session) : mSession(session) {}
    ~SessionEnder()
    {
        const auto processes = sessionProcesses(mSession);
        std::vector<SocketFile> sockets;
        for (const auto& process : processes)
            if (process.name == "Xvfb")
                for (const auto& file : socketFilesOf(process.pid))
                    sockets.push_back(file);
        for (const auto& process : processes)
            kill(process.pid, SIGKILL);
        for (const auto& process : processes)
            if (process.pid == mSession)
                waitpid(mSession, nullptr, 0);
            else
                waitUntilEnded(process.pid);
        for (const auto& path : leftSockets(sockets))
            fs::remove(path);
    }
    SessionEnder(const SessionEnder&) = delete;
    SessionEnder& operator=(const SessionEnder&) = delete;

private:
    pid_t mSession;
};
} // namespace

// A screenshot without a display, in a session of its own, where all it
// starts can be found.
class ScreenshotWithoutDisplay : public CommandLine
{
protected:
    static Inherited inOwnSession(bool hangupIgnored = false)
    {
        Inherited inherited;
        inherited.noDisplay = true;
        inherited.ownSession = true;
        inherited.hangupIgnored = hangupIgnored;
        return inherited;
    }

    // Started, then stopped once it is connected to the display it started.
    pid_t startConnected(bool hangupIgnored = false) const
    {
        const pid_t pid = start({"screenshot", kPlugin, path("out.png")}, inOwnSession(hangupIgnored));
        EXPECT_TRUE(stopWhen(
            pid, [&] { return !socketsOf(pid).empty(); }, "the connection to its display"))
            << "the screenshot ended before it was stopped";
        return pid;
    }

    // A folder for programs a command runs in place of the system's (see
    // ProgramsFirst), made beside the test's files, not among them.
    std::string programs() const
    {
        const fs::path folder = dir / "bin";
        fs::create_directories(folder);
        return folder.string();
    }

    // Started in its session with the programs' folder first on $PATH.
    pid_t startWithOwnPrograms(const std::vector<std::string>& args) const
    {
        const ProgramsFirst first(programs());
        return start(args, inOwnSession());
    }

    // Writes an executable script to the programs' folder.
    void writeProgram(const std::string& name, const std::string& script) const
    {
        const fs::path program = fs::path(programs()) / name;
        writeText(program, script);
        fs::permissions(program, fs::perms::owner_all);
    }

    // How long a command may take to end once its server is ended.
    static constexpr auto kEnding = std::chrono::seconds(InterruptCleanup::kEndGraceSeconds + 5);
};

// An interrupt at any moment of a screenshot without a display removes the
// temporary PNG, ends the display the command started and waits for it, and
// ends the command as the signal does; so does one that a thread other than
// the main thread takes. The command runs in a session of its own, where
// anything it leaves running would be found.
TEST_F(ScreenshotWithoutDisplay, InterruptsEndItAndTheDisplayItStarted)
{
    const std::set<std::string> before = files();
    const Inherited inherited = inOwnSession();
    std::optional<MappedWindows> windows; // the command's, for the case at hand
    const struct
    {
        const char* what;
        std::function<bool(pid_t)> reached;
        bool serverRuns; // by then, for certain
    } moments[] = {
        {"once the temporary PNG exists", [&](pid_t pid) { return writingOutput(pid, "out.png"); }, false},
        {"once Xvfb runs", [](pid_t pid) { return xServerIn(pid) != 0; }, true},
        {"once connected to the display", [](pid_t pid) { return !socketsOf(pid).empty(); }, true},
        {"once the window is open", [&](pid_t) { return windows->any(); }, true},
        {"once the window is open and the plug-in runs a thread",
         [&](pid_t pid) { return windows->any() && !pluginThreadsOf(pid).empty(); }, true},
    };
    struct Case
    {
        size_t moment;
        int signal;
        bool toAnotherThread;
    };
    std::vector<Case> cases;
    for (size_t moment = 0; moment + 1 < std::size(moments); ++moment)
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            cases.push_back({moment, signal, false});
    cases.push_back({std::size(moments) - 1, SIGTERM, true});

    for (const auto& c : cases)
    {
        const std::string what = std::string(strsignal(c.signal)) + " " + moments[c.moment].what +
                                 (c.toAnotherThread ? ", to another thread" : "");
        const pid_t pid = start({"screenshot", kPlugin, path("out.png")}, inherited);
        const SessionEnder ender(pid);
        windows.emplace(pid);
        ASSERT_TRUE(stopWhen(
            pid, [&] { return moments[c.moment].reached(pid); }, moments[c.moment].what))
            << what << ": the screenshot ended before it was stopped";
        windows.reset();
        // The server goes on starting while the command is stopped, until
        // it has made its display's socket.
        if (moments[c.moment].serverRuns)
        {
            ASSERT_TRUE(waitFor([&] { return !displayIn(pid).empty(); }, "the display's sockets"))
                << what << ":" << listed(sessionProcesses(pid));
        }
        const std::vector<SocketFile> sockets = socketFilesOf(xServerIn(pid));
        if (c.toAnotherThread)
        {
            const auto threads = pluginThreadsOf(pid);
            ASSERT_FALSE(threads.empty()) << what;
            EXPECT_EQ(tgkill(pid, threads.front(), c.signal), 0) << what;
        }
        else
            kill(pid, c.signal);
        kill(pid, SIGCONT);
        const Result result = finishWithin(pid, kEnding, "after " + what);
        EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
        EXPECT_EQ(files(), before) << what;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        EXPECT_EQ(leftSockets(sockets), std::vector<std::string>{}) << what;
    }
}

// A screenshot that fails after its display started ends the display too.
// It is stopped once its server runs, so that the test knows it started,
// and goes on once the server has made its socket.
TEST_F(ScreenshotWithoutDisplay, AFailureEndsTheDisplayItStarted)
{
    writeText(path("text.aaxdll"), "not a library");
    const std::set<std::string> before = files();
    const Inherited inherited = inOwnSession();
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"screenshot", kPlugin, path("out.png"), "--set", "Volume=5"}, "unknown parameter \"Volume\""},
        {{"screenshot", kPlugin, path("out.png"), "--set", "Mix=loud"}, "Mix cannot be set to \"loud\""},
        {{"screenshot", path("text.aaxdll"), path("out.png")}, "cannot load"},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const pid_t pid = start(c.args, inherited);
        const SessionEnder ender(pid);
        ASSERT_TRUE(stopWhen(
            pid, [&] { return xServerIn(pid) != 0; }, "its Xvfb"))
            << what << ": no server was started";
        const pid_t server = xServerIn(pid);
        ASSERT_TRUE(waitFor([&] { return !displayIn(pid).empty(); }, "the display's sockets"))
            << what << ":" << listed(sessionProcesses(pid));
        const std::vector<SocketFile> sockets = socketFilesOf(server);
        kill(pid, SIGCONT);
        const Result result = finishWithin(pid, std::chrono::seconds(60), "failing: " + what);
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
        EXPECT_TRUE(waitUntilEnded(server, std::chrono::seconds(5))) << what << ": Xvfb still runs";
        EXPECT_EQ(leftSockets(sockets), std::vector<std::string>{}) << what;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        EXPECT_EQ(files(), before) << what;
    }
}

// Killed outright (SIGKILL, or a crash) at any moment after its server
// started, the command cannot clean up, but the server ends by itself: it
// gets SIGTERM when the command dies, also before the command connected to
// it, and ends as usual, its socket removed. (A named temporary PNG, where
// the file system makes no unnamed file, stays.)
TEST_F(ScreenshotWithoutDisplay, TheDisplayOfAKilledScreenshotEndsByItself)
{
    const struct
    {
        const char* what;
        std::function<bool(pid_t)> reached;
    } moments[] = {
        {"once Xvfb runs, before the command connected to it",
         [](pid_t pid) { return xServerIn(pid) != 0 && socketsOf(pid).empty(); }},
        {"once connected to the display", [](pid_t pid) { return !socketsOf(pid).empty(); }},
    };
    for (const auto& moment : moments)
    {
        const pid_t pid = start({"screenshot", kPlugin, path("out.png")}, inOwnSession());
        const SessionEnder ender(pid);
        ASSERT_TRUE(stopWhen(
            pid, [&] { return moment.reached(pid); }, moment.what))
            << moment.what << ": the screenshot ended before it was stopped";
        const pid_t server = xServerIn(pid);
        ASSERT_NE(server, 0) << moment.what << ":" << listed(sessionProcesses(pid));
        ASSERT_TRUE(waitFor([&] { return !displayIn(pid).empty(); }, "the display's sockets"))
            << moment.what << ":" << listed(sessionProcesses(pid));
        const std::vector<SocketFile> sockets = socketFilesOf(server);
        kill(pid, SIGKILL);
        EXPECT_EQ(finishWithin(pid, std::chrono::seconds(10), "after SIGKILL").status, 128 + SIGKILL);
        EXPECT_TRUE(waitUntilEnded(server, std::chrono::seconds(10)))
            << moment.what << ": Xvfb still runs after the command was killed";
        EXPECT_EQ(leftSockets(sockets), std::vector<std::string>{}) << moment.what;
        for (const auto& name : files())
            if (name.rfind("out.png.tmp-", 0) == 0)
                fs::remove(dir / name);
    }
}

// Under nohup a hang-up of the terminal, which reaches the command's whole
// process group, leaves the screenshot running: the display it started is
// in a group of its own, and is ended by the command when it is done.
TEST_F(ScreenshotWithoutDisplay, AHangUpLeavesItRunningUnderNohup)
{
    const pid_t pid = startConnected(true);
    const SessionEnder ender(pid);
    kill(-pid, SIGHUP);
    kill(pid, SIGCONT);
    const Result result = finishWithin(pid, std::chrono::seconds(60), "after a hang-up it ignores");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readPng(path("out.png")).width, 700);
    const auto left = leftOfSession(pid);
    EXPECT_TRUE(left.empty()) << "left:" << listed(left);
}

// A display that goes while the screenshot uses it ends the command through
// Xlib's exit(), past the objects that own its files: exit status 1, and its
// temporary PNG is removed all the same. (The server, killed, leaves its
// socket, which the test removes.)
TEST_F(ScreenshotWithoutDisplay, ADisplayThatGoesLeavesNoTemporaryFile)
{
    const std::set<std::string> before = files();
    const pid_t pid = startConnected();
    const SessionEnder ender(pid);
    const pid_t server = xServerIn(pid);
    ASSERT_NE(server, 0) << listed(sessionProcesses(pid));
    const std::vector<SocketFile> sockets = socketFilesOf(server);
    kill(server, SIGKILL);
    EXPECT_TRUE(waitUntilEnded(server, std::chrono::seconds(10))) << "Xvfb outlived SIGKILL";
    kill(pid, SIGCONT);
    const Result result = finishWithin(pid, std::chrono::seconds(60), "after its display went");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(files(), before);
    const auto left = leftOfSession(pid);
    EXPECT_TRUE(left.empty()) << "left:" << listed(left);
    for (const auto& path : leftSockets(sockets))
        fs::remove(path);
}

namespace
{
// A display number that nothing serves, has locked or listens on.
int unusedDisplay()
{
    const std::string listening = procText("/proc/net/unix");
    for (int display = 7000;; ++display)
    {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        if (!fs::exists(socket) && !fs::exists("/tmp/.X" + std::to_string(display) + "-lock") &&
            listening.find(socket + "\n") == std::string::npos)
            return display;
    }
}

// A stand-in for Xvfb that does not serve and survives SIGTERM, so that only
// SIGKILL ends it. In `folder`, it makes the file "ready" once its handler
// for SIGTERM is in place, and notes each SIGTERM in "terms". `body` runs
// next, then it waits for good.
std::string standInServer(const std::string& folder, const std::string& body)
{
    return "#!/usr/bin/perl\n"
           "use Socket;\n"
           "$SIG{TERM} = sub { open(my $log, '>>', '" +
           folder + "/terms'); print $log \"TERM\\n\"; close($log); };\n" + "open(my $ready, '>', '" +
           folder + "/ready'); close($ready);\n" + body + "sleep 1 while 1;\n";
}

// Perl that writes a display number to descriptor 3, as Xvfb announces its
// display.
std::string announcing(int display)
{
    return "open(my $fd, '>&=', 3) or die; print $fd \"" + std::to_string(display) + "\\n\"; close($fd);\n";
}
} // namespace

// A server that never announces its display, announces one it does not
// serve, takes the connection but never answers, or ends at once, makes the
// screenshot fail with one line and status 1 within the time the server has
// to start and to end: the server, which survives SIGTERM, is killed and
// waited for, and neither a process nor the temporary PNG is left.
TEST_F(ScreenshotWithoutDisplay, AServerThatDoesNotServeIsAFailure)
{
    const int display = unusedDisplay();
    const std::string name = ":" + std::to_string(display);
    const std::string seconds = std::to_string(ProcessDisplay::kServerStartSeconds) + " seconds";
    const struct
    {
        const char* what;
        std::string body;
        std::string message;
    } cases[] = {
        {"never announces a display", "", "Xvfb announced no display within " + seconds},
        {"announces a display it does not serve", announcing(display),
         "cannot connect to Xvfb's display " + name},
        {"takes the connection but never answers",
         "socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die;\n"
         "bind($s, pack_sockaddr_un(\"\\0/tmp/.X11-unix/X" +
             std::to_string(display) + "\")) or die;\nlisten($s, 5) or die;\n" + announcing(display),
         "Xvfb did not answer on display " + name + " within " + seconds},
        {"ends at once", "exit 1;\n", "Xvfb did not start"},
    };
    for (const auto& c : cases)
    {
        writeProgram("Xvfb", standInServer(programs(), c.body));
        const pid_t pid = startWithOwnPrograms({"screenshot", kPlugin, path("out.png")});
        const SessionEnder ender(pid);
        const Result result =
            finishWithin(pid, std::chrono::seconds(ProcessDisplay::kServerStartSeconds) + kEnding,
                         "with a server that " + std::string(c.what));
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.err, "corvale-host screenshot: " + c.message + "\n") << c.what;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << c.what << ", left:" << listed(left);
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << c.what << ": " << name;
    }
}

// An interrupt while the screenshot waits for a server that does not start
// ends it within the time the server has to end after SIGTERM, as the signal
// does; the first interrupt decides, also when another comes while the
// server is being ended.
TEST_F(ScreenshotWithoutDisplay, AnInterruptEndsTheWaitForAServer)
{
    const std::string ready = programs() + "/ready", terms = programs() + "/terms";
    writeProgram("Xvfb", standInServer(programs(), ""));
    const struct
    {
        int signal;
        int then; // once the server got SIGTERM; 0: none
    } cases[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGHUP, 0}, {SIGTERM, SIGHUP}, {SIGINT, SIGHUP}};
    for (const auto& c : cases)
    {
        const std::string what = std::string(strsignal(c.signal)) +
                                 (c.then != 0 ? std::string(", then ") + strsignal(c.then) : "");
        fs::remove(ready);
        fs::remove(terms);
        const pid_t pid = startWithOwnPrograms({"screenshot", kPlugin, path("out.png")});
        const SessionEnder ender(pid);
        ASSERT_TRUE(waitFor([&] { return fs::exists(ready); }, "the server")) << what;
        kill(pid, c.signal);
        if (c.then != 0)
        {
            ASSERT_TRUE(waitFor([&] { return fs::exists(terms); }, "SIGTERM to the server")) << what;
            kill(pid, c.then);
        }
        const Result result = finishWithin(pid, kEnding, "after " + what);
        EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << what << ": " << name;
    }
}
