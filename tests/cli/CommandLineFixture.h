#pragma once
// What the command-line tests share: corvale-host started as a user starts
// it, in a folder of the test's own, WAV files written and read around it
// (WavTestFiles.h), and the processes and sockets it leaves, as /proc shows
// them.

#include "WavTestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

inline const std::string kPlugin = CORVALE_PLUGIN_AAXDLL;

struct Result
{
    // The exit status as waitpid gave it (128 + the signal for one that
    // killed it); none when it was not observed.
    std::optional<int> status;
    std::string out, err;
};

// What a child inherits beside its arguments.
struct Inherited
{
    // A limit on the size of files it writes; with SIGXFSZ ignored, a
    // write past it fails with EFBIG, as a write to a full disk fails.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // SIGHUP ignored, as under nohup.
    bool hangupIgnored = false;
    // No $DISPLAY, so that a screenshot starts a display of its own.
    bool noDisplay = false;
    // A session of its own (its id the child's), in which all it starts
    // can be found.
    bool ownSession = false;
    // A descriptor for its standard output in place of a file.
    int standardOutput = -1;
    // With fileSizeLimit: SIGXFSZ at its default instead of ignored, as a
    // shell leaves it.
    bool fileSizeSignalAtDefault = false;
    // $DISPLAY set to this in place of ours, when not empty.
    std::string display = {};
    // Files open at further descriptors, as a shell opens them for
    // `5>FILE 6<FILE`: the descriptor, the file and open's flags.
    struct OpenFile
    {
        int fd;
        std::string path;
        int flags;
    };
    std::vector<OpenFile> openFiles = {};
    // A descriptor for its standard input in place of ours.
    int standardInput = -1;
    // Variables ("NAME=VALUE") set in place of ours of the same name.
    std::vector<std::string> environment = {};
    // Another user (uid, gid, and no further groups) to run it as, which
    // setpriv sets before it starts it; for a test that runs as root.
    std::optional<std::pair<uid_t, gid_t>> user = {};
};

// `inherited` with the shared library at `library` preloaded into
// corvale-host (LD_PRELOAD). ASan's runtime, which wants to come first, lets
// it.
Inherited withPreloaded(const std::string& library, Inherited inherited = {});

class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { fs::remove_all(dir); }

    // Starts corvale-host with the arguments; standard output and error go
    // to files, or standard error to the terminal `terminal` when given.
    pid_t start(const std::vector<std::string>& args, const Inherited& inherited = {}, int terminal = -1,
                int closedInChild = -1) const;

    // Waits for a child that start() made and takes its exit status and
    // what it wrote. A status that cannot be observed (the child was waited
    // for elsewhere, or never started) is a failure.
    Result finish(pid_t pid) const;

    // As finish(), for `limit` at most: after that, a failure that says
    // what the child was doing (`what`), and the child is killed (SIGKILL).
    Result finishWithin(pid_t pid, std::chrono::seconds limit, const std::string& what) const;

    // Runs corvale-host with the arguments to its end.
    Result run(const std::vector<std::string>& args, const Inherited& inherited = {}) const;

    // As run(), with standard error on a terminal.
    Result runOnTerminal(const std::vector<std::string>& args) const;

    // As run(), while a thread writes `bytes` to a named pipe that it makes
    // at `fifo` (a failure when it cannot), and then closes it.
    Result runFeedingFifo(const std::string& fifo, const std::string& bytes,
                          const std::vector<std::string>& args) const;

    // Waits until a render has made its temporary output file (see
    // writingOutput), then stops it (SIGSTOP); false when it ended first.
    bool stopWhileRendering(pid_t pid, const std::string& output) const;

    // Waits until `reached` holds for a child that start() made, then stops
    // it (SIGSTOP), and checks again once it is stopped; false when it ended
    // first (it is left for finish() to wait for, which takes its status),
    // or when kStopDeadline passed first: a failure that names
    // `what`, the moment waited for, and the child is killed (SIGKILL) for
    // finish() to wait for.
    bool stopWhen(pid_t pid, const std::function<bool()>& reached,
                  const std::string& what = "the moment to stop it") const;
    static constexpr std::chrono::seconds kStopDeadline{60};

    // Whether a temporary file of the output ("NAME.tmp-") is there.
    bool temporaryFileOf(const std::string& output) const;

    // Whether a child has made a temporary file for the output: the named
    // one, or an unnamed one (O_TMPFILE) in the test's directory that it
    // holds open.
    bool writingOutput(pid_t pid, const std::string& output) const;

    // The names of the files in the test's directory.
    std::set<std::string> files() const;

    // A folder for programs a command runs in place of the system's (see
    // ProgramsFirst), made beside the test's files, not among them.
    std::string programs() const;

    // Writes an executable script to the programs' folder.
    void writeProgram(const std::string& name, const std::string& script) const;

    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// Tests whose screenshots open the plug-in's window on the display the tests
