// Interrupts and the screenshot's own X server: a render or a screenshot
// ended by a signal leaves no temporary file and no process behind, and one
// whose interrupts were ignored goes on.

#include "CommandLineFixture.h"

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
        const Result result = finish(pid);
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

// The threads of a process.
std::vector<pid_t> threadsOf(pid_t pid)
{
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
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

// The bound Unix sockets of the system that are in the file system: path by
// socket inode.
std::map<std::string, std::string> unixSocketPaths()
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
        if (!path.empty() && path.front() == '/')
            paths[inode] = path;
    }
    return paths;
}

// Waits until a process that need not be the test's child has ended; a
// minute only keeps a test from hanging.
bool waitUntilEnded(pid_t pid)
{
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return errno == ESRCH;
    pollfd readable{ended, POLLIN, 0};
    const bool done = poll(&readable, 1, 60000) == 1;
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

// A file as it is now: another file made at its path since is not the same.
struct FileIdentity
{
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};

    static std::optional<FileIdentity> of(const std::string& path)
    {
        struct stat status
        {
        };
        if (::stat(path.c_str(), &status) != 0)
            return std::nullopt;
        return FileIdentity{path, status.st_dev, status.st_ino, status.st_ctim};
    }
    bool stillThere() const
    {
        const auto now = of(path);
        return now && now->device == device && now->inode == inode && now->changed.tv_sec == changed.tv_sec &&
               now->changed.tv_nsec == changed.tv_nsec;
    }
};

// The files of the displays that the X servers in a session serve: their
// sockets, and their lock files (/tmp/.X<n>-lock) where a server makes one.
std::vector<FileIdentity> displayFiles(pid_t session)
{
    const auto bound = unixSocketPaths();
    std::vector<FileIdentity> files;
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            for (const auto& inode : socketsOf(process.pid))
                if (const auto found = bound.find(inode); found != bound.end())
                {
                    const std::string& socket = found->second;
                    const std::string lock = "/tmp/.X" + socket.substr(socket.rfind('X') + 1) + "-lock";
                    for (const auto& path : {socket, lock})
                        if (auto identity = FileIdentity::of(path))
                            files.push_back(*identity);
                }
    return files;
}

// The display files that are still there: a server ended by force leaves
// them.
std::vector<std::string> stillThere(const std::vector<FileIdentity>& files)
{
    std::vector<std::string> paths;
    for (const auto& file : files)
        if (file.stillThere())
            paths.push_back(file.path);
    return paths;
}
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
        EXPECT_TRUE(stopWhen(pid, [&] { return !socketsOf(pid).empty(); }))
            << "the screenshot ended before it was stopped";
        return pid;
    }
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
    const struct
    {
        const char* what;
        std::function<bool(pid_t)> reached;
    } moments[] = {
        {"once the temporary PNG exists", [&](pid_t) { return temporaryFileOf("out.png"); }},
        {"once Xvfb runs", [](pid_t pid) { return xServerIn(pid) != 0; }},
        {"once connected to the display", [](pid_t pid) { return !socketsOf(pid).empty(); }},
        {"once the window is open (the plug-in runs a thread)",
         [](pid_t pid) { return threadsOf(pid).size() > 1; }},
    };
    struct Case
    {
        size_t moment;
        int signal;
        bool toAnotherThread;
    };
    std::vector<Case> cases;
    for (size_t moment = 0; moment < std::size(moments); ++moment)
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            cases.push_back({moment, signal, false});
    cases.push_back({std::size(moments) - 1, SIGTERM, true});

    for (const auto& c : cases)
    {
        const std::string what = std::string(strsignal(c.signal)) + " " + moments[c.moment].what +
                                 (c.toAnotherThread ? ", to another thread" : "");
        const pid_t pid = start({"screenshot", kPlugin, path("out.png")}, inherited);
        ASSERT_TRUE(stopWhen(pid, [&] { return moments[c.moment].reached(pid); }))
            << what << ": the screenshot ended before it was stopped";
        const std::vector<FileIdentity> display = displayFiles(pid);
        if (c.toAnotherThread)
        {
            const auto threads = threadsOf(pid);
            const auto other =
                std::find_if(threads.begin(), threads.end(), [&](pid_t tid) { return tid != pid; });
            ASSERT_NE(other, threads.end()) << what;
            EXPECT_EQ(tgkill(pid, *other, c.signal), 0) << what;
        }
        else
            kill(pid, c.signal);
        kill(pid, SIGCONT);
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
        EXPECT_EQ(files(), before) << what;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        EXPECT_EQ(stillThere(display), std::vector<std::string>{}) << what;
    }
}

// A screenshot that fails after its display started ends the display too.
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
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        EXPECT_EQ(files(), before) << what;
    }
}

// Killed outright (SIGKILL, or a crash), the command cannot clean up, but
// the display it started ends by itself once the command's connections to
// it are gone. (Its temporary PNG stays.)
TEST_F(ScreenshotWithoutDisplay, TheDisplayOfAKilledScreenshotEndsByItself)
{
    const pid_t pid = startConnected();
    const pid_t server = xServerIn(pid);
    ASSERT_NE(server, 0) << listed(sessionProcesses(pid));
    const std::vector<FileIdentity> display = displayFiles(pid);
    kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid).status, 128 + SIGKILL);
    EXPECT_TRUE(waitUntilEnded(server)) << "Xvfb still runs after the command was killed";
    EXPECT_EQ(stillThere(display), std::vector<std::string>{});
}

// Under nohup a hang-up of the terminal, which reaches the command's whole
// process group, leaves the screenshot running: the display it started is
// in a group of its own, and is ended by the command when it is done.
TEST_F(ScreenshotWithoutDisplay, AHangUpLeavesItRunningUnderNohup)
{
    const pid_t pid = startConnected(true);
    kill(-pid, SIGHUP);
    kill(pid, SIGCONT);
    const Result result = finish(pid);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readPng(path("out.png")).width, 700);
    const auto left = leftOfSession(pid);
    EXPECT_TRUE(left.empty()) << "left:" << listed(left);
}

// A display that goes while the screenshot uses it ends the command through
// Xlib's exit(), past the objects that own its files: exit status 1, and its
// temporary PNG is removed all the same.
TEST_F(ScreenshotWithoutDisplay, ADisplayThatGoesLeavesNoTemporaryFile)
{
    const std::set<std::string> before = files();
    const pid_t pid = startConnected();
    const pid_t server = xServerIn(pid);
    ASSERT_NE(server, 0) << listed(sessionProcesses(pid));
    kill(server, SIGKILL);
    kill(pid, SIGCONT);
    const Result result = finish(pid);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(files(), before);
    const auto left = leftOfSession(pid);
    EXPECT_TRUE(left.empty()) << "left:" << listed(left);
}
