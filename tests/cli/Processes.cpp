/*
 * Reads /proc to list the processes of a session, the threads a plug-in named in a process and
 * where a process's descriptors lead, and waits through a pidfd for a process that need not be a
 * child. procText reads every /proc file here, and the readers treat a file or folder that
 * vanished as a process that ended rather than as an error. leftOfSession builds on the others: it
 * lists a session, waits for its running members, then lists it again.
 */
#include "Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

std::string procText(const std::string& path)
{
    std::string text;
    // Any read error, even after some bytes have arrived, gives "" just like a file that cannot be
    // opened, so a process ending mid-read never yields half a record.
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
        // Skips /proc entries that are not process ids, such as "self".
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = procText(entry.path() / "stat");
        // A name may hold spaces and parentheses, so it runs from the first '(' to the last ')':
        // for "9 (a) b) S 1 9 9" the name is "a) b", and the fields after it are state S, parent
        // 1, group 9 and session 9.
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

std::vector<pid_t> pluginThreadsOf(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    // This comm ends in a newline, as each thread's does, so the comparison below stays exact.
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
    // The iterator advances with an error code, and a link that cannot be read (its descriptor
    // closed meanwhile) is skipped, so nothing throws.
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
    // For example, with prefix "/tmp/x", "/tmp/x/#4711 (deleted)" gives true and "/tmp/x/out.wav"
    // gives false.
    return open.rfind(prefix, 0) == 0 && open.size() >= prefix.size() + deleted.size() &&
           open.compare(open.size() - deleted.size(), deleted.size(), deleted) == 0;
}

bool waitUntilEnded(pid_t pid, std::chrono::seconds limit)
{
    // Opening a pidfd for a process that is already gone fails with ESRCH, which counts as ended;
    // any other failure counts as still running.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return errno == ESRCH;
    pollfd readable{ended, POLLIN, 0};
    // The pidfd becomes readable once the process exits, so poll returns 1 then, or 0 when the
    // limit (60000 ms by default) passes first.
    const bool done = poll(&readable, 1, static_cast<int>(limit.count() * 1000)) == 1;
    close(ended);
    return done;
}

std::vector<ProcessEntry> leftOfSession(pid_t session)
{
    // Zombies have already ended and an X server may not end by itself, so only the other running
    // processes are waited for; a timeout is ignored here because the second listing shows it.
    for (const auto& process : sessionProcesses(session))
        if (process.name != "Xvfb" && process.state != 'Z')
            waitUntilEnded(process.pid);
    std::vector<ProcessEntry> left;
    // Listing again drops processes that were reaped meanwhile; an X server is kept whatever its
    // state.
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb" || process.state != 'Z')
            left.push_back(process);
    return left;
}
