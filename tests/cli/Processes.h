#pragma once
// A command's processes and sessions as /proc shows them, and waits for a
// process to end.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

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
