#pragma once

#include <string>

namespace corvale::host
{

// A file's path as a message shows it, so that the message stays one line
// and is UTF-8 text: the path itself, or, when it holds a control character
// (a line break, a tab, an escape, or one of Unicode's C1 controls in UTF-8)
// or bytes that are not valid UTF-8, quoted as coreutils' ls and mv quote it
// for a shell in a UTF-8 locale: 'a'$'\n''b.wav', 'take'$'\377''2.wav'.
std::string shownPath(const std::string& path);

// A message made one line: each control character and each byte that is
// not valid UTF-8 that other text in it holds (a parameter's name as typed,
// a plug-in's own words) written as $'...' writes it (\n, \t, \033, \377);
// a path shownPath quoted holds none.
std::string oneLine(const std::string& message);

} // namespace corvale::host
