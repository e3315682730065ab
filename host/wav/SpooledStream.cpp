/*
 * Copies a stream into an unnamed temporary file so that it can be read by position as a regular
 * file is. unnamedFileIn opens the folder and makes the file there, removing its name at once
 * where it has one, with interrupts deferred meanwhile. spooled reads the stream in 64 KiB blocks,
 * writes each to the copy, gathers the first 12 bytes to check them with beginsAsWav, and stops
 * once more than kMaxFileBytes have come. It closes the stream, then answers the copy's descriptor
 * or throws.
 */
#include "SpooledStream.h"

#include "InterruptCleanup.h"
#include "FileIo.h"
#include "RiffChunks.h"
#include "ShownPath.h"
#include "TemporaryFile.h"
#include "WavFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
// An unnamed file in the folder, or a named one removed at once where the
// file system makes no unnamed file.
TemporaryFile unnamedFileIn(const std::string& folder)
{
    // The folder is opened only as a base for the file's name; where that fails, the answer
    // carries the open's errno, which spooled reports as the reason the stream cannot be kept.
    const UniqueFd place(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!place)
    {
        TemporaryFile none;
        none.error = errno;
        return none;
    }
    // No interrupt while the file has a name.
    const InterruptCleanup::InterruptsDeferred deferred;
    TemporaryFile file = makeTemporaryFile(place.get(), "corvale-host-stream-XXXXXX", 0600, false);
    // The descriptor still reaches the file once its name is gone, so nothing is left behind in
    // the folder.
    if (!file.unnamed && file.fd >= 0)
        unlinkat(place.get(), file.name.c_str(), 0);
    return file;
}
} // namespace

int spooled(int stream, const std::string& path)
{
    char start[12];
    bool checked = false;
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    const TemporaryFile copy = unnamedFileIn(folder);
    const int fd = copy.fd;
    int error = copy.error;
    std::array<char, 1 << 16> buffer;
    uint64_t kept = 0;
    while (error == 0)
    {
        const ssize_t got = ::read(stream, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            error = got < 0 ? errno : 0;
            break;
        }
        const uint64_t before = kept;
        kept += static_cast<uint64_t>(got);
        // kept is counted before the write, so a block that crosses the limit is never written:
        // with kMaxFileBytes - 10 bytes kept and 20 more read, kept ends 10 over and the too-large
        // message follows.
        if (kept > kMaxFileBytes)
            break;
        error = writeFully(fd, buffer.data(), static_cast<size_t>(got));
        // The first 12 bytes may come over several reads: reads of 5 and then 100 bytes copy 5 and
        // then 7. A stream that ends before 12 bytes stays unchecked and is kept whole.
        if (!checked && before < sizeof start)
        {
            const size_t copied = std::min(sizeof start - before, static_cast<size_t>(got));
            std::memcpy(start + before, buffer.data(), copied);
            checked = before + copied == sizeof start;
            // Copying stops here, with the file holding only what was read so far, and its
            // descriptor is still answered, since error is 0.
            if (checked && !beginsAsWav(start))
                break;
        }
    }
    ::close(stream);
    if (error == 0 && kept <= kMaxFileBytes)
        return fd;
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        throw std::runtime_error(path + ": cannot keep what it streams for reading (in " + shownPath(folder) +
                                 "): " + std::strerror(error));
    throw std::runtime_error(path + ": too large for a WAV file: it streams more than the " +
                             std::to_string(kMaxFileBytes) + " bytes a WAV file can hold");
}

} // namespace corvale::host
