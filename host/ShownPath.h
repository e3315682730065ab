#pragma once

#include <string>

namespace corvale::host
{

// A file's path as a message shows it, so that the message stays one line:
// the path itself, or, when it holds a control character (a line break, a
// tab, an escape, or one of Unicode's C1 controls in UTF-8), quoted as
// coreutils' ls and mv quote it for a shell: 'a'$'\n''b.wav'.
std::string shownPath(const std::string& path);

} // namespace corvale::host
