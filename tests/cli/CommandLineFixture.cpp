#include "CommandLineFixture.h"

#include "FileIo.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

Inherited withPreloaded(const std::string& library, Inherited inherited)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    inherited.environment.push_back("LD_PRELOAD=" + library);
    inherited.environment.push_back(
        "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string()) +
        "verify_asan_link_order=0");
    return inherited;
}

void CommandLine::SetUp()
{
    dir = fs::temp_directory_path() / ("corvale-cli-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
}

pid_t CommandLine::start(const std::vector<std::string>& args, const Inherited& inherited, int terminal,
                         int closedInChild) const
{
    std::vector<std::string> argv{CORVALE_HOST_BINARY};
    if (const auto& user = inherited.user)
        argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(user->first),
                                   "--regid=" + std::to_string(user->second), "--clear-groups", "--"});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inherited.standardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, inherited.standardInput, STDIN_FILENO);
    if (inherited.standardOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, inherited.standardOutput, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / ".stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Signals as a shell leaves them for a command in the foreground,
    // whatever the test runner has: none blocked, and SIGPIPE (so that a
    // closed pipe tests the tool, not the runner) and the interrupts at
    // their default, but for one Inherited ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, byDefault;
    sigemptyset(&none);
    sigemptyset(&byDefault);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        if (signal != SIGHUP || !inherited.hangupIgnored)
            sigaddset(&byDefault, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &byDefault);
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                (inherited.ownSession ? POSIX_SPAWN_SETSID : 0)));
    std::vector<char*> environment;
    const bool ownDisplay = !inherited.noDisplay && inherited.display.empty();
    // Ours of a name that Inherited sets; an entry without '=' names none.
    const auto replaced = [&inherited](const char* variable)
    {
        for (const auto& own : inherited.environment)
            if (const size_t equals = own.find('=');
                equals != std::string::npos && std::strncmp(variable, own.c_str(), equals + 1) == 0)
                return true;
        return false;
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
        if ((ownDisplay || std::strncmp(*variable, "DISPLAY=", 8) != 0) && !replaced(*variable))
            environment.push_back(*variable);
    std::vector<std::string> own = inherited.environment;
    for (auto& variable : own)
        environment.push_back(variable.data());
    std::string display = "DISPLAY=" + inherited.display;
    if (!inherited.display.empty())
        environment.push_back(display.data());
    environment.push_back(nullptr);
    for (const auto& file : inherited.openFiles)
        posix_spawn_file_actions_addopen(&actions, file.fd, file.path.c_str(), file.flags, 0644);
    if (terminal >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, closedInChild);
    }
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / ".stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Limits and ignored signals pass to the child; they are set here
    // only while it is made.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit ours = limit;
    struct sigaction fileSize
    {
    }, hangup{}, ignore{}, atDefault{};
    ignore.sa_handler = SIG_IGN;
    atDefault.sa_handler = SIG_DFL;
    if (inherited.fileSizeLimit != RLIM_INFINITY)
    {
        limit.rlim_cur = inherited.fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        sigaction(SIGXFSZ, inherited.fileSizeSignalAtDefault ? &atDefault : &ignore, &fileSize);
    }
    if (inherited.hangupIgnored)
        sigaction(SIGHUP, &ignore, &hangup);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environment.data()),
              0);
    if (inherited.fileSizeLimit != RLIM_INFINITY)
    {
        setrlimit(RLIMIT_FSIZE, &ours);
        sigaction(SIGXFSZ, &fileSize, nullptr);
    }
    if (inherited.hangupIgnored)
        sigaction(SIGHUP, &hangup, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

namespace
{
// Whether a child has ended; it is left for waitpid to take its status. A
// child that cannot be waited for counts as ended.
bool hasEnded(pid_t pid)
{
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           ended.si_pid != 0;
}

// Waits until a child is stopped or has ended; true when it is stopped. An
// end is left for waitpid to take its status.
bool waitUntilStopped(pid_t pid)
{
    siginfo_t stopped{};
    int waited = 0;
    do
        waited = waitid(P_PID, static_cast<id_t>(pid), &stopped, WSTOPPED | WEXITED | WNOWAIT);
    while (waited != 0 && errno == EINTR);
    return waited == 0 && stopped.si_code == CLD_STOPPED;
}
} // namespace

Result CommandLine::finish(pid_t pid) const
{
    Result result;
    int status = 0;
    pid_t waited = -1;
    int error = ECHILD;
    if (pid > 0)
    {
        do
            waited = waitpid(pid, &status, 0);
        while (waited < 0 && errno == EINTR);
        error = errno;
    }
    if (waited == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
        ADD_FAILURE() << "the exit status of the command (process " << pid
                      << ") was not observed: " << std::strerror(error);
    result.out = readText(dir / ".stdout");
    result.err = readText(dir / ".stderr");
    fs::remove(dir / ".stdout");
    fs::remove(dir / ".stderr");
    return result;
}

Result CommandLine::finishWithin(pid_t pid, std::chrono::seconds limit, const std::string& what) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!hasEnded(pid))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "the command did not end within " << limit.count() << " s " << what;
            kill(pid, SIGKILL);
            break;
        }
        usleep(1000);
    }
    return finish(pid);
}

Result CommandLine::run(const std::vector<std::string>& args, const Inherited& inherited) const
{
    return finish(start(args, inherited));
}

