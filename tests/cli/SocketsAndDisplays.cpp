/*
 * Finds the Xvfb process among a session's processes and maps the socket inodes it holds, through
 * /proc/net/unix, to the names it bound. From those names it derives the server's display and its
 * socket files. SessionEnder's destructor records those files, kills every process of the session
 * and waits for each, then removes only the files still exactly as recorded and no longer bound.
 */
#include "SocketsAndDisplays.h"

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

pid_t xServerIn(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            return process.pid;
    return 0;
}

std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    for (const std::string& target : openFilesOf(pid))
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    return inodes;
}

std::map<std::string, std::string> unixSocketNames()
{
    std::map<std::string, std::string> paths;
    std::istringstream table(procText("/proc/net/unix"));
    std::string line;
    // The header is skipped so that its column titles are not parsed as a socket.
    std::getline(table, line); // the header
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        // An unnamed socket has no path column, which leaves path empty, so it is not recorded and
        // socketFilesOf never sees an empty name.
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
    // The inode and change time tell this file apart from a later one made at the same path.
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

SessionEnder::~SessionEnder()
{
    // The socket files are taken before the kill, since a dead server's sockets no longer appear
    // in /proc.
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
