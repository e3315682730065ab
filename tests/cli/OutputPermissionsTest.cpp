// The mode a new output gets: that of any file made in its folder.

#include "CommandLineFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFrames = 1000;
// Owns the files no user of the test owns.
constexpr uid_t kOther = 4242;

// The umask set while the object lives, and the one before after it.
class UmaskSet
{
public:
    explicit UmaskSet(mode_t mask) : mPrevious(umask(mask)) {}
    ~UmaskSet() { umask(mPrevious); }
    UmaskSet(const UmaskSet&) = delete;
    UmaskSet& operator=(const UmaskSet&) = delete;

private:
    mode_t mPrevious;
};

// A mode as chmod takes it: "0644".
std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode));
    return text;
}

// A file's permission bits, in octal.
std::string modeOf(const std::string& path)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return octal(status.st_mode & 07777);
}

// A file's access ACL as the kernel keeps it, or "" when it has none.
std::string accessAclOf(const std::string& path)
{
    char bytes[256];
    const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    return size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

// A POSIX ACL as an extended attribute holds it: a version, then a tag,
// permissions and id for each entry, in the order of their tags.
std::string aclAttribute(const std::vector<std::array<uint32_t, 3>>& entries)
{
    std::string bytes = fieldOf(2, 4);
    for (const auto& [tag, permissions, id] : entries)
        bytes += fieldOf(tag, 2) + fieldOf(permissions, 2) + fieldOf(id, 4);
    return bytes;
}
} // namespace

class OutputPermissions : public CommandLine
{
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        writeAudio(path("in.wav"), noise(1, kFrames, 3), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }
};

// A new output, a new --save file among them, gets the mode that any file
// made in its folder with open(..., 0666) gets, as a shell's `>` makes one:
// what the umask the command inherited leaves, or what the folder's default
// ACL gives (with the ACL itself); where the file system makes unnamed
// files and where it does not.
TEST_F(OutputPermissions, ANewOutputGetsTheModeAnyNewFileGetsThere)
{
    fs::create_directory(path("plain"));
    fs::create_directory(path("acl"));
    // Read and write for the owner, the owning group and one other user;
    // nothing for others.
    constexpr uint32_t kUserObject = 0x01, kUser = 0x02, kGroupObject = 0x04, kMask = 0x10, kOthers = 0x20,
                       kNoId = 0xFFFFFFFF;
    const std::string acl = aclAttribute({{kUserObject, 6, kNoId},
                                          {kUser, 6, kOther},
                                          {kGroupObject, 6, kNoId},
                                          {kMask, 6, kNoId},
                                          {kOthers, 0, kNoId}});
    const bool hasAcls =
        setxattr(path("acl").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0;
    if (!hasAcls)
    {
        EXPECT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
    }
    const struct
    {
        const char* folder;
        mode_t mask;
    } places[] = {{"plain", 027}, {"plain", 0}, {"acl", 022}};
    for (const auto& place : places)
        for (const bool unnamed : {true, false})
        {
            if (std::string(place.folder) == "acl" && !hasAcls)
                continue;
            const std::string what = std::string(place.folder) + ", umask " + octal(place.mask) +
                                     (unnamed ? ", unnamed" : ", named");
            const UmaskSet mask(place.mask);
            const std::string probe = path(place.folder) + "/probe";
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            ASSERT_GE(fd, 0) << what << ": " << std::strerror(errno);
            ::close(fd);
            const std::string out = path(place.folder) + "/new.wav",
                              state = path(place.folder) + "/new.state";
            const Result result = run({"render", kPlugin, path("in.wav"), out, "--save", state},
                                      unnamed ? Inherited() : withPreloaded(CORVALE_NO_UNNAMED_FILES));
            EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
            if (std::string(place.folder) == "acl")
            {
                // What the ACL gives, not the umask.
                EXPECT_EQ(modeOf(probe), "0660") << what;
                EXPECT_NE(accessAclOf(probe), "") << what;
            }
            for (const auto& file : {out, state})
            {
                EXPECT_EQ(modeOf(file), modeOf(probe)) << what << ": " << file;
                EXPECT_EQ(accessAclOf(file), accessAclOf(probe)) << what << ": " << file;
            }
            for (const auto& file : {probe, out, state})
                fs::remove(file);
        }
    if (!hasAcls)
        GTEST_SKIP() << "the file system keeps no ACLs";
}