Result CommandLine::runOnTerminal(const std::vector<std::string>& args) const
{
    int master = -1, terminal = -1;
    EXPECT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const pid_t pid = start(args, {}, terminal, master);
    close(terminal);
    std::string err;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(n));
    close(master);
    Result result = finish(pid);
    result.err = err;
    return result;
}

Result CommandLine::runFeedingFifo(const std::string& fifo, const std::string& bytes,
                                   const std::vector<std::string>& args) const
{
    if (mkfifo(fifo.c_str(), 0600) != 0)
    {
        ADD_FAILURE() << "cannot make the named pipe " << fifo << ": " << std::strerror(errno);
        return {};
    }
    std::thread feeder(
        [&]
        {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0)
            {
                corvale::host::writeFully(fd, bytes.data(), bytes.size());
                ::close(fd);
            }
        });
    const Result result = run(args);
    // A command that did not open the pipe leaves the feeder waiting for a reader.
    const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    feeder.join();
    ::close(unblock);
    return result;
}

bool CommandLine::stopWhileRendering(pid_t pid, const std::string& output) const
{
    return stopWhen(
        pid, [&] { return writingOutput(pid, output); }, "a temporary file of " + output);
}

bool CommandLine::stopWhen(pid_t pid, const std::function<bool()>& reached, const std::string& what) const
{
    const auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
    while (true)
    {
        if (!reached())
        {
            if (hasEnded(pid))
                return false;
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "waited " << kStopDeadline.count() << " s for " << what << " in vain";
                kill(pid, SIGKILL);
                return false;
            }
            usleep(200);
            continue;
        }
        kill(pid, SIGSTOP);
        if (!waitUntilStopped(pid))
            return false;
        if (reached())
            return true;
        kill(pid, SIGCONT);
    }
}

bool CommandLine::temporaryFileOf(const std::string& output) const
{
    for (const auto& name : files())
        if (name.rfind(output + ".tmp-", 0) == 0)
            return true;
    return false;
}

bool CommandLine::writingOutput(pid_t pid, const std::string& output) const
{
    if (temporaryFileOf(output))
        return true;
    const std::vector<std::string> open = openFilesOf(pid);
    return std::any_of(open.begin(), open.end(),
                       [unnamed = (dir / "#").string()](const std::string& file)
                       { return isDeletedFile(file, unnamed); });
}

std::set<std::string> CommandLine::files() const
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string CommandLine::programs() const
{
    const fs::path folder = dir / "bin";
    fs::create_directories(folder);
    return folder.string();
}

void CommandLine::writeProgram(const std::string& name, const std::string& script) const
{
    const fs::path program = fs::path(programs()) / name;
    writeText(program, script);
    fs::permissions(program, fs::perms::owner_all);
}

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

pid_t xServerIn(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            return process.pid;
    return 0;
}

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

std::vector<std::string> openFilesOf(pid_t pid)
{
    std::vector<std::string> targets;
    std::error_code error;
    for (fs::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        std::error_code unread;
        if (const fs::path target = fs::read_symlink(entry->path(), unread); !unread)
            targets.push_back(target.string());
    }
    return targets;
}

bool isDeletedFile(const std::string& open, const std::string& prefix)
{
    const std::string deleted = " (deleted)";
    return open.rfind(prefix, 0) == 0 && open.size() >= prefix.size() + deleted.size() &&
           open.compare(open.size() - deleted.size(), deleted.size(), deleted) == 0;
}

std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    for (const std::string& target : openFilesOf(pid))
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    return inodes;
}

bool waitUntilEnded(pid_t pid, std::chrono::seconds limit)
{
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return errno == ESRCH;
    pollfd readable{ended, POLLIN, 0};
    const bool done = poll(&readable, 1, static_cast<int>(limit.count() * 1000)) == 1;
    close(ended);
    return done;
}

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

bool waitFor(const std::function<bool()>& reached, const std::string& what, std::chrono::seconds limit)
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

std::optional<SocketFile> socketFileAt(const std::string& path)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return SocketFile{path, status.st_ino, status.st_ctim};
}

std::vector<std::string> socketNamesOf(pid_t pid)
{
    const auto bound = unixSocketNames();
    std::vector<std::string> names;
    for (const auto& inode : socketsOf(pid))
        if (const auto found = bound.find(inode); found != bound.end())
            names.push_back(found->second);
    return names;
}

std::vector<SocketFile> socketFilesOf(pid_t server)
{
    std::vector<SocketFile> files;
    for (const auto& name : socketNamesOf(server))
        if (name.front() == '/')
            if (const auto file = socketFileAt(name))
                files.push_back(*file);
    return files;
}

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

std::string displayIn(pid_t session)
{
    const std::string sockets = "/tmp/.X11-unix/X";
    if (const pid_t server = xServerIn(session); server != 0)
        for (const auto& name : socketNamesOf(server))
            if (const size_t at = name.find(sockets); at <= 1)
                return ":" + name.substr(at + sockets.size());
    return {};
}

ProgramsFirst::ProgramsFirst(const std::string& folder)
{
    if (const char* path = std::getenv("PATH"); path != nullptr)
        mPrevious = path;
    setenv("PATH", (folder + ":" + mPrevious).c_str(), 1);
}

ProgramsFirst::~ProgramsFirst()
{
    setenv("PATH", mPrevious.c_str(), 1);
}

InFolder::InFolder(const fs::path& folder) : mPrevious(fs::current_path())
{
    fs::current_path(folder);
}

InFolder::~InFolder()
{
    std::error_code ignored;
    fs::current_path(mPrevious, ignored);
}

SessionEnder::~SessionEnder()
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
