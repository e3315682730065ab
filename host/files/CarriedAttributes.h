#pragma once
// What a file that replaces another keeps of it besides its bytes, owner and
// mode: the ACL and the extended attributes, carried over with libacl's
// perm_copy and libattr's attr_copy, as cp -p and editors carry them.

#include <string>
#include <vector>

namespace corvale::host
{

// Copies the ACL and the extended attributes of the file open at `from` onto
// the file open at `to`, which is to replace it at `path` (as given, for
// messages). Call it once `to` has the owner and mode it keeps: setting the
// ACL sets the mode's permission bits from it (the group bits are its mask)
// and leaves the set-id and sticky bits as they are (set-group-ID cleared
// as chmod clears it, where the process is neither in the file's group nor
// privileged).
//
// The ACL is carried exactly: a file without an extended ACL gives `to`
// none, so entries it took from its folder's default ACL are removed.
// Extended attributes are carried but for those /etc/xattr.conf says to
// skip (written by the kernel, or a file system's own) and the POSIX ACL
// ones, which the ACL carries. trusted.* attributes are only seen, and so
// carried, with CAP_SYS_ADMIN; security.* ones are carried where the system
// lets the process set them.
//
// `from` may be an O_PATH descriptor: the file is then opened again for
// reading through /proc/self/fd. Where the process may not read it, its ACL
// is still carried through /proc, and its other attributes, which cannot be
// read then, are named as not carried.
//
// Throws std::runtime_error ("cannot write PATH: its ACL could not be
// carried over: REASON") when the ACL cannot be carried, as a permission
// would change. Answers a line for each other attribute that could not be
// carried ("the extended attribute NAME of PATH was not carried over:
// REASON"), for the caller to print after its command's name; none where
// all were carried.
std::vector<std::string> carryAttributes(int from, int to, const std::string& path);

} // namespace corvale::host