// share: CTest runs them one at a time with the other window suites, as a
// window another test puts over theirs would be in their pixels.
class CommandLineOnDisplay : public CommandLine
{
};

// --- Processes, sockets and programs of a command, as /proc shows them ---

// A file of /proc, which is gone, or cannot be read, when its process is.
std::string procText(const std::string& path);

// A process as /proc shows it.
struct ProcessEntry
{
    pid_t pid;
    char state;
    std::string name;
};

// The processes, zombies included, in a session.
std::vector<ProcessEntry> sessionProcesses(pid_t session);

std::string listed(const std::vector<ProcessEntry>& processes);

// The X server among a session's processes, or 0.
pid_t xServerIn(pid_t session);

// The threads the plug-in started in a process: those it named. (The
// process's own, and a sanitizer's, keep the process's name.)
std::vector<pid_t> pluginThreadsOf(pid_t pid);

// Where a process's descriptors lead ("/proc/PID/fd/N" read as links): a
// path, "socket:[INODE]", "pipe:[INODE]" and the like. None once it has
// ended; no step throws, as it may end meanwhile.
std::vector<std::string> openFilesOf(pid_t pid);

// Whether an open file, as openFilesOf gives it, is one whose path began
// with `prefix` and that is held without a name: removed since it was
// opened ("PATH (deleted)"), or made without one (O_TMPFILE), which shows
// as "FOLDER/#INODE (deleted)".
bool isDeletedFile(const std::string& open, const std::string& prefix);

// The inodes of the sockets a process holds open.
std::set<std::string> socketsOf(pid_t pid);

// Waits until a process that need not be the test's child has ended, for
// `limit` at most; false when it still runs. (A minute only keeps a test from
// hanging.)
bool waitUntilEnded(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60));

// What remains of a session whose first process has ended: an X server, even
// one that has ended and is not waited for (the command waits for its own),
// and any process still running once those that end by themselves have (the
// plug-in's framework asks gsettings for the desktop's theme). A process
// that has ended is waited for by the system's init, or not at all in some
// containers.
std::vector<ProcessEntry> leftOfSession(pid_t session);

// Waits until `reached` holds, for `limit` at most; false, with a failure
// that names `what`, when it does not.
bool waitFor(const std::function<bool()>& reached, const std::string& what,
             std::chrono::seconds limit = std::chrono::seconds(60));

// The bound Unix sockets of the system that have a name: name by socket
// inode. A name in the abstract namespace starts with "@", a path in the
// file system with "/".
std::map<std::string, std::string> unixSocketNames();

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

std::optional<SocketFile> socketFileAt(const std::string& path);

// The names of the sockets a process has bound.
std::vector<std::string> socketNamesOf(pid_t pid);

// The sockets in the file system that a process has bound: an X server's
// display sockets (/tmp/.X11-unix/X<n>). (Xvfb makes no lock file when it
// picks its display itself.)
std::vector<SocketFile> socketFilesOf(pid_t server);

// Those of the socket files that are left as they were taken, with no
// socket bound at them: a server that ends removes its own, one ended by
// force leaves it. (A later server's at the same path is another file.)
std::vector<std::string> leftSockets(const std::vector<SocketFile>& files);

// The display (":N") that the X server in a session serves, from the name
// of a socket it listens on; empty before it listens. (Its socket in the
// file system may be gone: a server that starts meanwhile and tries the same
// display removes it before it finds the display taken.)
std::string displayIn(pid_t session);

// $PATH with a folder first while the object lives, for the programs that
// a command started meanwhile runs.
class ProgramsFirst
{
public:
    explicit ProgramsFirst(const std::string& folder);
    ~ProgramsFirst();
    ProgramsFirst(const ProgramsFirst&) = delete;
    ProgramsFirst& operator=(const ProgramsFirst&) = delete;

private:
    std::string mPrevious;
};

// The working directory a folder while the object lives, and on every path
// out of it the one it was before.
class InFolder
{
public:
    explicit InFolder(const fs::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path mPrevious;
};

// On every path out of a test, ends what a command started in a session of
// its own left: the command (stopped or not; waited for unless the test
// did), its X server, which is in a process group of its own, and anything
// else; then removes the display sockets of a server it had to kill.
class SessionEnder
{
public:
    explicit SessionEnder(pid_t session) : mSession(session) {}
    ~SessionEnder();
    SessionEnder(const SessionEnder&) = delete;
    SessionEnder& operator=(const SessionEnder&) = delete;

private:
    pid_t mSession;
};
