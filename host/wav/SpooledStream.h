#pragma once

#include <string>

namespace corvale::host
{

// A stream (a pipe, a terminal) copied whole into an unnamed temporary file
// (O_TMPFILE, in $TMPDIR, else /tmp; where the file system makes none, a
// named one removed at once), so that it is read as a regular file is: its
// chunks walked and read and its sizes checked. It is closed; throws
// std::runtime_error, naming the input, when it cannot be kept, and when it
// holds more than any WAV file can, before it has all been read. A stream
// that does not begin as a WAV file is kept only that far, for libsndfile
// to refuse.
int spooled(int stream, const std::string& path);

} // namespace corvale::host
