/*
 * Runs the host binary as a child process for command-line tests and collects its exit status and
 * output, using a scratch directory that each test gets in SetUp. start builds the arguments,
 * environment, signal state, limits and descriptors from an Inherited and spawns the child. Unless
 * redirected, stdout and stderr go to .stdout and .stderr in the scratch directory. finish reaps
 * the child, reads those files back and deletes them, and run is start followed by finish.
 * stopWhen and its helpers poll while the child works, then freeze it with SIGSTOP at a chosen
 * moment; SetUp must have set dir before any of these runs.
 */
#include "CommandLineFixture.h"

#include "DisplayRequirement.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

// Returns a copy of inherited that preloads library and adds verify_asan_link_order=0 to the
// runner's ASAN_OPTIONS. With ASAN_OPTIONS=detect_leaks=0 the entry becomes
// ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0. Because start drops any inherited variable
// that Inherited sets, this entry takes the place of the runner's own.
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
    // The process id and test name keep concurrent runners and separate tests apart; remove_all
    // clears anything left by an earlier run with the same pid and name.
    dir = fs::temp_directory_path() / ("corvale-cli-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void CommandLineOnDisplay::SetUp()
{
    CommandLine::SetUp();
    // The display is opened only as a probe and closed at once; the message tells an unset DISPLAY
    // apart from one that does not open.
    const char* const name = std::getenv("DISPLAY");
    const bool named = name != nullptr && *name != '\0';
    Display* const display = named ? XOpenDisplay(name) : nullptr;
    if (display == nullptr)
        CORVALE_END_WITHOUT_DISPLAY(
            "no X display for the commands to share (DISPLAY " +
            (named ? "\"" + std::string(name) + "\" does not open)" : std::string("is not set)")));
    XCloseDisplay(display);
}

pid_t CommandLine::start(const std::vector<std::string>& args, const Inherited& inherited, int terminal,
                         int closedInChild) const
{
    // With a user, the argv becomes, for user (1000,1000) and effectiveUserOnly false:
    // /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups -- binary args.
    std::vector<std::string> argv{CORVALE_HOST_BINARY};
    if (const auto& user = inherited.user)
    {
        const std::string ids = inherited.effectiveUserOnly ? "--e" : "--re";
        argv.insert(argv.begin(), {"/usr/bin/setpriv", ids + "uid=" + std::to_string(user->first),
                                   ids + "gid=" + std::to_string(user->second), "--clear-groups", "--"});
    }
    argv.insert(argv.end(), args.begin(), args.end());
    // These point into argv's strings, so argv must outlive posix_spawn; exec needs the trailing
    // null.
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A negative descriptor leaves stdin as the runner's, while a negative stdout goes to a fresh,
    // truncated .stdout in dir.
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
    // SIGHUP is left out when hangupIgnored, because SETSIGDEF would otherwise undo the ignore
    // that is set in the parent below.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        if (signal != SIGHUP || !inherited.hangupIgnored)
            sigaddset(&byDefault, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &byDefault);
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                (inherited.ownSession ? POSIX_SPAWN_SETSID : 0)));
    std::vector<char*> environment;
    // The runner's DISPLAY passes on only when Inherited neither names a display nor asks for
    // none.
    const bool ownDisplay = !inherited.noDisplay && inherited.display.empty();
    // Ours of a name that Inherited sets; an entry without '=' names none.
    const auto replaced = [&inherited](const char* variable)
    {
        // The name is compared up to and including '=': for "LANG=C" the first five bytes are
        // compared, so LANG=en matches and LANGUAGE=x does not.
        for (const auto& own : inherited.environment)
            if (const size_t equals = own.find('=');
                equals != std::string::npos && std::strncmp(variable, own.c_str(), equals + 1) == 0)
                return true;
        return false;
    };
    // Every pointer pushed here must stay valid until posix_spawn: those from environ, from own
    // and from display.
    for (char** variable = environ; *variable != nullptr; ++variable)
        if ((ownDisplay || std::strncmp(*variable, "DISPLAY=", 8) != 0) && !replaced(*variable))
            environment.push_back(*variable);
    // A copy, because data() on the const strings of inherited yields const char*, not char*.
    std::vector<std::string> own = inherited.environment;
    for (auto& variable : own)
        environment.push_back(variable.data());
    // Declared outside the if so its buffer lives until the spawn.
    std::string display = "DISPLAY=" + inherited.display;
    if (!inherited.display.empty())
        environment.push_back(display.data());
    environment.push_back(nullptr);
    // File actions run in the order they are added, so an entry on a descriptor already set up
    // above takes its place.
    for (const auto& file : inherited.openFiles)
        posix_spawn_file_actions_addopen(&actions, file.fd, file.path.c_str(), file.flags, 0644);
    if (terminal >= 0)
    {
        // The pseudo-terminal's slave side becomes stderr, and the child gets no copy of the
        // master.
        posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, closedInChild);
    }
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / ".stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Limits and ignored signals pass to the child; they are set here
    // only while it is made.
    rlimit limit{};
    // ours keeps the runner's limit so it can be restored after the spawn; only rlim_cur is
    // changed.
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
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child; the previous action is saved in fileSize.
        sigaction(SIGXFSZ, inherited.fileSizeSignalAtDefault ? &atDefault : &ignore, &fileSize);
    }
    if (inherited.hangupIgnored)
        sigaction(SIGHUP, &ignore, &hangup);
    pid_t pid = 0;
    // EXPECT rather than ASSERT, so the limit and handlers below are restored even when the spawn
    // fails.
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
    // WNOWAIT leaves the status for waitpid. A zeroed si_pid means still running, and any error,
    // such as ECHILD, counts as ended.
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
    // Blocks without WNOHANG and retries when a signal interrupts it.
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
    // A pid of 0 or less is never waited for and is reported with ECHILD.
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
    // The capture files are removed so the next start begins with none.
    result.out = readText(dir / ".stdout");
    result.err = readText(dir / ".stderr");
    fs::remove(dir / ".stdout");
    fs::remove(dir / ".stderr");
    return result;
}

