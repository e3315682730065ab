// The files the commands write: where an output may go and where it is
// refused, before anything is read, run as a user who is not its owner (as
// root, the command runs as nobody); the mode, ACL and extended attributes
// of a replaced or new output and its links; names up to the longest
// allowed; the move into place, onto the name only while it holds what was
// checked, in the folder that was checked, and the file a failed one names;
// what a write past the file-size limit, an output that came out short, an
// interrupt or a kill leaves; and the temporary files of a render on file
// systems with and without unnamed files (O_TMPFILE), which a library
// preloaded into corvale-host stands for.

#include "CommandLineFixture.h"

#include "Screenshot.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

using namespace corvale::host;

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

// As a file system without unnamed files: corvale-host with a library
// preloaded that refuses O_TMPFILE.
Inherited withoutUnnamedFiles()
{
    return withPreloaded(CORVALE_NO_UNNAMED_FILES);
}

// A flag of a file's or folder's inode set while the object lives, as chattr
// sets it (FS_APPEND_FL: chattr +a); error() says why it could not be.
class InodeFlag
{
public:
    InodeFlag(const std::string& path, int flag)
        : mFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), mFlag(flag)
    {
        int flags = 0;
        if (mFd < 0 || ioctl(mFd, FS_IOC_GETFLAGS, &flags) != 0 ||
            (flags |= flag, ioctl(mFd, FS_IOC_SETFLAGS, &flags)) != 0)
            mError = errno;
    }
    ~InodeFlag()
    {
        int flags = 0;
        if (mError == 0 && ioctl(mFd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~mFlag;
            EXPECT_EQ(ioctl(mFd, FS_IOC_SETFLAGS, &flags), 0) << std::strerror(errno);
        }
        if (mFd >= 0)
            ::close(mFd);
    }
    InodeFlag(const InodeFlag&) = delete;
    InodeFlag& operator=(const InodeFlag&) = delete;

    int error() const { return mError; }

private:
    int mFd;
    int mFlag;
    int mError = 0;
};

