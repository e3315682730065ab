/*
 * Makes a temporary file in a folder given by descriptor: an unnamed O_TMPFILE file is tried
 * first, and a named one is made only when that fails and `named` is set, at random names from the
 * pattern tried until one is free. atRandomName is the retry loop shared by the named file and by
 * linkIn, which gives an unnamed file a name later through linkAt.
 */
#include "TemporaryFile.h"

#include "FileIo.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace corvale::host
{

namespace
{
// Random names tried before giving up.
constexpr int kNameAttempts = 100;

// `pattern` with its closing "XXXXXX" made random letters and digits, as
// mkostemp makes them.
std::string withRandomEnding(std::string pattern)
{
    constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once from the clock and the process id, so processes started together draw different
    // names; being static, every call shares it.
    static std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
                                       std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                   static_cast<std::minstd_rand::result_type>(getpid()));
    std::uniform_int_distribution<size_t> pick(0, kCharacters.size() - 1);
    // Rewrites the last six characters, so the pattern must hold at least six, or the start index
    // wraps around.
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i)
        pattern[i] = kCharacters[pick(random)];
    return pattern;
}

// Calls `make` with random names from `pattern` until one is not taken;
// answers what it answered last (0 or an error number) with the name in
// `name`.
template <typename Make>
int atRandomName(const std::string& pattern, std::string& name, const Make& make)
{
    // Starting at EEXIST runs the loop at least once; it stops at the first answer other than
    // EEXIST, or answers EEXIST after kNameAttempts taken names.
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt)
    {
        name = withRandomEnding(pattern);
        error = make(name);
    }
    return error;
}
} // namespace

std::string folderOf(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    // "take.wav" has an empty parent and gives "."; "/a/b.wav" gives "/a".
    return parent.empty() ? "." : parent.string();
}

size_t nameLimit(int folder)
{
    const long limit = fpathconf(folder, _PC_NAME_MAX);
    // fpathconf answers -1 on failure or when there is no limit; NAME_MAX stands in then.
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

TemporaryFile makeTemporaryFile(int folder, const std::string& pattern, mode_t mode, bool linkable,
                                bool named)
{
    TemporaryFile file;
    // Stays the error when a linkable pattern is longer than the folder's name limit, so that no
    // unnamed file is tried.
    file.error = ENAMETOOLONG;
    if (!linkable || pattern.size() <= nameLimit(folder))
    {
        file.fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        file.error = file.fd >= 0 ? 0 : errno;
        // A linkable unnamed file is kept only while the path procPath gives for it exists, as
        // linkAt links through that path; otherwise it is closed and the errno from access is
        // kept.
        if (file.fd >= 0 && linkable && access(procPath(file.fd).c_str(), F_OK) != 0)
        {
            file.error = errno;
            ::close(std::exchange(file.fd, -1));
        }
    }
    file.unnamed = file.fd >= 0;
    // Without `named`, a failed unnamed file returns with fd -1 and its own error.
    if (file.unnamed || !named)
        return file;
    file.error = atRandomName(pattern, file.name,
                              [&file, folder, mode](const std::string& name)
                              {
                                  file.fd = ::openat(folder, name.c_str(),
                                                     O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                                  return file.fd >= 0 ? 0 : errno;
                              });
    // A failure leaves the last name tried; clearing it keeps the name empty whenever fd is -1.
    if (file.fd < 0)
        file.name.clear();
    return file;
}

int linkAt(int fd, int folder, const std::string& name)
{
    // AT_SYMLINK_FOLLOW links the open file the path leads to, not the path itself; linkat never
    // replaces an existing name, and the EEXIST it gives is what linkIn retries on.
    return linkat(AT_FDCWD, procPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int linkIn(int fd, int folder, const std::string& pattern, std::string& name)
{
    return atRandomName(pattern, name,
                        [fd, folder](const std::string& to) { return linkAt(fd, folder, to); });
}

} // namespace corvale::host
