#pragma once
// Files the commands write, and the checks made on their paths before any
// work is done.
//
// An output's folder is opened once, when its path is checked, and the new
// file is made, named and moved in that folder through the descriptor: a
// folder moved aside, made anew or reached through a symbolic link that is
// pointed elsewhere meanwhile changes nothing of where the file lands. A
// symbolic link at the output's path is followed by the kernel, as a shell's
// `>` follows it (under fs.protected_symlinks), never by the tool reading
// its text: the file it leads to is opened (O_PATH), or, where it leads to
// nothing, made through it, and its folder is the one the kernel names for
// the open file (/proc/self/fd), checked to hold that same file.
//
// A result is written to an unnamed temporary file (O_TMPFILE) in that
// folder, flushed to disk, and moved into place only when it is complete: at
// a name that was free, linked in straight at the name, never in place of
// what appeared there meanwhile; in place of a file, linked in at a
// temporary name beside it and exchanged with it (RENAME_EXCHANGE), the file
// swapped out checked to be the one that was checked (else swapped back).
// Where the file system makes no unnamed file (overlayfs before Linux 6.6,
// NFS, vfat) or /proc is not mounted, the temporary file is a named one
// beside the file from the start, renamed without replacing
// (RENAME_NOREPLACE) onto a free name. Where the file system exchanges no
// files, the name is looked at and then renamed over. The folder is flushed
// after the move. A failure, an interrupt, a crash or a power cut leaves
// either the file that was there or the whole new one. A failure, an
// interrupt (which ends the process within a few seconds, see
// InterruptCleanup) or an exit() leaves no temporary file; a crash, SIGKILL
// or a power cut leaves nothing of an unnamed file but between its link at a
// temporary name and the exchange, an instant when a file is replaced, and
// can leave a named one ("OUT.tmp-XXXXXX"), as nothing runs to remove it.

