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
    static std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
                                       std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                   static_cast<std::minstd_rand::result_type>(getpid()));
    std::uniform_int_distribution<size_t> pick(0, kCharacters.size() - 1);
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i)
        pattern[i] = kCharacters[pick(random)];
    return pattern;
}

// Calls `make` with random names from `pattern` until one is not taken;
// answers what it answered last (0 or an error number) with the name in
// `path`.
template <typename Make>
int atRandomName(const std::string& pattern, std::string& path, const Make& make)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt)
    {
        path = withRandomEnding(pattern);
        error = make(path);
    }
    return error;
}
} // namespace

std::string folderOf(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

size_t nameLimit(const std::string& folder)
{
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

TemporaryFile makeTemporaryFile(const std::string& pattern, mode_t mode, bool linkable)
{
    TemporaryFile file;
    const std::string folder = folderOf(pattern);
    if (!linkable || fs::path(pattern).filename().string().size() <= nameLimit(folder))
    {
        file.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (file.fd >= 0 && linkable && access(procPath(file.fd).c_str(), F_OK) != 0)
            ::close(std::exchange(file.fd, -1));
    }
    file.unnamed = file.fd >= 0;
    if (file.unnamed)
        return file;
    file.error = atRandomName(pattern, file.path,
                              [&file, mode](const std::string& path)
                              {
                                  file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                                  return file.fd >= 0 ? 0 : errno;
                              });
    if (file.fd < 0)
        file.path.clear();
    return file;
}

int linkIn(int fd, const std::string& pattern, std::string& path)
{
    const std::string from = procPath(fd);
    return atRandomName(
        pattern, path,
        [&from](const std::string& to)
        { return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno; });
}

} // namespace corvale::host
