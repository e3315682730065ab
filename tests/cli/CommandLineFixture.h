#pragma once
// What the command-line tests share: corvale-host started as a user starts
// it, in a folder of the test's own, and its result taken. Beside it, each
// in a file of its own: WAV files written and read around it
// (WavTestFiles.h), bytes fed to it (Feeder.h), the processes and sessions it
// leaves as /proc shows them (Processes.h), their sockets and the X server's
// display (SocketsAndDisplays.h), the programs it runs (Programs.h) and the
// working directory (WorkingFolders.h).

#include "Feeder.h"
#include "Processes.h"
#include "Programs.h"
#include "SocketsAndDisplays.h"
#include "WavTestFiles.h"
#include "WorkingFolders.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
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
    // With `user`: only the effective ids are that user's, the real ones
    // stay the test's (root's), as in a set-user-ID program.
    bool effectiveUserOnly = false;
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

    // As run(), while a Feeder feeds `bytes` through a named pipe that it
    // makes at `fifo`; a failure when the command never opened it.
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
    // pathWithFirst, Programs.h), made in the test's directory.
    std::string programs() const;

    // Writes an executable script to the programs' folder.
    void writeProgram(const std::string& name, const std::string& script) const;

    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// Tests whose screenshots open the plug-in's window on the display the tests
// share: CTest runs them one at a time with the other window suites, as a
// window another test puts over theirs would be in their pixels. Without a
// display that opens they are skipped, or fail where a display is required
// (DisplayRequirement.h): there a command starts an Xvfb of its own, which
// fails where they test a limit its process inherits too (a file-size
// limit).
class CommandLineOnDisplay : public CommandLine
{
protected:
    void SetUp() override;
};

// Waits until `reached` holds, for `limit` at most; false, with a failure
// that names `what`, when it does not.
bool waitFor(const std::function<bool()>& reached, const std::string& what,
             std::chrono::seconds limit = std::chrono::seconds(60));
