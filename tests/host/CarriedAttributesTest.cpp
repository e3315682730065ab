// A file made to replace another takes the other's ACL (exactly: none where
// it had none, whatever the folder's default ACL gave the new file), mode
// and extended attributes; what it cannot take is named, one line each, and
// an ACL it cannot take is refused.
//
// The cases without privileges run in a child process: as nobody where the
// test runs as root, which leaves it no capabilities.

#include "CarriedAttributes.h"

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using corvale::host::carryAttributes;

namespace
{
constexpr uid_t kNobody = 65534;
// A user's and a group's entries, by number, so that no name service is asked.
constexpr const char* kShared = "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---";
constexpr const char* kFolderDefault = "u::rwx,g::rwx,g:100:rwx,m::rwx,o::r-x";

struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// The ACL as short text with numbers ("u::rw-,g::r--,o::---" for none).
std::string aclText(int fd)
{
    const acl_t acl = acl_get_fd(fd);
    if (acl == nullptr)
        return std::string("(none: ") + std::strerror(errno) + ")";
    char* const text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
    std::string result = text != nullptr ? text : "(no text)";
    acl_free(text);
    acl_free(acl);
    return result;
}

// Sets a file's ACL from text, or, with nullptr, none beyond its mode.
// Answers 0 or the error number.
int setAcl(int fd, const char* text)
{
    struct stat st
    {
    };
    const acl_t acl = text != nullptr       ? acl_from_text(text)
                      : fstat(fd, &st) == 0 ? acl_from_mode(st.st_mode)
                                            : nullptr;
    const int error = acl == nullptr || acl_set_fd(fd, acl) != 0 ? errno : 0;
    if (acl != nullptr)
        acl_free(acl);
    return error;
}

// Sets a folder's default ACL from text; answers 0 or the error number.
int setDefaultAcl(const fs::path& folder, const char* text)
{
    const acl_t acl = acl_from_text(text);
    const int error = acl == nullptr || acl_set_file(folder.c_str(), ACL_TYPE_DEFAULT, acl) != 0 ? errno : 0;
    if (acl != nullptr)
        acl_free(acl);
    return error;
}

// Every extended attribute the process sees, with its value.
std::map<std::string, std::string> attributes(int fd)
{
    std::map<std::string, std::string> all;
    std::string names(static_cast<size_t>(std::max<ssize_t>(flistxattr(fd, nullptr, 0), 0)), '\0');
    names.resize(static_cast<size_t>(std::max<ssize_t>(flistxattr(fd, names.data(), names.size()), 0)));
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1)
    {
        const std::string name = names.c_str() + at;
        std::string value(static_cast<size_t>(std::max<ssize_t>(fgetxattr(fd, name.c_str(), nullptr, 0), 0)),
                          '\0');
        value.resize(static_cast<size_t>(
            std::max<ssize_t>(fgetxattr(fd, name.c_str(), value.data(), value.size()), 0)));
        all[name] = value;
    }
    return all;
}

mode_t modeOf(int fd)
{
    struct stat st
    {
    };
    fstat(fd, &st);
    return st.st_mode & 07777;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// Runs `work` in a child process: as nobody where the test runs as root
// (with no capabilities, then), else as the test's user; answers what it
// answered, or "error: WHAT" for what it threw.
std::string inChild(const std::function<std::string()>& work, bool unprivileged = true)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "error: no pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        ::close(channel[0]);
        std::string answer;
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0))
            answer = "error: cannot become nobody";
        else
        {
            try
            {
                answer = work();
            }
            catch (const std::exception& e)
            {
                answer = std::string("error: ") + e.what();
            }
        }
        const bool written =
            write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        _exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(channel[0], buffer, sizeof buffer)) != 0;)
    {
        if (got > 0)
            answer.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        answer += "(the child failed)";
    return answer;
}

class CarriedAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "corvale-attributes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder = pattern;
        // Reached by nobody too, for the cases it runs.
        fs::permissions(folder, fs::perms::all);
        const Descriptor probe(make("probe", 0600));
        if (const int error = setAcl(probe.fd, kShared); error == ENOTSUP)
            GTEST_SKIP() << "the file system of " << folder << " keeps no ACLs";
        if (fsetxattr(probe.fd, "user.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
            GTEST_SKIP() << "the file system of " << folder << " keeps no user extended attributes";
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // A new file in the folder (or the one given), open for reading and
    // writing; its mode is that less the umask, or as the default ACL says.
    int make(const std::string& name, mode_t mode, const fs::path& in = {}) const
    {
        const fs::path path = (in.empty() ? folder : in) / name;
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
        return fd;
    }

    int openAs(const std::string& name, int flags) const
    {
        return ::open((folder / name).c_str(), flags | O_CLOEXEC);
    }

    fs::path folder;
};

// The new file ends as the old: the same ACL (with its mask, and with no
// extended one where the old had none, whatever the folder's default ACL
// gave the new file), the same mode (set-id and sticky bits too) and the
// same attributes, read through a descriptor open for reading or O_PATH.
TEST_F(CarriedAttributesTest, TheNewFileTakesTheOldOnesAclModeAndAttributes)
{
    const struct
    {
        const char* what;
        const char* folderDefault; // nullptr: none
        mode_t mode;
        const char* acl; // nullptr: none beyond the mode
        std::vector<std::pair<std::string, std::string>> attributes;
        bool privileged = false;
    } rows[] = {
        {"shared with a user (ls shows 0660: the mask)", nullptr, 0640, kShared, {}},
        {"a mask narrower than an entry (ls shows 0640)",
         nullptr,
         0640,
         "u::rw-,u:65534:rw-,g::r--,m::r--,o::---",
         {}},
        {"its own ACL in a folder with a default ACL", kFolderDefault, 0640, kShared, {}},
        {"no ACL in a folder with a default ACL", kFolderDefault, 0640, nullptr, {}},
        {"set-id and sticky bits", nullptr, 07640, kShared, {}},
        {"user attributes: text, empty, binary",
         nullptr,
         0644,
         nullptr,
         {{"user.comment", "take 3"},
          {"user.xdg.origin.url", "https://example.org/take3.wav"},
          {"user.empty", ""},
          {"user.binary", std::string("\0\x01\xff\n", 4)}}},
        {"trusted and security attributes, as root",
         kFolderDefault,
         0600,
         kShared,
         {{"trusted.corvale", "t"}, {"security.corvale", "s"}, {"user.comment", "c"}},
         true},
    };
    int file = 0;
    for (const auto& row : rows)
    {
        if (row.privileged && geteuid() != 0)
            continue;
        for (const int fromFlags : {O_RDONLY, O_PATH})
        {
            SCOPED_TRACE(std::string(row.what) + (fromFlags == O_PATH ? ", from O_PATH" : ", from O_RDONLY"));
            const fs::path in = folder / ("in-" + std::to_string(++file));
            fs::create_directory(in);
            if (row.folderDefault != nullptr)
            {
                ASSERT_EQ(setDefaultAcl(in, row.folderDefault), 0);
            }

            const Descriptor old(make("old", 0600, in));
            ASSERT_EQ(fchmod(old.fd, row.mode), 0);
            ASSERT_EQ(setAcl(old.fd, row.acl), 0);
            for (const auto& [name, value] : row.attributes)
                ASSERT_EQ(fsetxattr(old.fd, name.c_str(), value.data(), value.size(), 0), 0) << name;
            ASSERT_EQ(acl_extended_fd(old.fd), row.acl != nullptr ? 1 : 0);

            // As the caller makes it: private, then the old file's mode.
            const Descriptor made(make("new", 0600, in));
            ASSERT_EQ(acl_extended_fd(made.fd), row.folderDefault != nullptr ? 1 : 0);
            ASSERT_EQ(fchmod(made.fd, modeOf(old.fd)), 0);

            const Descriptor from(::open((in / "old").c_str(), fromFlags | O_CLOEXEC));
            ASSERT_GE(from.fd, 0);
            EXPECT_EQ(joined(carryAttributes(from.fd, made.fd, "out.wav")), "");
            EXPECT_EQ(aclText(made.fd), aclText(old.fd));
            EXPECT_EQ(acl_extended_fd(made.fd), acl_extended_fd(old.fd));
            EXPECT_EQ(modeOf(made.fd), modeOf(old.fd)) << std::oct << modeOf(old.fd);
            EXPECT_EQ(attributes(made.fd), attributes(old.fd));
        }
    }
}

// An attribute the process may read but not set (a security.* one without
// CAP_SYS_ADMIN) is named with the system's reason; the others are carried.
TEST_F(CarriedAttributesTest, AnAttributeThatCannotBeSetIsNamed)
{
    const Descriptor old(make("old", 0644));
    ASSERT_EQ(fsetxattr(old.fd, "user.comment", "kept", 4, 0), 0);
    if (fsetxattr(old.fd, "security.corvale", "s", 1, 0) != 0)
        GTEST_SKIP() << "a security.* attribute cannot be set here: " << std::strerror(errno);
    const Descriptor made(make("new", 0600));
    if (geteuid() == 0)
    {
        ASSERT_EQ(fchown(made.fd, kNobody, kNobody), 0);
    }
    const Descriptor from(openAs("old", O_PATH));

    EXPECT_EQ(
        inChild([&] { return joined(carryAttributes(from.fd, made.fd, "out\n.wav")); }),
        "the extended attribute security.corvale of 'out'$'\\n''.wav' was not carried over: Operation not "
        "permitted\n");
    EXPECT_EQ(attributes(made.fd), (std::map<std::string, std::string>{{"user.comment", "kept"}}));
}

// A file the process may write but not read: its ACL is carried all the
// same, and each attribute, which cannot be read, is named.
TEST_F(CarriedAttributesTest, AFileThatCannotBeReadGivesItsAclAndNamesItsAttributes)
{
    const Descriptor old(make("old", 0600));
    ASSERT_EQ(fsetxattr(old.fd, "user.comment", "hidden", 6, 0), 0);
    ASSERT_EQ(setAcl(old.fd, "u::-w-,u:0:rw-,g::---,m::rw-,o::---"), 0);
    const Descriptor made(make("new", 0600));
    if (geteuid() == 0)
    {
        ASSERT_EQ(fchown(old.fd, kNobody, kNobody), 0);
        ASSERT_EQ(fchown(made.fd, kNobody, kNobody), 0);
    }
    const Descriptor from(openAs("old", O_PATH));

    EXPECT_EQ(inChild([&] { return joined(carryAttributes(from.fd, made.fd, "out.wav")); }),
              "the extended attribute user.comment of out.wav was not carried over: Permission denied\n");
    EXPECT_EQ(aclText(made.fd), "u::-w-,u:0:rw-,g::---,m::rw-,o::---");
    EXPECT_EQ(modeOf(made.fd), 0260);
}

// An ACL that cannot be set (on a file the process does not own) is refused
// with the reason: the new file would give other permissions.
TEST_F(CarriedAttributesTest, AnAclThatCannotBeCarriedIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs another user's file: runs as root";
    const Descriptor old(make("old", 0666));
    ASSERT_EQ(setAcl(old.fd, "u::rw-,u:65534:rw-,g::rw-,m::rw-,o::rw-"), 0);
    const Descriptor made(make("new", 0600));
    ASSERT_EQ(fchmod(made.fd, 0666), 0);
    const Descriptor from(openAs("old", O_RDONLY));

    EXPECT_EQ(inChild([&] { return joined(carryAttributes(from.fd, made.fd, "out.wav")); }),
              "error: cannot write out.wav: its ACL could not be carried over: Operation not permitted");
    EXPECT_EQ(acl_extended_fd(made.fd), 0);
}

// Where the file system keeps neither ACLs nor extended attributes (ramfs),
// there is nothing to carry and nothing to say; the mode stays.
TEST_F(CarriedAttributesTest, AFileSystemWithoutAttributesGivesNoLine)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounts a ramfs: runs as root";
    const fs::path ramfs = folder / "ramfs";
    fs::create_directory(ramfs);
    const std::string answer = inChild(
        [&]
        {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("corvale", ramfs.c_str(), "ramfs", 0, nullptr) != 0)
                return std::string("skip: ") + std::strerror(errno);
            const Descriptor old(make("old", 0600, ramfs));
            const Descriptor made(make("new", 0600, ramfs));
            if (fchmod(old.fd, 04640) != 0 || fchmod(made.fd, 04640) != 0)
                return std::string("error: chmod");
            for (const int flags : {O_RDONLY, O_PATH})
            {
                const Descriptor from(::open((ramfs / "old").c_str(), flags | O_CLOEXEC));
                if (const std::string lines = joined(carryAttributes(from.fd, made.fd, "out.wav"));
                    !lines.empty())
                    return lines;
            }
            return "mode " + std::to_string(modeOf(made.fd));
        },
        false);
    if (answer.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << "no ramfs: " << answer;
    EXPECT_EQ(answer, "mode " + std::to_string(04640));
}
} // namespace