Result CommandLine::finishWithin(pid_t pid, std::chrono::seconds limit, const std::string& what) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls once a millisecond; past the deadline the child is killed, and finish still reaps it,
    // giving 137.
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
    // The parent drops its slave copy, so reading the master ends once the child's copies close;
    // reading before finish keeps a child that fills the terminal from blocking forever.
    close(terminal);
    std::string err;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(n));
    close(master);
    Result result = finish(pid);
    // The terminal's text replaces whatever the stderr file yielded.
    result.err = err;
    return result;
}

Result CommandLine::runFeedingFifo(const std::string& fifo, const std::string& bytes,
                                   const std::vector<std::string>& args) const
{
    Feeder feeder(fifo, bytes);
    // run blocks until the command ends while feeder holds the pipe and bytes; end then tells
    // whether the command ever opened it.
    const Result result = run(args);
    if (!feeder.end())
        ADD_FAILURE() << "the command never opened the named pipe " << fifo;
    return result;
}

bool CommandLine::stopWhileRendering(pid_t pid, const std::string& output) const
{
    return stopWhen(
        pid, [&] { return writingOutput(pid, output); }, "a temporary file of " + output);
}

bool CommandLine::stopWhen(pid_t pid, const std::function<bool()>& reached, const std::string& what) const
{
    // Each time the condition holds, the child is stopped and the condition checked again, since
    // it may have passed in between; if it no longer holds, the child is resumed and polling goes
    // on. The result is false when the child ends first or the deadline passes, and in the second
    // case the child is killed.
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
    // rfind at position 0 tests for a prefix: for output a.png, a.png.tmp-12 matches.
    for (const auto& name : files())
        if (name.rfind(output + ".tmp-", 0) == 0)
            return true;
    return false;
}

bool CommandLine::writingOutput(pid_t pid, const std::string& output) const
{
    if (temporaryFileOf(output))
        return true;
    // Otherwise true when any path from openFilesOf passes isDeletedFile against dir/#.
    const std::vector<std::string> open = openFilesOf(pid);
    return std::any_of(open.begin(), open.end(),
                       [unnamed = (dir / "#").string()](const std::string& file)
                       { return isDeletedFile(file, unnamed); });
}

std::set<std::string> CommandLine::files() const
{
    // Only file names directly in dir, not in subdirectories.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Polls once a millisecond, records a failure at the deadline and kills nothing.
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
