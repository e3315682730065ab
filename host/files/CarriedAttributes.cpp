#include "CarriedAttributes.h"

#include "FileIo.h"
#include "ShownPath.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/xattr.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
// What libacl or libattr could not do: the attribute it was at (empty for
// one not named, such as the listing of them) and the system's reason.
struct Failure
{
    std::string name;
    int error = 0;
};

// An error_context whose callback notes each failure, in place of the
// message the libraries would have it print. A failure of attr_copy is that
// of the attribute it last asked `carried` about: it asks before it reads
// one, and reports the attribute's errors before it asks about the next.
struct FailureLog : error_context
{
    FailureLog() : error_context{&FailureLog::note, nullptr, nullptr} {}

    const char* current = nullptr;
    std::vector<Failure> failures;
    bool lost = false; // a failure could not be noted (out of memory)

    // Called from C: throws nothing.
    static void note(error_context* context, const char*, ...)
    {
        const int error = errno;
        auto* log = static_cast<FailureLog*>(context);
        try
        {
            log->failures.push_back({log->current != nullptr ? log->current : "", error});
        }
        catch (...)
        {
            log->lost = true;
        }
    }

    // Throws what note() could not keep.
    void check() const
    {
        if (lost)
            throw std::bad_alloc();
    }
};

// The POSIX ACL's own attributes (access and default), which perm_copy
// carries as the ACL: attr_copy must not set them again.
bool isPosixAcl(const char* name)
{
    constexpr char kPrefix[] = "system.posix_acl_";
    return std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0;
}

// Whether attr_copy carries an attribute: all but the POSIX ACL's and
// those /etc/xattr.conf says to skip (written by the kernel, or a file
// system's own).
bool carriedAsAttribute(const char* name)
{
    return !isPosixAcl(name) && attr_copy_action(name, nullptr) != ATTR_ACTION_SKIP;
}

// Whether an attribute carried as one holds permissions, as /etc/xattr.conf
// marks an NFSv4 ACL, which perm_copy does not carry: one left behind
// changes a permission.
bool holdsPermissions(const char* name)
{
    return attr_copy_action(name, nullptr) == ATTR_ACTION_PERMISSIONS;
}

// attr_copy's check, which notes the attribute it is at. Called from C:
// throws nothing.
int carried(const char* name, error_context* context)
{
    static_cast<FailureLog*>(context)->current = name;
    return carriedAsAttribute(name) ? 1 : 0;
}

std::runtime_error aclNotCarried(const std::string& path, const std::string& reason)
{
    return std::runtime_error("cannot write " + shownPath(path) +
                              ": its ACL could not be carried over: " + reason);
}

// Carries the ACL with perm_copy_fd, or perm_copy_file where `from` is
// given by a path (reading an ACL takes no descriptor open for reading).
void carryAcl(int from, const std::string& fromPath, int to, const std::string& path)
{
    FailureLog log;
    const int result = from >= 0 ? perm_copy_fd(path.c_str(), from, path.c_str(), to, &log)
                                 : perm_copy_file(fromPath.c_str(), procPath(to).c_str(), &log);
    log.check();
    if (result != 0)
        throw aclNotCarried(path, std::strerror(log.failures.empty() ? EIO : log.failures.front().error));
}

// The names of the file's extended attributes (those the process may see),
// through `path`, following it. Answers the error number of the listing, 0
// when it succeeded, or ENOTSUP where the file system keeps none.
int listAttributes(const std::string& path, std::vector<std::string>& names)
{
    std::vector<char> list;
    ssize_t size = 0;
    do
    {
        size = listxattr(path.c_str(), nullptr, 0);
        if (size <= 0)
            return size == 0 ? 0 : errno;
        list.resize(static_cast<size_t>(size));
        size = listxattr(path.c_str(), list.data(), list.size());
    } while (size < 0 && errno == ERANGE); // grown in between
    if (size < 0)
        return errno;
    const char* const end = list.data() + size;
    for (const char* name = list.data(); name < end; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return 0;
}

std::string notCarried(const std::string& name, const std::string& path, int error)
{
    return "the extended attribute " + oneLine(name) + " of " + shownPath(path) +
           " was not carried over: " + std::strerror(error);
}

std::string noneCarried(const std::string& path, int error)
{
    return "the extended attributes of " + shownPath(path) +
           " were not carried over: " + std::strerror(error);
}
} // namespace

std::vector<std::string> carryAttributes(int from, int to, const std::string& path)
{
    const int flags = fcntl(from, F_GETFL);
    if (flags < 0)
        throw aclNotCarried(path, std::strerror(errno));
    // fgetxattr refuses an O_PATH descriptor: the file is opened again for
    // reading, through /proc, which leads to it whatever it is named now.
    UniqueFd reopened;
    int source = from;
    int unreadable = 0;
    if ((flags & O_PATH) != 0)
    {
        reopened = UniqueFd(::open(procPath(from).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        source = reopened.get();
        unreadable = source < 0 ? errno : 0;
        // A file that exists (it is open) missing there: /proc is not mounted.
        if (unreadable == ENOENT)
            throw aclNotCarried(path, "/proc is not mounted");
    }

    carryAcl(source, procPath(from), to, path);

    std::vector<std::string> lines;
    if (source < 0)
    {
        // The process may not read the file, nor so its user.* attributes:
        // each attribute is named, with the reason the file cannot be read.
        std::vector<std::string> names;
        if (const int error = listAttributes(procPath(from), names); error != 0 && error != ENOTSUP)
            lines.push_back(noneCarried(path, error));
        for (const std::string& name : names)
        {
            if (!carriedAsAttribute(name.c_str()))
                continue;
            if (holdsPermissions(name.c_str()))
                throw aclNotCarried(path, std::strerror(unreadable));
            lines.push_back(notCarried(name, path, unreadable));
        }
        return lines;
    }

    FailureLog log;
    attr_copy_fd(path.c_str(), source, path.c_str(), to, &carried, &log);
    log.check();
    for (const Failure& failure : log.failures)
    {
        if (failure.name.empty())
            lines.push_back(noneCarried(path, failure.error));
        else if (holdsPermissions(failure.name.c_str()))
            throw aclNotCarried(path, std::strerror(failure.error));
        else
            lines.push_back(notCarried(failure.name, path, failure.error));
    }
    return lines;
}

} // namespace corvale::host
