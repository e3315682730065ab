#pragma once
// Temporary files in a folder: an unnamed file (O_TMPFILE) where the file
// system makes one, else a named one made anew at a random name.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace corvale::host
{

// A temporary file as makeTemporaryFile made it.
struct TemporaryFile
{
    // Open for reading and writing, closed on exec; -1 when none was made.
    int fd = -1;
    // Without a name (O_TMPFILE); it goes when its last descriptor closes.
    bool unnamed = false;
    // A named file's path; empty for an unnamed one.
    std::string path;
    // Why none was made, when fd is -1.
    int error = 0;
};

// A new temporary file in the folder of `pattern`, a path whose name ends in
// "XXXXXX": an unnamed file (O_TMPFILE) where the file system makes one (not
// overlayfs before Linux 6.6, NFS, vfat), else a file made anew (O_EXCL) at
// `pattern` with its ending made random, another where that name is taken.
// Either gets `mode` as any file that open() makes: less the umask, or as
// the folder's default ACL says. With `linkable`, an unnamed file is made
// only where linkIn can give it a name later: /proc is mounted and the name
// fits the folder (else the named file fails with the reason). Call it with
// interrupts deferred, so that a named file is removed, or noted for
// removal, before one ends the process.
TemporaryFile makeTemporaryFile(const std::string& pattern, mode_t mode, bool linkable);

// Links an unnamed file in at `pattern` with its ending made random, another
// where that name is taken; answers 0 with the name in `path`, or the error
// number.
int linkIn(int fd, const std::string& pattern, std::string& path);

// The folder a file is made in: the path's parent, or ".".
std::string folderOf(const std::string& path);

// The longest name a file in the folder may have.
size_t nameLimit(const std::string& folder);

} // namespace corvale::host
