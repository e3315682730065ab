// The files the commands write: where an output may go and where it is
// refused, run as a user who is not its owner (as root, the command runs as
// nobody); the mode of a replaced or new output and its links; names up to
// the longest allowed; the move into place and the file a failed one names;
// what a write past the file-size limit, an output that came out short, an
// interrupt or a kill leaves; and the temporary files of a render on file
// systems with and without unnamed files (O_TMPFILE), which a library
// preloaded into corvale-host stands for.

#include "CommandLineFixture.h"

#include "Screenshot.h"

#include <fcntl.h>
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
         out + " was written, but " + state + " was not: cannot move the new file onto it: Is a directory"},
        {out, "cannot move the new file onto " + out + ": Is a directory; nothing was written"},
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
