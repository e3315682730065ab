#pragma once
// Files the commands write, and the checks made on their paths before any
// work is done.
//
// A result is written to an unnamed temporary file (O_TMPFILE) in the folder
// of the file it replaces, flushed to disk, and moved into place only when
// it is complete: linked in at a temporary name beside the file and renamed
// over it. Where the file system makes no unnamed file (overlayfs before
// Linux 6.6, NFS, vfat) or /proc is not mounted, the temporary file is a
// named one beside the file from the start. The folder is flushed after the
// move. A failure, an interrupt, a crash or a power cut leaves either the
// file that was there or the whole new one. A failure, an interrupt (which
// ends the process within a few seconds, see InterruptCleanup) or an exit()
// leaves no temporary file; a crash, SIGKILL or a power cut leaves nothing
// of an unnamed file, but can leave a named one ("OUT.tmp-XXXXXX"), as
// nothing runs to remove it (an unnamed file has that name only between its
// link and its rename).

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::host
{

// The path a file written through `path` lands at: `path` itself, or, when
// it is a symbolic link, the file the link names (followed link by link).
std::string writtenPath(const std::string& path);

// Whether two paths name the same file: the same device and inode when both
// exist (hard and symbolic links count), else the same normalised path.
bool sameFile(const std::string& a, const std::string& b);

// Throws std::runtime_error ("the output OUT is the same file as the input
// IN") when an output would replace another file the command uses (see
// sameFile); `outputRole` and `otherRole` name what each path is for.
void refuseSameFile(const std::string& outputRole, const std::string& output, const std::string& otherRole,
                    const std::string& other);

// Throws std::runtime_error ("the output OUT is the same file as the input
// - (standard input)") when an output would replace the file that standard
// input reads (a redirection from it), the input being "-".
void refuseStandardInput(const std::string& outputRole, const std::string& output);

// "PATH was written", or "PATH1, PATH2 and PATH3 were written".
std::string wereWritten(const std::vector<std::string>& paths);

// Throws std::runtime_error ("cannot write PATH: ...") when `path` names an
// existing directory or another file that is not a regular file, or a file
// that the effective user may not write (through symbolic links: the file
// that would be replaced), when it cannot be looked up (a symbolic link
// loop, a folder that cannot be searched), and when the file cannot be made
// in its folder; the reason is the system's ("Permission denied"). A path
// that leads to nothing yet, also through a symbolic link, is written.
void checkOutputPath(const std::string& path);

// A new file that replaces the file at a path once it is complete. The
// temporary file is made in the folder of the file the path names (through
// symbolic links, which stay links) with the permission bits (and, as root,
// the owner) of the file it replaces, or the mode any new file gets there
// (the umask, or the folder's default ACL); it is removed again unless it is
// moved into place, also when an interrupt (SIGINT, SIGTERM, SIGHUP) or an
// exit() ends the process. The move is refused ("Permission denied") when
// the effective user can no longer write the file it replaces.
class ReplacementFile
{
public:
    // Throws std::runtime_error ("cannot write PATH: ...") when the file
    // cannot be made.
    explicit ReplacementFile(const std::string& path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The path as given, for messages.
    const std::string& path() const noexcept { return mPath; }
    // The temporary file's descriptor, open for writing until finish().
    int fd() const noexcept { return mFd; }

    // Writes all bytes at the file's current end; throws on failure.
    void writeAll(const std::vector<uint8_t>& bytes);
    // Flushes the written data to disk and closes the file; throws
    // ("cannot write PATH: ...") on failure.
    void finish();

private:
    friend void moveIntoPlace(const std::vector<ReplacementFile*>& files);

    // Closes and removes the temporary file unless it was moved.
    void discard() noexcept;
    // Moves the finished file onto mTarget; answers 0 or the error number.
    int moveNow();

    std::string mPath;      // as given
    std::string mTarget;    // the file replaced, through symbolic links
    std::string mTemporary; // beside mTarget; for an unnamed file, the pattern of its name when linked in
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
