#pragma once
// Temporary files in a folder: an unnamed file (O_TMPFILE) where the file
// system makes one, else a named one made anew at a random name. The folder
// is a descriptor, so that the file is made, named and removed in the
// folder that was opened, wherever its path leads meanwhile.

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
    // A named file's name in its folder; empty for an unnamed one.
    std::string name;
    // Why none was made, when fd is -1.
    int error = 0;
};

// A new temporary file in the folder open at `folder` (O_PATH will do): an
// unnamed file (O_TMPFILE) where the file system makes one (not overlayfs
// before Linux 6.6, NFS, vfat), else a file made anew (O_EXCL) there at
// `pattern`, a name that ends in "XXXXXX", with that ending made random,
// another where that name is taken. Either gets `mode` as any file that
// open() makes: less the umask, or as the folder's default ACL says. With
// `linkable`, an unnamed file is made only where linkIn can give it a name
// later: /proc is mounted and the pattern fits the folder (else the named
// file fails with the reason). Without `named`, no named file is made: the
// error is the unnamed file's. Call it with interrupts deferred, so that a
// named file is removed, or noted for removal, before one ends the process.
TemporaryFile makeTemporaryFile(int folder, const std::string& pattern, mode_t mode, bool linkable,
                                bool named = true);

// Links an unnamed file in at `name` in the folder open at `folder`; never
// in place of what is there (EEXIST). Answers 0 or the error number.
int linkAt(int fd, int folder, const std::string& name);

// Links an unnamed file in at `pattern` (see makeTemporaryFile) in the
// folder open at `folder`, with its ending made random, another where that
// name is taken; answers 0 with the name in `name`, or the error number.
int linkIn(int fd, int folder, const std::string& pattern, std::string& name);

// The folder a file is made in: the path's parent, or ".".
std::string folderOf(const std::string& path);

// The longest name a file in the folder open at `folder` may have.
size_t nameLimit(int folder);

} // namespace corvale::host
