#pragma once
// The Unix sockets a command's processes hold and bind, the display its X
// server serves, and the ending of what a command left in its session.

#include "Processes.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The X server among a session's processes, or 0.
pid_t xServerIn(pid_t session);

// The inodes of the sockets a process holds open.
std::set<std::string> socketsOf(pid_t pid);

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
