#include "OutputFiles.h"

#include "CarriedAttributes.h"
#include "InterruptCleanup.h"
#include "ShownPath.h"
#include "TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace corvale::host
{

namespace
{
// More symbolic links than this in a row are a loop (as the system counts).
constexpr int kMaxLinks = 40;

// Why a move found the name changed since the check.
constexpr const char* kAppeared = "a file appeared there while the command ran";
constexpr const char* kReplaced = "it was replaced while the command ran";
constexpr const char* kRemoved = "it was removed while the command ran";

std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + shownPath(paths[i]);
    return text;
}

// "cannot write PATH: REASON".
std::runtime_error cannotWrite(const std::string& path, const std::string& reason)
{
    return std::runtime_error("cannot write " + shownPath(path) + ": " + reason);
}

std::runtime_error cannotWrite(const std::string& path, int error)
{
    return cannotWrite(path, std::strerror(error));
}

// What filesMovedIntoPlace answers.
std::vector<std::string>& movedIntoPlace()
{
    static std::vector<std::string> paths;
    return paths;
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in the folder open at `folder` holds the file `file` (not
// followed through a symbolic link).
bool holds(int folder, const std::string& name, const struct stat& file)
{
    struct stat there
    {
    };
    return fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(there, file);
}

// Removes `name` from the folder while it holds `file`.
void removeIfHolds(int folder, const std::string& name, const struct stat& file) noexcept
{
    if (holds(folder, name, file))
        unlinkat(folder, name.c_str(), 0);
}

// The path of an open file as the kernel names it, or, where /proc is not
// mounted, as the symbolic links from `path` give it (the caller checks that
// it holds the file); empty when neither tells.
std::string pathOfOpenFile(int fd, const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t size = readlink(procPath(fd).c_str(), target, sizeof target);
    if (size > 0 && static_cast<size_t>(size) < sizeof target)
        return std::string(target, static_cast<size_t>(size));
    if (access("/proc/self/fd", F_OK) == 0)
        return {};
    fs::path at = path;
    for (int links = 0; links < kMaxLinks; ++links)
    {
        std::error_code error;
        if (!fs::is_symlink(at, error))
            break;
        const fs::path text = fs::read_symlink(at, error);
        if (error)
            return {};
        at = text.is_absolute() ? text : at.parent_path() / text;
    }
    return at.string();
}

// A file's attributes (stx_attributes, with stx_attributes_mask) and mount
// (stx_mnt_id, where stx_mask has STATX_MNT_ID), from its descriptor; none
// known where statx fails.
struct statx attributesOf(int fd)
{
    struct statx status
    {
    };
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0)
        status = {};
    return status;
}

bool hasAttribute(const struct statx& status, uint64_t attributes)
{
    return (status.stx_attributes & status.stx_attributes_mask & attributes) != 0;
}

// A temporary file's name beside `name`: "NAME.tmp-XXXXXX", or, where that
// would pass the folder's limit on names and NAME alone would not, NAME cut
// short, at the start of a UTF-8 character, to fit. A name over the limit
// keeps its whole name, so that making the file fails at once, with the
// reason.
std::string temporaryNameFor(const std::string& name, size_t maxName)
{
    constexpr std::string_view kSuffix = ".tmp-XXXXXX";
    if (name.size() + kSuffix.size() <= maxName || name.size() > maxName)
        return name + std::string(kSuffix);
    size_t kept = maxName - kSuffix.size();
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return name.substr(0, kept) + std::string(kSuffix);
}

// Renames `from` to `to` in the folder open at `folder` where nothing is at
// `to`; answers 0 or the error number (EEXIST where something is).
int renameWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without such a rename: a link, which never replaces
    // either, then the temporary name removed.
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0)
    {
        unlinkat(folder, from.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Nor links: the name is looked at, then renamed over.
    struct stat there
    {
    };
    if (fstatat(folder, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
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

// --- OutputPlace ---

OutputPlace::OutputPlace(OutputPlace&& other) noexcept
    : mPath(std::move(other.mPath)), mFolder(std::move(other.mFolder)),
      mFolderUnreadable(other.mFolderUnreadable), mFolderPath(std::move(other.mFolderPath)),
      mFolderAppendOnly(other.mFolderAppendOnly), mName(std::move(other.mName)),
      mFile(std::move(other.mFile)), mFileStatus(other.mFileStatus), mMade(std::exchange(other.mMade, false)),
      mMadeSlot(std::exchange(other.mMadeSlot, -1))
{
}

OutputPlace::~OutputPlace()
{
    removeMade();
}

void OutputPlace::removeMade() noexcept
{
    if (mMade)
        removeIfHolds(mFolder.get(), mName, mFileStatus);
    mMade = false;
    InterruptCleanup::removeFile(std::exchange(mMadeSlot, -1));
}

bool OutputPlace::isFileAt(const std::string& other) const
{
    struct stat status
    {
    };
    if (::stat(other.c_str(), &status) == 0)
        return mFile && sameInode(status, mFileStatus);
    // A name still free: the same name in the same folder.
    struct stat folder
    {
    };
    return !mFile && fstat(mFolder.get(), &folder) == 0 && ::stat(folderOf(other).c_str(), &status) == 0 &&
           sameInode(folder, status) && fs::path(other).filename() == mName;
}

bool OutputPlace::isSameAs(const OutputPlace& other) const
{
    if (mFile || other.mFile)
        return mFile && other.mFile && sameInode(mFileStatus, other.mFileStatus);
    struct stat folder
    {
    };
    struct stat otherFolder
    {
    };
    return mName == other.mName && fstat(mFolder.get(), &folder) == 0 &&
           fstat(other.mFolder.get(), &otherFolder) == 0 && sameInode(folder, otherFolder);
}

bool OutputPlace::isStandardInput() const
{
    struct stat input
    {
    };
    return mFile && fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
           sameInode(input, mFileStatus);
}

std::string OutputPlace::pathInFolder(const std::string& name) const
{
    const std::string folder = procPath(mFolder.get());
    return (access(folder.c_str(), F_OK) == 0 ? folder : mFolderPath) + "/" + name;
}

void OutputPlace::openFolder(const std::string& folder)
{
    // Open for reading where it may be read, so that it can be flushed to
    // disk after the move.
    mFolder = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    mFolderUnreadable = 0;
    if (!mFolder && errno == EACCES)
    {
        mFolderUnreadable = errno;
        mFolder = UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!mFolder)
        throw cannotWrite(mPath, errno);
    mFolderPath = folder;
}

void OutputPlace::placeFile(UniqueFd file)
{
    struct stat status
    {
    };
    if (fstat(file.get(), &status) != 0)
        throw cannotWrite(mPath, errno);
    if (S_ISDIR(status.st_mode))
        throw cannotWrite(mPath, "it is a directory");
    if (!S_ISREG(status.st_mode))
        throw cannotWrite(mPath, "it is not a regular file");
    // A file without a name (/dev/stdout of a deleted file) has no place to
    // be replaced at.
    if (status.st_nlink == 0)
        throw cannotWrite(mPath, "it names a deleted file");
    // The folder the file is in, as the kernel names it, checked to hold it
    // at that name.
    const std::string at = pathOfOpenFile(file.get(), mPath);
    if (at.empty())
        throw cannotWrite(mPath, "the folder of the file it names cannot be found");
    openFolder(folderOf(at));
    mName = fs::path(at).filename().string();
    if (!holds(mFolder.get(), mName, status))
        throw cannotWrite(mPath, "it was moved or replaced while it was checked");
    mFile = std::move(file);
    mFileStatus = status;
}

void OutputPlace::makeThroughLink()
{
    // No interrupt between making the file and noting it for removal.
    const InterruptCleanup::InterruptsDeferred deferred;
    // The kernel follows the link (fs.protected_symlinks governs it) and
    // makes the file as any new file, or opens one that appeared meanwhile,
    // which is then replaced as any file is.
    UniqueFd file(
        ::openat(mFolder.get(), mName.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file)
        throw cannotWrite(mPath, errno);
    struct stat status
    {
    };
    const bool made = fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0 &&
                      status.st_uid == geteuid();
    placeFile(std::move(file));
    mMade = made;
    if (made)
        mMadeSlot = InterruptCleanup::addFile(pathInFolder(mName), mFileStatus.st_dev, mFileStatus.st_ino);
}

void OutputPlace::checkPlace()
{
    // Replaced only where it could be written in place: as the effective
    // user, with its ACL, a read-only mount and an immutable file. It is not
    // opened for writing, which would break another program's lease on it
    // and wait for that program.
    if (mFile && faccessat(mFile.get(), "", W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0)
        throw cannotWrite(mPath, errno);
    // The new file is made in the folder.
    if (faccessat(mFolder.get(), "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0)
        throw cannotWrite(mPath, errno);
    const struct statx folder = attributesOf(mFolder.get());
    mFolderAppendOnly = hasAttribute(folder, STATX_ATTR_APPEND);
    if (!mFile)
        return;
    // Neither an append-only or immutable file, nor any file in an
    // append-only folder, which keeps every name it holds, can be replaced.
    const struct statx file = attributesOf(mFile.get());
    if (hasAttribute(file, STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE) || mFolderAppendOnly)
        throw cannotWrite(mPath, EPERM);
    // A file mounted on its own (a bind mount) cannot be moved over.
    if ((file.stx_mask & folder.stx_mask & STATX_MNT_ID) != 0 && file.stx_mnt_id != folder.stx_mnt_id)
        throw cannotWrite(mPath, EBUSY);
    // In a folder with the sticky bit (as /tmp has), only the file's owner,
    // the folder's or root may move another file over it.
    struct stat place
    {
    };
    const uid_t user = geteuid();
    if (fstat(mFolder.get(), &place) == 0 && (place.st_mode & S_ISVTX) != 0 && user != 0 &&
        mFileStatus.st_uid != user && place.st_uid != user)
        throw cannotWrite(mPath, EPERM);
}

OutputPlace checkOutputPath(const std::string& path)
{
    OutputPlace place(path);
    UniqueFd file(path.empty() ? -1 : ::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (file)
        place.placeFile(std::move(file));
    else if (path.empty() || errno != ENOENT)
        throw cannotWrite(path, path.empty() ? ENOENT : errno);
    else
    {
        // Nothing there, or a symbolic link that leads to nothing.
        place.mName = fs::path(path).filename().string();
        if (place.mName.empty() || place.mName == "." || place.mName == "..")
            throw cannotWrite(path, EISDIR);
        place.openFolder(folderOf(path));
        struct stat there
        {
        };
        if (fstatat(place.mFolder.get(), place.mName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        {
            if (S_ISLNK(there.st_mode))
                place.makeThroughLink();
            else
            {
                // Made meanwhile.
                UniqueFd made(
                    ::openat(place.mFolder.get(), place.mName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
                if (!made)
                    throw cannotWrite(path, errno);
                place.placeFile(std::move(made));
            }
        }
        else if (errno != ENOENT)
            throw cannotWrite(path, errno);
    }
    place.checkPlace();
    return place;
}

void refuseSameFile(const std::string& outputRole, const OutputPlace& output, const std::string& otherRole,
                    const std::string& other)
{
    if (output.isFileAt(other))
        throw std::runtime_error(outputRole + " " + shownPath(output.path()) + " is the same file as " +
                                 otherRole + " " + shownPath(other));
}

void refuseSameFile(const std::string& outputRole, const OutputPlace& output, const std::string& otherRole,
                    const OutputPlace& other)
{
    if (output.isSameAs(other))
        throw std::runtime_error(outputRole + " " + shownPath(output.path()) + " is the same file as " +
                                 otherRole + " " + shownPath(other.path()));
}

void refuseStandardInput(const std::string& outputRole, const OutputPlace& output)
{
    if (output.isStandardInput())
        throw std::runtime_error(outputRole + " " + shownPath(output.path()) +
                                 " is the same file as the input - (standard input)");
}

// --- ReplacementFile ---

ReplacementFile::ReplacementFile(OutputPlace place) : mPlace(std::move(place))
{
    const int folder = mPlace.mFolder.get();
    // A file made through a link at the check is no file to keep anything of.
    const bool replaces = mPlace.mFile && !mPlace.mMade;
    const std::string pattern = temporaryNameFor(mPlace.mName, nameLimit(folder));
    int error = 0;
    {
        // No interrupt between making the file and noting it for removal.
        // An unnamed file goes with the process; it is noted as work under
        // way, for an exit() before the end.
        const InterruptCleanup::InterruptsDeferred deferred;
        // A new file gets the mode any file made there gets (the umask, the
        // folder's default ACL); one that replaces another is private until
        // it has the other's. An append-only folder keeps every name made
        // in it, so that a named file could never be moved or removed: none
        // is made there.
        const TemporaryFile file =
            makeTemporaryFile(folder, pattern, replaces ? 0600 : 0666, true, !mPlace.mFolderAppendOnly);
        mFd = file.fd;
        mUnnamed = file.unnamed;
        error = mFd < 0 && mPlace.mFolderAppendOnly ? EPERM : file.error;
        if (mFd >= 0 && fstat(mFd, &mTemporaryStatus) != 0)
            error = errno;
        mTemporary = mUnnamed ? pattern : file.name;
        if (mFd >= 0)
            mCleanupSlot =
                InterruptCleanup::addFile(mUnnamed ? std::string() : mPlace.pathInFolder(mTemporary),
                                          mTemporaryStatus.st_dev, mTemporaryStatus.st_ino);
    }
    if (mFd < 0 || error != 0)
    {
        discard();
        throw cannotWrite(path(), error);
    }
    if (!replaces)
        return;
    const struct stat& replaced = mPlace.mFileStatus;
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
        throw cannotWrite(path(), error);
    }
    try
    {
        // Where /proc is not mounted, through which an O_PATH descriptor's
        // attributes are read, the file is opened for reading at its name,
        // while that holds it.
        UniqueFd readable;
        if (access(procPath(mPlace.mFile.get()).c_str(), F_OK) != 0)
        {
            readable = UniqueFd(::openat(folder, mPlace.mName.c_str(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat status
            {
            };
            if (readable && (fstat(readable.get(), &status) != 0 || !sameInode(status, replaced)))
                readable = UniqueFd();
        }
        mNotCarried = carryAttributes(readable ? readable.get() : mPlace.mFile.get(), mFd, path());
    }
    catch (...)
    {
        discard();
        throw;
    }
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

void ReplacementFile::discard() noexcept
{
    closeDescriptor(mFd);
    if (!mMoved && !mUnnamed && !mTemporary.empty())
        removeIfHolds(mPlace.mFolder.get(), mTemporary, mTemporaryStatus);
    InterruptCleanup::removeFile(std::exchange(mCleanupSlot, -1));
}

void ReplacementFile::writeAll(const std::vector<uint8_t>& bytes)
{
    if (const int error = writeFully(mFd, bytes.data(), bytes.size()); error != 0)
        throw cannotWrite(path(), error);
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
        throw cannotWrite(path(), error);
}

std::string ReplacementFile::moveNow()
{
    const int folder = mPlace.mFolder.get();
    const std::string& name = mPlace.mName;
    if (!mPlace.mFile)
    {
        // A name that was free: taken only while it still is.
        const int error =
            mUnnamed ? linkAt(mFd, folder, name) : renameWithoutReplacing(folder, mTemporary, name);
        return error == EEXIST ? kAppeared : error != 0 ? std::strerror(error) : "";
    }
    // Checked again, as the file may have been made read-only, or another's,
    // during the work.
    if (faccessat(mPlace.mFile.get(), "", W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0)
        return std::strerror(errno);
    if (!mUnnamed)
        return replaceChecked(mTemporary);
    // A link cannot replace a file: the file is linked in at a temporary
    // name of its own first.
    std::string linked;
    if (const int error = linkIn(mFd, folder, mTemporary, linked); error != 0)
        return std::strerror(error);
    std::string reason = replaceChecked(linked);
    if (!reason.empty())
        removeIfHolds(folder, linked, mTemporaryStatus);
    return reason;
}

std::string ReplacementFile::replaceChecked(const std::string& temporary)
{
    const int folder = mPlace.mFolder.get();
    const std::string& name = mPlace.mName;
    const struct stat& checked = mPlace.mFileStatus;
    if (renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0)
    {
        // What the name held is at the temporary name now: the file checked,
        // removed, or another, swapped back.
        if (holds(folder, temporary, checked))
        {
            unlinkat(folder, temporary.c_str(), 0);
            return "";
        }
        renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_EXCHANGE);
        return kReplaced;
    }
    const int error = errno;
    struct stat there
    {
    };
    if (fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? kRemoved : std::strerror(errno);
    if (error != EINVAL)
        return std::strerror(error);
    // A file system that exchanges no files: the name is looked at, then
    // renamed over.
    if (!sameInode(there, checked))
        return kReplaced;
    return renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? "" : std::strerror(errno);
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
            if (const std::string reason = file->moveNow(); !reason.empty())
            {
                if (written.empty())
                    throw std::runtime_error("cannot move the new file onto " + shownPath(file->path()) +
                                             ": " + reason +
                                             (files.size() > 1 ? "; nothing was written" : ""));
                throw std::runtime_error(wereWritten(written) + ", but " + shownPath(file->path()) +
                                         " was not: cannot move the new file onto it: " + reason);
            }
            file->mMoved = true;
            // A file the check made is replaced: nothing to remove.
            file->mPlace.mMade = false;
            file->mPlace.removeMade();
            movedIntoPlace().push_back(file->path());
            InterruptCleanup::removeFile(std::exchange(file->mCleanupSlot, -1));
            written.push_back(file->path());
        }
    }

    // The moves last only once their folders are on disk: each flushed once.
    std::vector<struct stat> flushed;
    for (const ReplacementFile* file : files)
    {
        const OutputPlace& place = file->mPlace;
        struct stat folder
        {
        };
        if (fstat(place.mFolder.get(), &folder) == 0 &&
            std::any_of(flushed.begin(), flushed.end(),
                        [&folder](const struct stat& done) { return sameInode(done, folder); }))
            continue;
        flushed.push_back(folder);
        // A file system that cannot flush a folder answers EINVAL.
        int error = place.mFolderUnreadable;
        if (error == 0 && fsync(place.mFolder.get()) != 0 && errno != EINVAL)
            error = errno;
        if (error != 0)
            throw std::runtime_error(wereWritten(written) + ", but the folder " +
                                     shownPath(place.mFolderPath) +
                                     " could not be flushed to disk: " + std::strerror(error));
    }
}

} // namespace corvale::host
