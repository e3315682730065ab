// The screenshot's own X server and interrupts: a screenshot ended by a
// signal, or by its display going, leaves no temporary file and no process
// behind, and one whose hang-ups were ignored goes on.

#include "CommandLineFixture.h"

#include "InterruptCleanup.h"
#include "PluginInstance.h"
#include "ProcessDisplay.h"
#include "Screenshot.h"
#include "StateFile.h"
#include "WavFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>

#include <X11/Xlib.h>

#include <chrono>
#include <optional>

using namespace corvale::host;

namespace
{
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

    // Started in its session with the programs' folder first on $PATH.
    pid_t startWithOwnPrograms(const std::vector<std::string>& args,
                               const Inherited& inherited = inOwnSession()) const
    {
        Inherited withPrograms = inherited;
        withPrograms.environment.push_back(pathWithFirst(programs()));
        return start(args, withPrograms);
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
// Xlib's exit(), past the objects that own its files: exit status 1, a last
// line that says so without blaming the plug-in, and its temporary PNG is
// removed all the same. (The server, killed, leaves its socket, which the test
// removes.)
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
    // Stopped as it connects, it may also fail the connection itself.
    if (const size_t line = result.err.find("corvale-host screenshot: exit("); line != std::string::npos)
    {
        EXPECT_EQ(result.err.substr(line), "corvale-host screenshot: exit(1) was called while running the "
                                           "plug-in library " +
                                               kPlugin + ", before the command finished\n");
    }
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

// Perl that notes the descriptors its process holds, each with what it
// refers to (a pipe's or socket's number left out: "3:pipe"), on one line of
// the file at `path`.
std::string notingDescriptors(const std::string& path)
{
    return R"(opendir(my $fds, '/proc/self/fd') or die;
my $own = fileno($fds);
my @held = sort { $a <=> $b } grep { /^\d+$/ && $_ != $own } readdir($fds);
open(my $log, '>', ')" +
           path + R"(') or die;
print $log join(' ', map { "$_:" . (readlink("/proc/self/fd/$_") =~ s/:\[\d+\]$//r) } @held), "\n";
close($log);
)";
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

// The server holds none of the descriptors the command was given or opened:
// only /dev/null as its standard input, output and error, and the pipe on
// which it announces its display (3), also on a kernel without close_range
// (whose stand-in notes that it was called). The server's stand-in notes
// what it holds, then ends at once.
TEST_F(ScreenshotWithoutDisplay, TheServerHoldsNoneOfTheCommandsDescriptors)
{
    const std::string held = programs() + "/held", closeRangeCalls = programs() + "/close_range";
    writeProgram("Xvfb", standInServer(programs(), notingDescriptors(held) + "exit 1;\n"));
    writeText(path("given"), "input");
    Inherited inherited = inOwnSession();
    inherited.openFiles = {{5, path("leak"), O_WRONLY | O_CREAT | O_TRUNC}, {6, path("given"), O_RDONLY}};
    inherited.environment = {"CORVALE_CLOSE_RANGE_NOTES=" + closeRangeCalls};
    for (const bool closeRange : {true, false})
    {
        const std::string what = closeRange ? "with close_range" : "without close_range";
        fs::remove(held);
        fs::remove(closeRangeCalls);
        const pid_t pid =
            startWithOwnPrograms({"screenshot", kPlugin, path("out.png")},
                                 closeRange ? inherited : withPreloaded(CORVALE_NO_CLOSE_RANGE, inherited));
        const SessionEnder ender(pid);
        const Result result = finishWithin(pid, std::chrono::seconds(60), "with a server that ends at once");
        EXPECT_EQ(result.status, 1) << what << "\n" << result.err;
        EXPECT_EQ(result.err, "corvale-host screenshot: Xvfb did not start\n") << what;
        EXPECT_EQ(readText(held), "0:/dev/null 1:/dev/null 2:/dev/null 3:pipe\n") << what;
        EXPECT_EQ(fs::exists(closeRangeCalls), !closeRange) << what << ": the stand-in's close_range called";
    }
}