#include "FileIo.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace corvale::host
{

class ReplacementFile;

// Where an output goes, as checkOutputPath found it: the folder it is
// placed in, open, its name there, and the file at that name then, if any.
// A file that the check made through a symbolic link that led to nothing is
// removed again with the object, unless a ReplacementFile took its place,
// while the name still holds it.
class OutputPlace
{
public:
    OutputPlace(OutputPlace&& other) noexcept;
    OutputPlace& operator=(OutputPlace&&) = delete;
    OutputPlace(const OutputPlace&) = delete;
    OutputPlace& operator=(const OutputPlace&) = delete;
    ~OutputPlace();

    // The path as given, for messages.
    const std::string& path() const noexcept { return mPath; }

    // Whether the output is the file at `other`: the same device and inode,
    // or, where the output's name was free, `other` is not there either and
    // names the same name in the same folder.
    bool isFileAt(const std::string& other) const;
    // Whether two outputs are one file, as isFileAt tells.
    bool isSameAs(const OutputPlace& other) const;
    // Whether standard input reads the file the output replaces (a
    // redirection from it).
    bool isStandardInput() const;

private:
    friend OutputPlace checkOutputPath(const std::string& path);
    friend class ReplacementFile;
    friend void moveIntoPlace(const std::vector<ReplacementFile*>& files);

    explicit OutputPlace(std::string path) : mPath(std::move(path)) {}

    // Settles the place of an open file (see checkOutputPath).
    void placeFile(UniqueFd file);
    // Opens the folder at `folder` as the place's.
    void openFolder(const std::string& folder);
    // Makes the file that the symbolic link at the name leads to, through
    // it.
    void makeThroughLink();
    // The checks of a place settled; throws as checkOutputPath does.
    void checkPlace();
    // A path by which an interrupt's cleanup finds a name in the folder.
    std::string pathInFolder(const std::string& name) const;
    // Removes the file the check made, while the name holds it.
    void removeMade() noexcept;

    std::string mPath;         // as given
    UniqueFd mFolder;          // where the file is placed
    int mFolderUnreadable = 0; // why the folder is open only as a path (O_PATH), or 0
    std::string mFolderPath;   // for the cleanup where /proc is not mounted
    bool mFolderAppendOnly = false;
    std::string mName; // the file's name in the folder
    UniqueFd mFile;    // the file at the name when checked (O_PATH), or none
    struct stat mFileStatus
    {
    };                  // its status then
    bool mMade = false; // made by the check through a symbolic link
    int mMadeSlot = -1; // its InterruptCleanup slot
};

// Throws std::runtime_error ("the output OUT is the same file as the input
// IN") when an output would replace another file the command uses (see
// OutputPlace::isFileAt); `outputRole` and `otherRole` name what each path
// is for.
void refuseSameFile(const std::string& outputRole, const OutputPlace& output, const std::string& otherRole,
                    const std::string& other);
// The same for two outputs.
void refuseSameFile(const std::string& outputRole, const OutputPlace& output, const std::string& otherRole,
                    const OutputPlace& other);

// Throws std::runtime_error ("the output OUT is the same file as the input
// - (standard input)") when an output would replace the file that standard
// input reads (a redirection from it), the input being "-".
void refuseStandardInput(const std::string& outputRole, const OutputPlace& output);

// "PATH was written", or "PATH1, PATH2 and PATH3 were written".
std::string wereWritten(const std::vector<std::string>& paths);

// Opens the folder an output goes to and finds its place there (see
// OutputPlace). Throws std::runtime_error ("cannot write PATH: ...") when
// `path` names an existing directory or another file that is not a regular
// file; a file that leads to no name (/dev/stdout of a deleted file); a file
// the effective user may not write, or one that is append-only or
// immutable; a file that is a mount point of its own (a bind-mounted file);
// another user's file in a sticky folder the user does not own; a file in
// an append-only folder; when it cannot be looked up (a symbolic link loop,
// a folder that cannot be searched); and when the effective user may not
// make a file in its folder. The reason is the system's ("Permission
// denied", "Operation not permitted", "Device or resource busy"). A path
// that leads to nothing yet is written; one that is a symbolic link to
// nothing makes the file it leads to, through the kernel, at once.
OutputPlace checkOutputPath(const std::string& path);

// A new file that replaces the file at an output's place once it is
// complete. The temporary file is made in the place's folder with the
// permission bits (and, as root, the owner), the ACL and the extended
// attributes of the file it replaces (see carryAttributes), or the mode any
// new file gets there (the umask, or the folder's default ACL); it
// is removed again unless it is moved into place, also when an interrupt
// (SIGINT, SIGTERM, SIGHUP) or an exit() ends the process. The move is
// refused ("Permission denied") when the effective user can no longer write
// the file it replaces, and, naming what changed, when the name no longer
// holds the file that was checked, or a file appeared at a name that was
// free.
class ReplacementFile
{
public:
    // Throws std::runtime_error ("cannot write PATH: ...") when the file
    // cannot be made, or the ACL of the file it replaces cannot be carried.
    explicit ReplacementFile(OutputPlace place);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The path as given, for messages.
    const std::string& path() const noexcept { return mPlace.path(); }
    // The temporary file's descriptor, open for writing until finish().
    int fd() const noexcept { return mFd; }
    // A line for each extended attribute of the file it replaces that could
    // not be carried over, for the command to print once it is written.
    const std::vector<std::string>& attributesNotCarried() const noexcept { return mNotCarried; }

    // Writes all bytes at the file's current end; throws on failure.
    void writeAll(const std::vector<uint8_t>& bytes);
    // Flushes the written data to disk and closes the file; throws
    // ("cannot write PATH: ...") on failure.
    void finish();

private:
    friend void moveIntoPlace(const std::vector<ReplacementFile*>& files);

    // Closes and removes the temporary file unless it was moved.
    void discard() noexcept;
    // Moves the finished file into place; answers "" or why it could not.
    std::string moveNow();
    // Moves it onto the file that was checked, by its name `temporary` in
    // the folder, which it leaves only on failure.
    std::string replaceChecked(const std::string& temporary);

    OutputPlace mPlace;
    // A named file's name in the folder; for an unnamed one, the pattern of
    // its name when linked in beside a file it replaces.
    std::string mTemporary;
    struct stat mTemporaryStatus
    {
    }; // its device and inode
    std::vector<std::string> mNotCarried;
    int mFd = -1;
    int mCleanupSlot = -1;
    bool mUnnamed = false; // O_TMPFILE, open until moved
    bool mMoved = false;
};

// The files (their paths as given) that moveIntoPlace has moved into place in
// this process, in their order: a failure found after the command can say
// that they are there. For the main thread.
const std::vector<std::string>& filesMovedIntoPlace() noexcept;

// Finishes the files (see ReplacementFile::finish), moves them into place
// in their order with interrupts deferred, so that an interrupt ends the
// process before the first move or after the last, then flushes their
// folders. Throws std::runtime_error: "cannot write PATH: ..." when a file
// cannot be finished (and none is moved), else a line that says which of the
// files were written and which were not.
void moveIntoPlace(const std::vector<ReplacementFile*>& files);

} // namespace corvale::host
