#include "OutputFiles.h"

#include "FileIo.h"
#include "InterruptCleanup.h"
#include "ShownPath.h"
#include "TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace corvale::host
{

namespace
{
// More symbolic links than this in a row are a loop (as the system counts).
constexpr int kMaxLinks = 40;

std::string normalisedPath(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(writtenPath(path), error);
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + shownPath(paths[i]);
    return text;
}

// "cannot write PATH: REASON".
std::runtime_error cannotWrite(const std::string& path, int error)
{
    return std::runtime_error("cannot write " + shownPath(path) + ": " + std::strerror(error));
}

// What filesMovedIntoPlace answers.
std::vector<std::string>& movedIntoPlace()
{
    static std::vector<std::string> paths;
    return paths;
}
} // namespace

const std::vector<std::string>& filesMovedIntoPlace() noexcept
{
    return movedIntoPlace();
}

std::string wereWritten(const std::vector<std::string>& paths)
{
    return joined(paths) + (paths.size() == 1 ? " was written" : " were written");
}

std::string writtenPath(const std::string& path)
{
    fs::path at = path;
    for (int links = 0; links < kMaxLinks; ++links)
    {
        std::error_code error;
        if (!fs::is_symlink(at, error))
            break;
        const fs::path target = fs::read_symlink(at, error);
        if (error)
            break;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at.string();
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return normalisedPath(a) == normalisedPath(b);
}

void refuseSameFile(const std::string& outputRole, const std::string& output, const std::string& otherRole,
                    const std::string& other)
{
    if (sameFile(output, other))
        throw std::runtime_error(outputRole + " " + shownPath(output) + " is the same file as " + otherRole +
                                 " " + shownPath(other));
}

void refuseStandardInput(const std::string& outputRole, const std::string& output)
{
    struct stat input
    {
    };
    struct stat existing
    {
    };
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
        ::stat(output.c_str(), &existing) == 0 && input.st_dev == existing.st_dev &&
        input.st_ino == existing.st_ino)
        throw std::runtime_error(outputRole + " " + shownPath(output) +
                                 " is the same file as the input - (standard input)");
}

void checkOutputPath(const std::string& path)
{
    struct stat existing
    {
    };
    if (::stat(path.c_str(), &existing) != 0)
    {
        // Nothing there yet, or a symbolic link to nothing, written through.
        if (errno != ENOENT)
            throw cannotWrite(path, errno);
    }
    else if (S_ISDIR(existing.st_mode))
        throw std::runtime_error("cannot write " + shownPath(path) + ": it is a directory");
    else if (!S_ISREG(existing.st_mode))
        throw std::runtime_error("cannot write " + shownPath(path) + ": it is not a regular file");
    // Replaced only where it could be written in place: as the effective
    // user, with its ACL, a read-only mount and an immutable file. It is not
    // opened for writing, which would break another program's lease on it
    // and wait for that program.
    else if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw cannotWrite(path, errno);
    // The file is made in the folder of the file it replaces.
    const std::string folder = folderOf(writtenPath(path));
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw cannotWrite(path, errno);
    // In a folder with the sticky bit (as /tmp has), only the file's owner,
    // the folder's or root may move another file over it: refused now, not
    // after the work.
    struct stat place
    {
    };
    const uid_t user = geteuid();
    if (S_ISREG(existing.st_mode) && ::stat(folder.c_str(), &place) == 0 && (place.st_mode & S_ISVTX) != 0 &&
        user != 0 && existing.st_uid != user && place.st_uid != user)
        throw cannotWrite(path, EPERM);
}

// --- ReplacementFile ---

namespace
{
constexpr std::string_view kSuffix = ".tmp-XXXXXX";

// A temporary file's path beside `target`: "NAME.tmp-XXXXXX", or, where that
// name would pass the folder's limit on names and NAME alone would not, NAME
// cut short, at the start of a UTF-8 character, to fit. A name over the
// limit keeps its whole name, so that making the file fails at once, with
// the reason.
std::string temporaryPathBeside(const std::string& target)
{
    const fs::path path = target;
    const std::string name = path.filename().string();
    const size_t maxName = nameLimit(folderOf(target));
    if (name.size() + kSuffix.size() <= maxName || name.size() > maxName)
        return target + std::string(kSuffix);
    size_t kept = maxName - kSuffix.size();
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return (path.parent_path() / name.substr(0, kept)).string() + std::string(kSuffix);
}
} // namespace

ReplacementFile::ReplacementFile(const std::string& path)
    : mPath(path), mTarget(writtenPath(path)), mTemporary(temporaryPathBeside(mTarget))
{
    struct stat replaced
    {
    };
    const bool replaces = ::stat(mTarget.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    int error = 0;
    {
        // No interrupt between making the file and noting it for removal.
        // An unnamed file goes with the process; it is noted as work under
        // way, for an exit() before the end.
        const InterruptCleanup::InterruptsDeferred deferred;
        // A new file gets the mode any file made there gets (the umask, the
        // folder's default ACL); one that replaces another is private until
        // it has the other's.
        const TemporaryFile file = makeTemporaryFile(mTemporary, replaces ? 0600 : 0666, true);
        mFd = file.fd;
        mUnnamed = file.unnamed;
        error = file.error;
        if (mFd >= 0 && !mUnnamed)
            mTemporary = file.path;
        if (mFd >= 0)
            mCleanupSlot = InterruptCleanup::addFile(mUnnamed ? std::string() : mTemporary);
    }
    if (mFd < 0)
        throw cannotWrite(path, error);
    if (!replaces)
        return;
    // The owner too where the system allows it (as root); the mode after it,
    // as a change of owner clears the set-id bits.
    if ((replaced.st_uid != geteuid() || replaced.st_gid != getegid()) &&
        fchown(mFd, replaced.st_uid, replaced.st_gid) != 0)
    {
        // Kept as the process's own, as an editor keeps it.
    }
    if (fchmod(mFd, replaced.st_mode & 07777) != 0)
    {
        error = errno;
        discard();
        throw cannotWrite(path, error);
    }
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

void ReplacementFile::discard() noexcept
{
    if (mFd >= 0)
        ::close(std::exchange(mFd, -1));
    if (!mMoved && !mUnnamed && !mTemporary.empty())
        unlink(mTemporary.c_str());
    InterruptCleanup::removeFile(std::exchange(mCleanupSlot, -1));
}

void ReplacementFile::writeAll(const std::vector<uint8_t>& bytes)
{
    if (const int error = writeFully(mFd, bytes.data(), bytes.size()); error != 0)
        throw cannotWrite(mPath, error);
}

void ReplacementFile::finish()
{
    if (mFd < 0)
        return;
    int error = fsync(mFd) == 0 ? 0 : errno;
    // An unnamed file stays open, to be linked in through its descriptor.
    if (!mUnnamed && ::close(std::exchange(mFd, -1)) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw cannotWrite(mPath, error);
}

int ReplacementFile::moveNow()
{
    // Checked again, as the file may have been made read-only, or another's,
    // during the work.
    if (faccessat(AT_FDCWD, mTarget.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return errno;
    if (!mUnnamed)
        return std::rename(mTemporary.c_str(), mTarget.c_str()) == 0 ? 0 : errno;
    // A link cannot replace a file: the file is linked in at a temporary
    // name of its own, which replaces the target.
    std::string name;
    int error = linkIn(mFd, mTemporary, name);
    if (error == 0 && std::rename(name.c_str(), mTarget.c_str()) != 0)
    {
        error = errno;
        unlink(name.c_str());
    }
    return error;
}

void moveIntoPlace(const std::vector<ReplacementFile*>& files)
{
    for (ReplacementFile* file : files)
        file->finish();

    std::vector<std::string> written;
    {
        // An interrupt that arrives meanwhile, whichever thread takes it,
        // ends the process after the moves (or after the one that failed),
        // never between two.
        const InterruptCleanup::InterruptsDeferred deferred;
        for (ReplacementFile* file : files)
        {
            if (const int error = file->moveNow(); error != 0)
            {
                const std::string reason = std::strerror(error);
                if (written.empty())
                    throw std::runtime_error("cannot move the new file onto " + shownPath(file->mPath) +
                                             ": " + reason +
                                             (files.size() > 1 ? "; nothing was written" : ""));
                throw std::runtime_error(wereWritten(written) + ", but " + shownPath(file->mPath) +
                                         " was not: cannot move the new file onto it: " + reason);
            }
            file->mMoved = true;
            movedIntoPlace().push_back(file->mPath);
            InterruptCleanup::removeFile(std::exchange(file->mCleanupSlot, -1));
            written.push_back(file->mPath);
        }
    }

    // The moves last only once their folders are on disk.
    std::vector<std::string> folders;
    for (const ReplacementFile* file : files)
        if (const std::string folder = folderOf(file->mTarget);
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    for (const auto& folder : folders)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A file system that cannot flush a folder answers EINVAL.
        const bool flushed = fd >= 0 && (fsync(fd) == 0 || errno == EINVAL);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!flushed)
            throw std::runtime_error(wereWritten(written) + ", but the folder " + shownPath(folder) +
                                     " could not be flushed to disk: " + std::strerror(error));
    }
}

} // namespace corvale::host
