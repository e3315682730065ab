#pragma once

#include <string>

namespace corvale::host
{

// A file's path as a message shows it, so that the message stays one line:
// the path itself, or, when it holds a control character (a line break, a
// tab, an escape, or one of Unicode's C1 controls in UTF-8), quoted as
// coreutils' ls and mv quote it for a shell: 'a'$'\n''b.wav'.
std::string shownPath(const std::string& path);

// A message made one line: each control character that other text in it
// holds (a parameter's name as typed, a plug-in's own words) written as $'...'
// writes it (\n, \t, \033); a path shownPath quoted holds none.
std::string oneLine(const std::string& message);

} // namespace corvale::host