// A file mounted on another while the object lives, as `mount --bind`
// mounts it (and containers mount single files); error() says why it could
// not be.
class BindMount
{
public:
    BindMount(const std::string& from, const std::string& onto) : mOnto(onto)
    {
        if (mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0)
            mError = errno;
    }
    ~BindMount()
    {
        if (mError == 0)
        {
            EXPECT_EQ(umount2(mOnto.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    int error() const { return mError; }

private:
    std::string mOnto;
    int mError = 0;
};

// A file's user.* extended attributes, by name.
std::map<std::string, std::string> userAttributesOf(const std::string& path)
{
    std::map<std::string, std::string> attributes;
    char names[1024];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    EXPECT_GE(size, 0) << path << ": " << std::strerror(errno);
    for (const char* name = names; name < names + std::max<ssize_t>(size, 0); name += std::strlen(name) + 1)
    {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        char value[256];
        const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
        EXPECT_GE(length, 0) << path << ": " << name;
        attributes[name] = std::string(value, static_cast<size_t>(std::max<ssize_t>(length, 0)));
    }
    return attributes;
}

// Standard error without the lines of LeakSanitizer's failure to look for
// leaks in a process whose real and effective ids differ: such a process is
// not dumpable, nor can it read the options in its own /proc/self/environ.
std::string withoutLeakCheckerFailure(const std::string& err)
{
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("==", 0) != 0 ||
            (line.find("==LeakSanitizer has encountered a fatal error.") == std::string::npos &&
             line.find("==HINT: ") == std::string::npos))
            kept += line + "\n";
    return kept;
}

// The names of the entries under a folder whose names hold ".tmp-".
std::vector<std::string> temporaryNamesUnder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            names.push_back(entry.path().string());
    return names;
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
// which writes it in place) unless the user owns the folder: it is refused
// before any work too.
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
        {"another user's, 0666, in a sticky folder the user owns",
         [&]
         {
             others(0666, kOther)();
             fs::permissions(folder, static_cast<fs::perms>(01777));
             EXPECT_EQ(chown(folder.c_str(), user(), group()), 0);
         },
         render, "", "out.wav", true},
        {"own, 0644, in another user's sticky folder",
         [&]
         {
             own(0644)();
             fs::permissions(folder, static_cast<fs::perms>(01777));
             EXPECT_EQ(chown(folder.c_str(), kOther, kOther), 0);
         },
         render, "", "out.wav", true},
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

// What no render can write is refused before anything is read (standard
// input, a pipe the test holds, keeps its bytes), and nothing changes: an
// empty name, as a bad command line; /dev/stdout of a file that was removed
// (`> gone.txt` with gone.txt removed since), which has no name to be
// replaced at; an append-only file (chattr +a), or any file in an
// append-only folder, which keeps the names it holds; a file mounted on its
// own (as containers mount single files), which cannot be moved over; and a
// file the effective user may not write, also where the real user is root,
// who may write it.
TEST_F(OutputPermissions, WhatCannotBeWrittenIsRefusedBeforeAnythingIsRead)
{
    const std::string folder = path("shared"), out = path("shared/out.wav");
    // Sets a case up, keeping what must live through the run in `held`;
    // answers why the case cannot run here, or "".
    using SetUp =
        std::function<std::string(std::vector<std::shared_ptr<void>> & held, Inherited & inherited)>;
    const auto appendOnly = [&](const std::string& flagged)
    {
        return [&, flagged](std::vector<std::shared_ptr<void>>& held, Inherited&)
        {
            writeText(out, "old");
            const auto flag = std::make_shared<InodeFlag>(flagged, FS_APPEND_FL);
            held.push_back(flag);
            return flag->error() == 0 ? "" : std::string("chattr +a: ") + std::strerror(flag->error());
        };
    };
    const struct
    {
        const char* what;
        SetUp setUp;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"an empty output name", {}, {"render", kPlugin, "-", ""}, 2, "the output needs a file name"},
        {"an empty PNG name", {}, {"screenshot", kPlugin, ""}, 2, "the PNG needs a file name"},
        {"/dev/stdout of a removed file",
         [&](std::vector<std::shared_ptr<void>>& held, Inherited& inherited)
         {
             const int fd = ::open(path("gone.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
             held.push_back(std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); }));
             fs::remove(path("gone.txt"));
             inherited.standardOutput = fd;
             return std::string();
         },
         {"render", kPlugin, "-", "/dev/stdout"},
         1,
         "cannot write /dev/stdout: it names a deleted file"},
        {"an append-only file",
         appendOnly(out),
         {"render", kPlugin, "-", out},
         1,
         "cannot write " + out + ": Operation not permitted"},
        {"a file in an append-only folder",
         appendOnly(folder),
         {"render", kPlugin, "-", out},
         1,
         "cannot write " + out + ": Operation not permitted"},
        {"a file mounted on its own",
         [&](std::vector<std::shared_ptr<void>>& held, Inherited&)
         {
             writeText(out, "old");
             writeText(path("mounted"), "mounted");
             const auto mounted = std::make_shared<BindMount>(path("mounted"), out);
             held.push_back(mounted);
             return mounted->error() == 0 ? ""
                                          : std::string("mount --bind: ") + std::strerror(mounted->error());
         },
         {"render", kPlugin, "-", out},
         1,
         "cannot write " + out + ": Device or resource busy"},
        {"another user's 0644 file, the effective user nobody and the real user root",
         [&](std::vector<std::shared_ptr<void>>&, Inherited& inherited)
         {
             if (!asRoot())
                 return std::string("it runs as root only");
             fs::permissions(folder, fs::perms::all);
             writeText(out, "old");
             EXPECT_EQ(chown(out.c_str(), kOther, kOther), 0);
             EXPECT_EQ(chmod(out.c_str(), 0644), 0);
             inherited.user = {user(), group()};
             inherited.effectiveUserOnly = true;
             return std::string();
         },
         {"render", kPlugin, "-", out},
         1,
         "cannot write " + out + ": Permission denied"},
    };
    std::vector<std::string> skipped;
    for (const auto& c : cases)
    {
        fs::create_directory(folder);
        Inherited inherited;
        inherited.noDisplay = true;
        std::map<std::string, std::string> before;
        {
            std::vector<std::shared_ptr<void>> held;
            if (const std::string skip = c.setUp ? c.setUp(held, inherited) : ""; !skip.empty())
            {
                skipped.push_back(std::string(c.what) + " (" + skip + ")");
                fs::remove_all(folder);
                continue;
            }
            before = contentsOf(folder);
            // What it reads is a pipe whose read end the test holds open,
            // whose bytes stay.
            int ends[2] = {-1, -1};
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
            ASSERT_EQ(::write(ends[1], "RIFF", 4), 4);
            ::close(ends[1]);
            inherited.standardInput = ends[0];
            const Result result = run(c.args, inherited);
            EXPECT_EQ(result.status, c.status) << c.what;
            EXPECT_EQ(withoutLeakCheckerFailure(result.err),
                      "corvale-host " + c.args[0] + ": " + c.message + "\n")
                << c.what;
            char left[8] = {};
            EXPECT_EQ(::read(ends[0], left, sizeof left), 4) << c.what << ": the input was read";
            ::close(ends[0]);
            EXPECT_EQ(contentsOf(folder), before) << c.what;
        }
        fs::remove_all(folder);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not run here: " << ::testing::PrintToString(skipped);
}

// An append-only folder (chattr +a) takes new names but gives none up: a new
// output is linked straight in at its name, as a shell's `>` makes it, and
// nothing else is left there. Where the file system makes no unnamed file, a
// named temporary file could never be moved or removed there: the output is
// refused before it is made.
TEST_F(OutputPermissions, ANewOutputInAnAppendOnlyFolderIsLinkedStraightIn)
{
    const std::string folder = path("kept"), out = path("kept/new.wav");
    for (const bool unnamed : {true, false})
    {
        const std::string what = unnamed ? "unnamed files" : "no unnamed files";
        fs::create_directory(folder);
        {
            const InodeFlag appendOnly(folder, FS_APPEND_FL);
            if (appendOnly.error() != 0)
                GTEST_SKIP() << "chattr +a: " << std::strerror(appendOnly.error());
            const Result result =
                run({"render", kPlugin, path("in.wav"), out}, unnamed ? Inherited() : withoutUnnamedFiles());
            if (unnamed)
            {
                EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
                EXPECT_EQ(readAudio(out).info.frames, kFrames) << what;
                EXPECT_EQ(contentsOf(folder).size(), 1u) << what;
            }
            else
            {
                EXPECT_EQ(result.status, 1) << what;
                EXPECT_EQ(result.err,
                          "corvale-host render: cannot write " + out + ": Operation not permitted\n")
                    << what;
                EXPECT_TRUE(fs::is_empty(folder)) << what;
            }
        }
        fs::remove_all(folder);
    }
}

// A replaced file keeps its ACL and its extended attributes (see
// carryAttributes), with and without unnamed files: a 0640 file shared with
// one more user keeps that entry and its mode; user.* attributes (a
// comment, the address a browser notes a download came from) come back; in
// a folder with a default ACL, a file without an ACL comes back without the
// one a new file would take from the folder. An attribute that cannot be
// carried, as the user may write the file but not read it, is named in a
// line once the output is written.
TEST_F(OutputPermissions, AReplacedFileKeepsItsAclAndExtendedAttributes)
{
    const std::string folder = path("shared"), out = path("shared/out.wav");
    constexpr uint32_t kUserObject = 0x01, kUser = 0x02, kGroupObject = 0x04, kMask = 0x10, kOthers = 0x20,
                       kNoId = 0xFFFFFFFF;
    const std::string shared = aclAttribute({{kUserObject, 6, kNoId},
                                             {kUser, 6, user()},
                                             {kGroupObject, 4, kNoId},
                                             {kMask, 4, kNoId},
                                             {kOthers, 0, kNoId}});
    const auto setAttribute = [](const std::string& file, const std::string& name, const std::string& value)
    { return setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno; };
    const struct
    {
        const char* what;
        std::function<int()> make; // answers 0, or why it could not
        bool asUser;               // run as nobody (as root only)
        std::string line = {};     // on standard error
    } cases[] = {
        {"0640, shared with one more user",
         [&]
         {
             writeText(out, "old");
             EXPECT_EQ(chmod(out.c_str(), 0640), 0);
             return setAttribute(out, "system.posix_acl_access", shared);
         },
         false},
        {"a comment and an origin",
         [&]
         {
             writeText(out, "old");
             const int error = setAttribute(out, "user.comment", "take 3");
             return error != 0 ? error
                               : setAttribute(out, "user.xdg.origin.url", "https://example.org/a.wav");
         },
         false},
        {"no ACL, in a folder with a default ACL",
         [&]
         {
             writeText(out, "old");
             return setAttribute(folder, "system.posix_acl_default", shared);
         },
         false},
        {"another user's 0622 file with a comment, which the user may write but not read",
         [&]
         {
             writeText(out, "old");
             fs::permissions(folder, fs::perms::all);
             EXPECT_EQ(chown(out.c_str(), kOther, kOther), 0);
             EXPECT_EQ(chmod(out.c_str(), 0622), 0);
             return setAttribute(out, "user.comment", "take 3");
         },
         true, "the extended attribute user.comment of " + out + " was not carried over: Permission denied"},
    };
    for (const auto& c : cases)
        for (const bool unnamed : {true, false})
        {
            const std::string what =
                std::string(c.what) + (unnamed ? ", unnamed files" : ", no unnamed files");
            if (c.asUser && !asRoot())
                continue;
            fs::create_directory(folder);
            if (const int error = c.make(); error != 0)
                GTEST_SKIP() << what << ": " << std::strerror(error);
            const std::string mode = modeOf(out), acl = accessAclOf(out);
            std::map<std::string, std::string> attributes = userAttributesOf(out);
            Inherited inherited = unnamed ? Inherited() : withoutUnnamedFiles();
            if (c.asUser)
                inherited.user = {user(), group()};
            const Result result = run({"render", kPlugin, path("in.wav"), out}, inherited);
            EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
            EXPECT_EQ(result.err, c.line.empty() ? "" : "corvale-host render: " + c.line + "\n") << what;
            EXPECT_EQ(readAudio(out).info.frames, kFrames) << what;
            EXPECT_EQ(modeOf(out), mode) << what;
            EXPECT_EQ(accessAclOf(out), acl) << what;
            if (!c.line.empty())
                attributes.erase("user.comment");
            EXPECT_EQ(userAttributesOf(out), attributes) << what;
            fs::remove_all(folder);
        }
}

TEST_F(CommandLine, AReplacedFileKeepsItsPermissionsAndALinkIsWrittenThrough)
{
    const Audio input = noise(1, 1000, 4);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::vector<std::string> unchanged{"--bypass", "--set", "mix=0"};
    const auto render = [&](const std::string& out, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"render", kPlugin, path("in.wav"), out};
        args.insert(args.end(), unchanged.begin(), unchanged.end());
        args.insert(args.end(), more.begin(), more.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, 0) << result.err;
    };
    const auto permissions = [&](const std::string& name)
    { return fs::status(path(name)).permissions() & fs::perms::all; };
    using fs::perms;

    writeText(path("out.wav"), "old");
    fs::permissions(path("out.wav"), perms::owner_read | perms::owner_write | perms::group_read);
    render(path("out.wav"));
    EXPECT_EQ(readAudio(path("out.wav")).audio, input);
    EXPECT_EQ(permissions("out.wav"), perms::owner_read | perms::owner_write | perms::group_read);

    // A new file gets what the umask leaves.
    const mode_t mask = umask(0);
    umask(mask);
    render(path("new.wav"));
    EXPECT_EQ(permissions("new.wav"), static_cast<perms>(0666 & ~mask));

    fs::create_directory(path("elsewhere"));
    writeText(path("elsewhere/target.wav"), "old");
    fs::permissions(path("elsewhere/target.wav"), perms::owner_read | perms::owner_write);
    fs::create_symlink("elsewhere/target.wav", path("link.wav"));
    render(path("link.wav"), {"--save", path("s.state")});
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    EXPECT_EQ(fs::read_symlink(path("link.wav")), "elsewhere/target.wav");
    EXPECT_EQ(readAudio(path("elsewhere/target.wav")).audio, input);
    EXPECT_EQ(permissions("elsewhere/target.wav"), perms::owner_read | perms::owner_write);

    // --load and --save may name one file: it is read first and written at the end.
    const std::string saved = readText(path("s.state"));
    render(path("out.wav"), {"--load", path("s.state"), "--save", path("s.state")});
    EXPECT_EQ(readText(path("s.state")), saved);

    EXPECT_EQ(files(),
              (std::set<std::string>{"elsewhere", "in.wav", "link.wav", "new.wav", "out.wav", "s.state"}));
    EXPECT_EQ(fs::directory_iterator(path("elsewhere"))->path().filename(), "target.wav");
}

// Every file a command writes may have a name as long as the file system
// allows (255 bytes), though the temporary file made beside it adds to the
// name; a name over that is refused at once.
TEST_F(CommandLineOnDisplay, NamesUpToTheLongestAllowedAreWritten)
{
    ASSERT_EQ(pathconf(dir.c_str(), _PC_NAME_MAX), 255);
    writeAudio(path("in.wav"), noise(1, 1000, 3), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Bytes of a name before its ending: 'n's, or 'n' and two-byte characters.
    const auto named = [](size_t bytes, const std::string& ending, bool twoByte)
    {
        const size_t stem = bytes - ending.size();
        std::string name(twoByte ? stem % 2 : stem, 'n');
        while (name.size() < stem)
            name += "\xC3\xBC"; // u with diaeresis
        return name + ending;
    };
    const struct
    {
        size_t bytes;
        bool twoByte;
    } lengths[] = {{244, false}, {245, false}, {255, false}, {255, true}};
    for (const auto& length : lengths)
    {
        const std::string out = named(length.bytes, ".wav", length.twoByte),
                          state = named(length.bytes, ".state", length.twoByte),
                          shot = named(length.bytes, ".png", length.twoByte);
        const std::string what =
            std::to_string(length.bytes) + (length.twoByte ? " bytes, two-byte" : " bytes");
        Result result = run({"render", kPlugin, path("in.wav"), path(out), "--save", path(state)});
        EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
        result = run({"screenshot", kPlugin, path(shot)});
        EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
        EXPECT_EQ(readAudio(path(out)).info.frames, 1000) << what;
        EXPECT_EQ(readText(path(state)).compare(0, 4, "CRVS"), 0) << what;
        EXPECT_EQ(readPng(path(shot)).width, 700) << what;
        EXPECT_EQ(files(), (std::set<std::string>{"in.wav", out, state, shot})) << what;
        for (const auto& name : {out, state, shot})
            fs::remove(path(name));
    }

    const std::string over = path(named(256, ".wav", false));
    const Result result = run({"render", kPlugin, path("in.wav"), over});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "corvale-host render: cannot write " + over + ": File name too long\n");
    EXPECT_EQ(files(), (std::set<std::string>{"in.wav"}));
}

// When the second of two results cannot be moved into place, the message
// says that the first was written; when the first cannot, that nothing was.
// The render is stopped while it runs, and the place taken by a folder.
TEST_F(CommandLine, AFailedMoveSaysWhichFileWasWritten)
{
    const int frames = 96000 * 2;
    writeAudio(path("in.wav"), noise(2, frames, 8), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string out = path("out.wav"), state = path("s.state");
    const struct
    {
        std::string taken;
        std::string message;
    } cases[] = {
        {state,
         out + " was written, but " + state +
             " was not: cannot move the new file onto it: a file appeared there while the command ran"},
        {out, "cannot move the new file onto " + out +
                  ": a file appeared there while the command ran; nothing was written"},
    };
    for (const auto& c : cases)
    {
        fs::remove_all(out);
        fs::remove_all(state);
        const pid_t pid = start({"render", kPlugin, path("in.wav"), out, "--block", "1", "--save", state});
        ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << "the render ended before it was stopped";
        fs::create_directory(c.taken);
        kill(pid, SIGCONT);
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, "corvale-host render: " + c.message + "\n");
        EXPECT_EQ(fs::exists(out) && !fs::is_directory(out), c.taken == state) << c.message;
        if (c.taken == state)
            EXPECT_EQ(readAudio(out).info.frames, frames);
        else
            EXPECT_FALSE(fs::exists(state));
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
}

// The output's folder is opened when its path is checked, and the new file
// is moved in through that descriptor, onto the name only while it holds
// what was checked: a free name is taken only while it is still free, a file
// replaced only while the name holds that same file. Else nothing is
// replaced and nothing is left, and the line says what changed: so a
// symbolic link that another user makes at a free name in a sticky folder
// (as /tmp is) during the render leads nowhere. A folder moved aside (and
// made anew), or a link to a folder pointed elsewhere, meanwhile, gets the
// file still: the folder that was checked, where the user could write. With
// and without unnamed files; the input is "-", fed through a pipe, and the
// render is stopped while it writes its output.
TEST_F(CommandLine, TheOutputLandsWhereItWasCheckedOrNowhere)
{
    const int frames = 96000 * 2;
    writeAudio(path("in.wav"), noise(2, frames, 5), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string bytes = readText(path("in.wav")), victim = path("victim");
    const auto sticky = [&]
    {
        fs::create_directory(path("shared"));
        fs::permissions(path("shared"), static_cast<fs::perms>(01777));
    };
    const auto old = [&]
    {
        sticky();
        writeText(path("shared/out.wav"), "old");
    };
    const struct
    {
        const char* what;
        std::string output;  // as given
        std::string writing; // the folder the render writes in
        std::function<void()> before, during;
        std::string reason;       // why the move is refused; none when it is not
        std::string written = {}; // where the output lands
    } cases[] = {
        {"a file another user made at a free name", "shared/out.wav", "shared", sticky,
         [&]
         {
             writeText(path("shared/out.wav"), "planted");
             EXPECT_EQ(chown(path("shared/out.wav").c_str(), kOther, kOther), 0);
         },
         "a file appeared there while the command ran"},
        {"a symbolic link another user made at a free name", "shared/out.wav", "shared", sticky,
         [&]
         {
             fs::create_symlink(victim, path("shared/out.wav"));
             EXPECT_EQ(lchown(path("shared/out.wav").c_str(), kOther, kOther), 0);
         },
         "a file appeared there while the command ran"},
        {"the file replaced by another", "shared/out.wav", "shared", old,
         [&]
         {
             writeText(path("shared/other"), "other");
             fs::rename(path("shared/other"), path("shared/out.wav"));
         },
         "it was replaced while the command ran"},
        {"the file removed", "shared/out.wav", "shared", old, [&] { fs::remove(path("shared/out.wav")); },
         "it was removed while the command ran"},
        {"the folder moved aside and made anew", "project/out.wav", "project",
         [&] { fs::create_directory(path("project")); },
         [&]
         {
             fs::rename(path("project"), path("moved"));
             fs::create_directory(path("project"));
         },
         "", "moved/out.wav"},
        {"a link to the folder pointed elsewhere", "current/out.wav", "first",
         [&]
         {
             fs::create_directory(path("first"));
             fs::create_directory(path("second"));
             fs::create_directory_symlink("first", path("current"));
         },
         [&]
         {
             fs::remove(path("current"));
             fs::create_directory_symlink("second", path("current"));
         },
         "", "first/out.wav"},
    };
    for (const auto& c : cases)
        for (const bool unnamed : {true, false})
        {
            const std::string what =
                std::string(c.what) + (unnamed ? ", unnamed files" : ", no unnamed files");
            const std::string out = path(c.output), writing = path(c.writing);
            writeText(victim, "secret");
            c.before();
            Feeder feeder(bytes);
            Inherited inherited = unnamed ? Inherited() : withoutUnnamedFiles();
            inherited.standardInput = feeder.readEnd();
            const pid_t pid = start({"render", kPlugin, "-", out, "--block", "1"}, inherited);
            feeder.closeReadEnd();
            const auto writes = [&]
            {
                const std::vector<std::string> open = openFilesOf(pid);
                return std::any_of(open.begin(), open.end(),
                                   [&](const std::string& file) {
                                       return isDeletedFile(file, writing + "/#") ||
                                              file.rfind(writing + "/out.wav.tmp-", 0) == 0;
                                   });
            };
            ASSERT_TRUE(stopWhen(pid, writes, "the output being written in " + writing)) << what;
            c.during();
            // What the folder holds but for the render's own temporary file.
            std::map<std::string, std::string> changed = contentsOf(writing);
            for (auto entry = changed.begin(); entry != changed.end();)
                entry =
                    entry->first.find(".tmp-") != std::string::npos ? changed.erase(entry) : std::next(entry);
            kill(pid, SIGCONT);
            const Result result = finish(pid);
            feeder.end();
            if (c.reason.empty())
            {
                EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
                EXPECT_EQ(readAudio(path(c.written)).info.frames, frames) << what;
            }
            else
            {
                EXPECT_EQ(result.status, 1) << what;
                EXPECT_EQ(result.err, "corvale-host render: cannot move the new file onto " + out + ": " +
                                          c.reason + "\n")
                    << what;
                EXPECT_EQ(contentsOf(writing), changed) << what;
            }
            EXPECT_EQ(readText(victim), "secret") << what;
            EXPECT_EQ(temporaryNamesUnder(dir), std::vector<std::string>()) << what;
            for (const auto& name : files())
                if (name != "in.wav")
                    fs::remove_all(path(name));
        }
}

// A symbolic link that leads to nothing makes its file, through the kernel,
// when the output is checked (as a shell's `>` makes it); a render that
// fails or is interrupted removes that file again, and the link stays as it
// was.
TEST_F(CommandLine, AFileMadeThroughALinkGoesAgainWhenTheRenderFails)
{
    writeAudio(path("long.wav"), noise(2, 96000 * 2, 2), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeText(path("bad.wav"), "not a WAV file");
    fs::create_symlink("target.wav", path("link.wav"));
    const std::set<std::string> before = files();
    for (const bool interrupted : {false, true})
    {
        const std::string what = interrupted ? "interrupted" : "a bad input";
        const pid_t pid = start({"render", kPlugin, path(interrupted ? "long.wav" : "bad.wav"),
                                 path("link.wav"), "--block", "1"});
        if (interrupted)
        {
            ASSERT_TRUE(stopWhileRendering(pid, "target.wav")) << "the render ended before it was stopped";
            EXPECT_TRUE(fs::is_regular_file(path("target.wav"))) << what;
            kill(pid, SIGTERM);
            kill(pid, SIGCONT);
        }
        const Result result = finish(pid);
        EXPECT_EQ(result.status, interrupted ? 128 + SIGTERM : 1) << what << "\n" << result.err;
        EXPECT_EQ(files(), before) << what;
        EXPECT_EQ(fs::read_symlink(path("link.wav")), "target.wav") << what;
    }
}

// Under a file-size limit (ulimit -f), with SIGXFSZ at its default as a
// shell leaves it, a write past the limit fails as a write to a full disk
// does: one line, exit 1, no temporary file, and the file that was there kept.
TEST_F(CommandLineOnDisplay, AWritePastTheFileSizeLimitFailsAsOnAFullDisk)
{
    writeAudio(path("in.wav"), noise(2, 4800, 2), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::string out = path("out.wav"), shot = path("shot.png");
    writeText(out, "precious");
    writeText(shot, "precious");
    const std::set<std::string> before = files();
    Inherited limited;
    limited.fileSizeLimit = 4096;
    limited.fileSizeSignalAtDefault = true;
    const struct
    {
        std::vector<std::string> args;
        std::string output;
        std::string reason; // the render's, as libsndfile words it
    } cases[] = {
        {{"render", kPlugin, path("in.wav"), out}, out, "File too large"},
        {{"screenshot", kPlugin, shot}, shot, "File too large"},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args, limited);
        EXPECT_EQ(result.status, 1) << what << "\n" << result.err;
        EXPECT_EQ(result.err,
                  "corvale-host " + c.args[0] + ": cannot write " + c.output + ": " + c.reason + "\n")
            << what;
        EXPECT_EQ(readText(c.output), "precious") << what;
        EXPECT_EQ(files(), before) << what;
    }
}

// libsndfile writes the pad byte after audio of an odd length when it closes
// the file, and answers success when that write fails; the writer sees the
// failure in its own I/O, and the file is checked whole before it is moved
// (see WavFile.AWrittenFileIsWholeOnlyWhenItsChunksFillIt). Under a file-size limit (ulimit -f,
// SIGXFSZ at its default as a shell leaves it) one byte short of such an
// output, the render fails with a line that says so, leaves no temporary
// file and keeps the file that was there. Where the tool's own tags follow,
// their write fails as on a full disk.
TEST_F(CommandLine, AnOutputThatCameOutShortIsNotMovedIntoPlace)
{
    const struct
    {
        const char* what;
        int format, frames;
        bool tags;
        int64_t shortBy; // bytes short of the whole output
        bool shortOfPad; // the limit falls where the pad byte goes
    } cases[] = {
        {"8-bit mono, odd frames", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1001, false, 1, false},
        {"24-bit mono, odd frames", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1001, false, 1, false},
        {"8-bit mono, odd frames, tags", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1001, true, 1, false},
        {"8-bit mono, odd frames, tags, short of the pad", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1001, true, 0,
         true},
        {"8-bit mono, odd frames, the whole file within the limit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1001,
         false, 0, false},
    };
    const std::string out = path("out.wav");
    for (const auto& c : cases)
    {
        RawWav input;
        input.info.format = c.format;
        input.info.channels = 1;
        input.info.samplerate = 48000;
        input.samples = rawNoise(c.format, static_cast<size_t>(c.frames), 30);
        if (c.tags)
            input.tags = kTags;
        writeRaw(path("in.wav"), input);
        Result result = run({"render", kPlugin, path("in.wav"), out, "--bypass"});
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
        const std::string whole = readText(out);
        const size_t dataAt = dataChunkAt(whole);
        const uint64_t padAt = dataAt + 8 + fieldAt(whole, dataAt + 4);
        ASSERT_EQ(padAt % 2, 1u) << c.what << ": the audio takes a pad byte";

        writeText(out, "precious");
        const std::set<std::string> before = files();
        Inherited limited;
        limited.fileSizeLimit = c.shortOfPad ? padAt : whole.size() - static_cast<size_t>(c.shortBy);
        limited.fileSizeSignalAtDefault = true;
        result = run({"render", kPlugin, path("in.wav"), out, "--bypass"}, limited);
        if (c.shortBy == 0 && !c.shortOfPad)
        {
            EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
            EXPECT_EQ(result.err, "") << c.what;
            EXPECT_EQ(readText(out), whole) << c.what;
            continue;
        }
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.err, "corvale-host render: cannot write " + out + ": File too large\n") << c.what;
        EXPECT_EQ(readText(out), "precious") << c.what;
        EXPECT_EQ(files(), before) << c.what;
    }
}

// An interrupt removes the temporary files and ends the render as the signal
// does; a hang-up that was ignored when the render started (nohup) stays
// ignored, and the render completes. The render is stopped while it runs,
// so the signal always arrives mid-render.
TEST_F(CommandLine, InterruptsEndARenderCleanlyUnlessTheyWereIgnored)
{
    // One frame a block makes the render last long enough to be stopped.
    const int frames = 96000 * 2;
    writeAudio(path("in.wav"), noise(2, frames, 2), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const struct
    {
        int signal;
        bool hangupIgnored;
        bool completes;
    } cases[] = {
        {SIGTERM, false, false}, {SIGINT, false, false}, {SIGHUP, false, false}, {SIGHUP, true, true}};
    for (const auto& c : cases)
    {
        const std::string what =
            std::string(strsignal(c.signal)) + (c.hangupIgnored ? ", hang-up ignored" : "");
        writeText(path("out.wav"), "precious");
        fs::remove(path("s.state"));
        const std::set<std::string> before = files();

        const pid_t pid = start(
            {"render", kPlugin, path("in.wav"), path("out.wav"), "--block", "1", "--save", path("s.state")},
            {RLIM_INFINITY, c.hangupIgnored});
        ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << what << ": the render ended before it was stopped";
        kill(pid, c.signal);
        kill(pid, SIGCONT);
        const Result result = finishWithin(pid, std::chrono::seconds(60), "after " + what);
        if (c.completes)
        {
            EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
            EXPECT_EQ(readAudio(path("out.wav")).info.frames, frames) << what;
            EXPECT_TRUE(fs::exists(path("s.state"))) << what;
        }
        else
        {
            EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
            EXPECT_EQ(files(), before) << what;
            EXPECT_EQ(readText(path("out.wav")), "precious") << what;
        }
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << what << ": " << name;
    }
}

class UnnamedFiles : public CommandLine
{
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        fs::create_directory(path("spool"));
    }

    // corvale-host with or without unnamed files, keeping a stream in the
    // folder "spool", reading the input `in` from a pipe ("-") or a file.
    pid_t startRender(bool unnamed, const std::string& in, std::optional<Feeder>& feeder,
                      const std::vector<std::string>& more = {}) const
    {
        Inherited inherited = unnamed ? Inherited() : withoutUnnamedFiles();
        inherited.environment.push_back("TMPDIR=" + path("spool"));
        std::vector<std::string> args{"render", kPlugin, feeder ? "-" : in, path("out.wav")};
        args.insert(args.end(), more.begin(), more.end());
        if (feeder)
            inherited.standardInput = feeder->readEnd();
        const pid_t pid = start(args, inherited);
        if (feeder)
            feeder->closeReadEnd();
        return pid;
    }
};

// Where the file system makes unnamed files and where it does not, a render
// through a pipe or from a file, to a new output or in place of one, comes
// out whole with the permission bits of the file it replaced, and leaves no
// temporary file in the output's folder or where it kept the stream.
TEST_F(UnnamedFiles, ARenderLeavesNoTemporaryFileWithOrWithoutThem)
{
    RawWav input;
    input.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    input.info.channels = 2;
    input.info.samplerate = 48000;
    input.samples = rawNoise(input.info.format, 2 * 3000, 7);
    input.tags = kTags;
    writeRaw(path("in.wav"), input);
    input = readRaw(path("in.wav"));
    const std::string bytes = readText(path("in.wav"));
    const mode_t mask = umask(0);
    umask(mask);
    const auto asNew = static_cast<fs::perms>(0666 & ~mask);
    // With execute bits, which no temporary file gets (made with 0600, or
    // 0666 less the umask).
    const auto replaced = static_cast<fs::perms>(0750);
    for (const bool unnamed : {true, false})
        for (const bool piped : {true, false})
            for (const bool replacing : {true, false})
            {
                const std::string what = std::string(unnamed ? "unnamed files" : "no unnamed files") +
                                         (piped ? ", piped" : ", from a file") +
                                         (replacing ? ", replacing" : ", new");
                fs::remove(path("out.wav"));
                fs::remove(path("s.state"));
                if (replacing)
                {
                    writeText(path("out.wav"), "old");
                    writeText(path("s.state"), "old");
                    fs::permissions(path("out.wav"), replaced);
                }
                std::optional<Feeder> feeder;
                if (piped)
                    feeder.emplace(bytes);
                const Result result = finish(
                    startRender(unnamed, path("in.wav"), feeder, {"--bypass", "--save", path("s.state")}));
                ASSERT_EQ(result.status, 0) << what << "\n" << result.err;
                const RawWav rendered = readRaw(path("out.wav"));
                EXPECT_EQ(rendered.samples, input.samples) << what;
                EXPECT_EQ(rendered.tags, input.tags) << what;
                EXPECT_EQ(readText(path("s.state")).compare(0, 4, "CRVS"), 0) << what;
                EXPECT_EQ(fs::status(path("out.wav")).permissions() & fs::perms::all,
                          replacing ? replaced : asNew)
                    << what;
                EXPECT_EQ(files(), (std::set<std::string>{"in.wav", "out.wav", "s.state", "spool"})) << what;
                EXPECT_TRUE(fs::is_empty(path("spool"))) << what;
            }
}

// Killed outright (SIGKILL, as the out-of-memory killer kills) in the midst
// of a render, the command leaves nothing where the file system makes
// unnamed files; where it does not, only the named output file it was
// writing ("out.wav.tmp-XXXXXX"). A stream is kept in a file without a name
// either way: unnamed, or named and removed at once.
TEST_F(UnnamedFiles, AKilledRenderLeavesNoTemporaryFileWhereTheyAreMade)
{
    // One frame a block makes the render last long enough to be stopped.
    writeAudio(path("in.wav"), noise(2, 96000 * 2, 2), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string bytes = readText(path("in.wav"));
    for (const bool unnamed : {true, false})
        for (const bool piped : {true, false})
        {
            const std::string what = std::string(unnamed ? "unnamed files" : "no unnamed files") +
                                     (piped ? ", piped" : ", from a file");
            writeText(path("out.wav"), "precious");
            const std::set<std::string> before = files();
            std::optional<Feeder> feeder;
            if (piped)
                feeder.emplace(bytes);
            const pid_t pid = startRender(unnamed, path("in.wav"), feeder, {"--block", "1"});
            ASSERT_TRUE(stopWhileRendering(pid, "out.wav"))
                << what << ": the render ended before it was stopped";
            EXPECT_EQ(temporaryFileOf("out.wav"), !unnamed) << what;
            if (piped)
            {
                const std::string kept = path("spool") + (unnamed ? "/#" : "/corvale-host-stream-");
                const auto open = openFilesOf(pid);
                EXPECT_TRUE(std::any_of(open.begin(), open.end(),
                                        [&](const std::string& file) { return isDeletedFile(file, kept); }))
                    << what << ": " << ::testing::PrintToString(open);
            }
            kill(pid, SIGKILL);
            EXPECT_EQ(finishWithin(pid, std::chrono::seconds(10), "after SIGKILL").status, 128 + SIGKILL)
                << what;
            std::set<std::string> left = files();
            size_t temporary = 0;
            for (const auto& name : files())
                if (name.rfind("out.wav.tmp-", 0) == 0)
                {
                    ++temporary;
                    left.erase(name);
                    fs::remove(path(name));
                }
            EXPECT_EQ(temporary, unnamed ? 0u : 1u) << what;
            EXPECT_EQ(left, before) << what;
            EXPECT_EQ(readText(path("out.wav")), "precious") << what;
            EXPECT_TRUE(fs::is_empty(path("spool"))) << what;
        }
}

// Killed outright between naming the new file and moving it into place
// (SIGKILL at its first rename, for which a preloaded library stands in), a
// render to a free name leaves nothing but its whole output, as the unnamed
// file is linked straight in at that name, with no rename. In place of a
// file it leaves that file as it was and the new one at a temporary name
// beside it ("out.wav.tmp-XXXXXX"), linked in an instant before it would be
// exchanged with the old.
TEST_F(CommandLine, AKillBeforeTheMoveLeavesNoTemporaryNameAtAFreeName)
{
    writeAudio(path("in.wav"), noise(1, 1000, 2), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    for (const bool replacing : {false, true})
    {
        const std::string what = replacing ? "replacing" : "a free name";
        fs::remove(path("out.wav"));
        if (replacing)
            writeText(path("out.wav"), "precious");
        const Result result =
            run({"render", kPlugin, path("in.wav"), path("out.wav")}, withPreloaded(CORVALE_KILL_AT_RENAME));
        EXPECT_EQ(result.status, replacing ? 128 + SIGKILL : 0) << what << "\n" << result.err;
        const std::vector<std::string> left = temporaryNamesUnder(dir);
        EXPECT_EQ(left.size(), replacing ? 1u : 0u) << what << ": " << ::testing::PrintToString(left);
        for (const auto& name : left)
            fs::remove(name);
        if (replacing)
            EXPECT_EQ(readText(path("out.wav")), "precious") << what;
        else
            EXPECT_EQ(readAudio(path("out.wav")).info.frames, 1000) << what;
    }
}
