// What a plug-in does to corvale-host's process: an exit() of its own, at
// any moment, fails the command; the programs it starts begin with the
// signal settings a shell gives a program, whatever corvale-host set for its
// own writes. The plug-ins are stand-ins (see StandInPlugin.cpp).

#include "CommandLineFixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace
{
// The commands, each with the plug-in library `library`.
std::vector<std::pair<std::string, std::vector<std::string>>> commandsWith(const std::string& library,
                                                                           const std::string& folder)
{
    return {{"describe", {"describe", library}},
            {"describe", {"describe", "--json", library}},
            {"render", {"render", library, folder + "/in.wav", folder + "/out.wav"}},
            {"screenshot", {"screenshot", library, folder + "/out.png"}}};
}

// A display that none serves: the stand-ins never connect to one, and a
// screenshot starts none of its own while $DISPLAY is set.
Inherited withDisplayNamed()
{
    Inherited inherited;
    inherited.display = ":7999";
    return inherited;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}
} // namespace

// A plug-in library that calls exit(), at dlopen, in an entry point or as
// the host unloads it, whatever the status, fails every command: status 1,
// one line on standard error that names the command and the library, nothing
// on standard output, and no file left (the screenshot's temporary PNG is
// made before the library is loaded).
TEST_F(CommandLine, APluginThatEndsTheProcessFailsTheCommand)
{
    writeAudio(path("in.wav"), noise(1, 64, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::set<std::string> before = files();
    const struct
    {
        const char* moment;
        std::string library;
    } moments[] = {
        {"static constructor", CORVALE_EXIT_AT_LOAD},
        {"ACFStartup", CORVALE_EXIT_AT_STARTUP},
        {"ACFRegisterPlugin", CORVALE_EXIT_AT_REGISTER},
        {"ACFShutdown", CORVALE_EXIT_AT_SHUTDOWN},
    };
    for (const auto& moment : moments)
        for (const auto& [command, args] : commandsWith(moment.library, dir.string()))
            for (const std::string status : {"0", "3"})
            {
                const std::string what = "exit(" + status + ") in the " + moment.moment + ": " + joined(args);
                Inherited inherited = withDisplayNamed();
                inherited.environment.push_back("CORVALE_STAND_IN_EXIT_STATUS=" + status);
                const Result result = run(args, inherited);
                EXPECT_EQ(result.status, 1) << what;
                EXPECT_EQ(result.err, "corvale-host " + command + ": exit(" + status +
                                          ") was called while running the plug-in library " + moment.library +
                                          ", before the command finished\n")
                    << what;
                EXPECT_EQ(result.out, "") << what;
                EXPECT_EQ(files(), before) << what;
            }
}

namespace
{
// Signals in a set of /proc/PID/status ("SigBlk:", "SigIgn:"), or ~0 when
// the record lacks it.
uint64_t signalsIn(const std::string& status, const std::string& field)
{
    const size_t at = status.find(field + ":");
    if (at == std::string::npos)
        return ~uint64_t{0};
    return std::strtoull(status.c_str() + at + field.size() + 1, nullptr, 16);
}

uint64_t bitOf(int signal)
{
    return uint64_t{1} << (signal - 1);
}
} // namespace

// The program a plug-in starts, from its main thread, has no signal blocked
// and neither SIGXFSZ nor SIGPIPE ignored, as a shell starts a program:
// corvale-host catches SIGXFSZ for its own writes, and SIGPIPE while a
// screenshot may write to a display, and exec sets a caught signal back to
// its default. Nor does it hold a descriptor of the command's files beside
// its standard ones. The program is a stand-in for the desktop's settings
// program, first on $PATH, that records what it inherited.
TEST_F(CommandLine, TheProgramsAPluginStartsInheritOnlyWhatTheyNeed)
{
    writeAudio(path("in.wav"), noise(1, 64, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string record = programs() + "/gsettings.inherited";
    writeProgram("gsettings",
                 "#!/usr/bin/perl\n"
                 "open(my $status, '<', '/proc/self/status') or die;\n"
                 "my $record = join('', grep { /^Sig(Blk|Ign):/ } <$status>);\n"
                 "close($status);\n"
                 "opendir(my $fds, '/proc/self/fd') or die;\n"
                 "for (grep { /^\\d+$/ } readdir($fds)) {\n"
                 "    $record .= \"fd $_ \" . (readlink(\"/proc/self/fd/$_\") // '') . \"\\n\";\n"
                 "}\n"
                 "closedir($fds);\n"
                 "open(my $out, '>', \"$0.part\") or die;\n"
                 "print $out $record;\n"
                 "close($out) or die;\n"
                 "rename(\"$0.part\", \"$0.inherited\") or die;\n");
    Inherited withPrograms = withDisplayNamed();
    withPrograms.environment.push_back(pathWithFirst(programs()));
    for (const auto& [command, args] : commandsWith(CORVALE_STARTS_PROGRAM, dir.string()))
    {
        const std::string what = joined(args);
        fs::remove(record);
        const Result result = run(args, withPrograms);
        EXPECT_EQ(result.status, 1) << what << "\n" << result.err; // it registers nothing
        ASSERT_TRUE(fs::exists(record)) << what << ": the program did not run\n" << result.err;
        const std::string inherited = readText(record);
        EXPECT_EQ(signalsIn(inherited, "SigBlk"), 0u) << what << "\n" << inherited;
        EXPECT_EQ(signalsIn(inherited, "SigIgn") & (bitOf(SIGXFSZ) | bitOf(SIGPIPE)), 0u) << what << "\n"
                                                                                          << inherited;
        std::istringstream lines(inherited);
        for (std::string line; std::getline(lines, line);)
        {
            int fd = -1;
            char target[4096] = "";
            if (std::sscanf(line.c_str(), "fd %d %4095[^\n]", &fd, target) >= 1 && fd > STDERR_FILENO)
            {
                EXPECT_TRUE(std::string(target).find(dir.string()) == std::string::npos)
                    << what << ": descriptor " << fd << " is " << target;
            }
        }
    }
}
