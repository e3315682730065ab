// Which existing files an output replaces, run as a user who is not their
// owner (as root, the command runs as nobody), the mode a new output gets
// (that of any file made in its folder), and its path in a refusal.

#include "CommandLineFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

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

// What a folder holds, name by name: the kind, mode and owner of each entry
// (not followed through links), and a file's bytes or a link's target.
std::map<std::string, std::string> contentsOf(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        struct stat status
        {
        };
        EXPECT_EQ(lstat(entry.path().c_str(), &status), 0) << entry.path();
        std::string text = octal(status.st_mode) + " " + std::to_string(status.st_uid) + ":" +
                           std::to_string(status.st_gid) + " ";
        if (S_ISLNK(status.st_mode))
            text += fs::read_symlink(entry.path()).string();
        else if (S_ISREG(status.st_mode))
        {
            // A short file's bytes, a longer one's size and hash.
            const std::string bytes = readText(entry.path());
            text += bytes.size() <= 64 ? bytes
                                       : std::to_string(bytes.size()) + " bytes, hash " +
                                             std::to_string(std::hash<std::string>()(bytes));
        }
        contents[entry.path().filename().string()] = text;
    }
    return contents;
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

    // The user the command runs as: nobody where the test runs as root,
    // else the test's own.
    static bool asRoot() { return geteuid() == 0; }
    static uid_t user() { return asRoot() ? 65534 : geteuid(); }
    static gid_t group() { return asRoot() ? 65534 : getegid(); }
};

// An existing output (a WAV file, a --save file, a screenshot's PNG) is
// replaced only where the user the command runs as may write it (through a
// symbolic link: the file it leads to), as a shell's `>` would write it, and
// only where that user may write its folder; else it is refused before any
// work, with the system's reason, and nothing changes. Another name of a
// hard-linked output keeps the old bytes. A symbolic link loop is refused.
// Another user's file in a sticky folder cannot be replaced (unlike `>`,
// which writes it in place): it is refused before any work too.
TEST_F(OutputPermissions, AnOutputIsReplacedOnlyWhereTheUserMayWriteIt)
{
    const std::string folder = path("shared"), out = path("shared/out.wav"), in = path("in.wav");
    // A file in the shared folder, owned by `owner` and `ownerGroup`.
    const auto place = [&](const std::string& name, mode_t mode, uid_t owner, gid_t ownerGroup)
    {
        writeText(path("shared/" + name), "old " + name);
        if (asRoot())
        {
            EXPECT_EQ(chown(path("shared/" + name).c_str(), owner, ownerGroup), 0) << name;
        }
        EXPECT_EQ(chmod(path("shared/" + name).c_str(), mode), 0) << name;
    };
    const auto own = [&](mode_t mode) { return [&, mode] { place("out.wav", mode, user(), group()); }; };
    const auto others = [&](mode_t mode, gid_t ownerGroup)
    { return [&, mode, ownerGroup] { place("out.wav", mode, kOther, ownerGroup); }; };
    const std::string denied = "cannot write " + out + ": Permission denied";
    const std::vector<std::string> render{"render", kPlugin, in, out};
    const std::vector<std::string> save{"render", kPlugin, in, path("shared/new.wav"), "--save", out};
    const std::vector<std::string> screenshot{"screenshot", kPlugin, out};
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> args;
        std::string message;      // the line on standard error; none when written
        std::string written = {}; // the file written, when one is
        bool needsRoot = false;
    } cases[] = {
        {"own, 0444", own(0444), render, denied},
        {"own, 0444, as --save", own(0444), save, denied},
        {"own, 0444, as the PNG", own(0444), screenshot, denied},
        {"own, 0644", own(0644), render, "", "out.wav"},
        {"another user's, 0644", others(0644, kOther), render, denied, "", true},
        {"another user's, 0666", others(0666, kOther), render, "", "out.wav", true},
        {"another user's in the user's group, 0640", others(0640, group()), render, denied, "", true},
        {"another user's in the user's group, 0660", others(0660, group()), render, "", "out.wav", true},
        {"a symbolic link to an own file, 0444",
         [&]
         {
             place("target.wav", 0444, user(), group());
             fs::create_symlink("target.wav", out);
         },
         render, denied},
        {"a symbolic link to nothing", [&] { fs::create_symlink("target.wav", out); }, render, "",
         "target.wav"},
        {"a hard link, 0644",
         [&]
         {
             own(0644)();
             fs::create_hard_link(out, path("shared/backup.wav"));
         },
         render, "", "out.wav"},
        {"a symbolic link loop",
         [&]
         {
             fs::create_symlink("loop.wav", out);
             fs::create_symlink("out.wav", path("shared/loop.wav"));
         },
         render, "cannot write " + out + ": Too many levels of symbolic links"},
        {"own, 0666, in a folder the user cannot write",
         [&]
         {
             own(0666)();
             fs::permissions(folder, static_cast<fs::perms>(0555));
         },
         render, denied},
        {"another user's, 0666, in a sticky folder",
         [&]
         {
             others(0666, kOther)();
             fs::permissions(folder, static_cast<fs::perms>(01777));
         },
         render, "cannot write " + out + ": Operation not permitted", "", true},
    };
    Inherited asUser;
    if (asRoot())
        asUser.user = {user(), group()};
    for (const auto& c : cases)
    {
        if (c.needsRoot && !asRoot())
            continue;
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::all);
        c.make();
        const std::map<std::string, std::string> before = contentsOf(folder);
        const Result result = run(c.args, asUser);
        std::map<std::string, std::string> after = contentsOf(folder);
        fs::permissions(folder, fs::perms::all);
        if (c.message.empty())
        {
            EXPECT_EQ(result.status, 0) << c.what << "\n" << result.err;
            EXPECT_EQ(readAudio(path("shared/" + c.written)).info.frames, kFrames) << c.what;
            if (before.count(c.written) != 0)
            {
                EXPECT_EQ(after[c.written].substr(0, after[c.written].find(' ')),
                          before.at(c.written).substr(0, before.at(c.written).find(' ')))
                    << c.what << ": the mode";
            }
            after.erase(c.written);
            auto unchanged = before;
            unchanged.erase(c.written);
            EXPECT_EQ(after, unchanged) << c.what;
        }
        else
        {
            EXPECT_EQ(result.status, 1) << c.what;
            EXPECT_EQ(result.err, "corvale-host " + c.args[0] + ": " + c.message + "\n") << c.what;
            EXPECT_EQ(after, before) << c.what;
        }
        fs::remove_all(folder);
    }
    if (!asRoot())
        GTEST_SKIP() << "the cases with another user's files run as root only";
}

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

// The check is made again just before the move: a file that the user can no
// longer write once the render is done (made read-only meanwhile) is not
// replaced, and nothing is left of the new file.
TEST_F(OutputPermissions, AFileMadeReadOnlyDuringTheRenderIsNotReplaced)
{
    // One frame a block makes the render last long enough to be stopped.
    writeAudio(path("long.wav"), noise(2, 96000 * 2, 2), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string out = path("out.wav");
    writeText(out, "precious");
    Inherited asUser;
    if (asRoot())
    {
        asUser.user = {user(), group()};
        fs::permissions(dir, fs::perms::all);
        ASSERT_EQ(chown(out.c_str(), user(), group()), 0);
    }
    const std::set<std::string> before = files();
    const pid_t pid = start({"render", kPlugin, path("long.wav"), out, "--block", "1"}, asUser);
    ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << "the render ended before it was stopped";
    fs::permissions(out, static_cast<fs::perms>(0444));
    kill(pid, SIGCONT);
    const Result result = finish(pid);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "corvale-host render: cannot move the new file onto " + out + ": Permission denied\n");
    EXPECT_TRUE(readText(out) == "precious") << "the file was replaced";
    EXPECT_EQ(modeOf(out), "0444");
    EXPECT_EQ(files(), before);
}

// A path with a control character in it is quoted in a refusal, as a shell
// would take it, so that the message stays one line.
TEST_F(OutputPermissions, APathInARefusalStaysOneLine)
{
    fs::create_directory(path("a\nb.wav"));
    fs::create_hard_link(path("in.wav"), path("in\t.wav"));
    const std::string newline = "'" + path("a") + "'$'\\n''b.wav'", tab = "'" + path("in") + "'$'\\t''.wav'";
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"render", kPlugin, path("in.wav"), path("a\nb.wav")},
         "cannot write " + newline + ": it is a directory"},
        {{"render", kPlugin, path("in.wav"), path("in\t.wav")},
         "the output " + tab + " is the same file as the input " + path("in.wav")},
    };
    for (const auto& c : cases)
    {
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, "corvale-host render: " + c.message + "\n");
    }
}
