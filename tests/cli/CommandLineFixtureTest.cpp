// The fixture's own promises: a command's exit status is the one it ended
// with, as waitpid gave it, or the test fails; and it inherits our
// environment with Inherited's variables in place of ours.

#include "CommandLineFixture.h"

#include <gtest/gtest-spi.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern char** environ;

// A command that ends before the moment stopWhen waits for is left for
// finish(), which takes its status; one that was waited for elsewhere has
// no status, and finish() fails the test.
TEST_F(CommandLine, AnExitStatusIsTheOneTheCommandEndedWith)
{
    const std::vector<std::string> failing{"describe", path("missing.aaxdll")};
    const pid_t pid = start(failing);
    EXPECT_FALSE(stopWhen(
        pid, [] { return false; }, "a moment that never comes"));
    const Result ended = finish(pid);
    EXPECT_EQ(ended.status, 1) << ended.err;

    const pid_t reaped = start(failing);
    ASSERT_EQ(waitpid(reaped, nullptr, 0), reaped);
    Result unobserved;
    EXPECT_NONFATAL_FAILURE(unobserved = finish(reaped), "was not observed");
    EXPECT_FALSE(unobserved.status.has_value());
}

// Inherited's variables take the place of ours of the same name only: an
// entry without '=' names none, and ours of other names pass on as they are.
// The command waits on a pipe for its input meanwhile.
TEST_F(CommandLine, InheritedVariablesReplaceOnlyOursOfTheirName)
{
    const char* ours = std::getenv("PATH");
    ASSERT_NE(ours, nullptr);
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Inherited inherited;
    inherited.standardInput = ends[0];
    inherited.environment = {"CORVALE_NO_EQUALS", "PATH=/nowhere"};
    const pid_t pid = start({"render", kPlugin, "-", path("out.wav")}, inherited);
    // It may show none yet just after exec.
    std::string text;
    waitFor([&] { return !(text = procText("/proc/" + std::to_string(pid) + "/environ")).empty(); },
            "the command's environment");
    ::close(ends[1]);
    ::close(ends[0]);
    finish(pid);
    std::vector<std::string> variables;
    for (size_t at = 0, end = 0; at < text.size(); at = end + 1)
    {
        end = text.find('\0', at);
        variables.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(std::count(variables.begin(), variables.end(), "PATH=/nowhere"), 1) << text;
    EXPECT_EQ(std::count(variables.begin(), variables.end(), "PATH=" + std::string(ours)), 0) << text;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "PATH=", 5) != 0)
        {
            EXPECT_EQ(std::count(variables.begin(), variables.end(), std::string(*variable)), 1) << *variable;
        }
}

// A command may stop reading its feed early, or never read it, with more to
// feed than a pipe holds (64 KiB), as its standard input or as a named pipe:
// the feed ends either way, neither ending the tests (SIGPIPE) nor keeping
// them waiting. A named pipe that runFeedingFifo fed and the command never
// opened is a failure.
TEST_F(CommandLine, AFeedEndsWhereverTheCommandStopsReading)
{
    const std::string notWav(1 << 20, 'x');
    const std::string unreadable = ": not a readable WAV file (Format not recognised.)\n",
                      missing = path("missing.wav") + ": No such file or directory\n";
    const struct
    {
        bool named;
        std::string input, err;
    } cases[] = {
        {false, "-", "-" + unreadable},
        {false, path("missing.wav"), missing},
        {true, path("in.fifo"), path("in.fifo") + unreadable},
        {true, path("missing.wav"), missing},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> args{"render", kPlugin, c.input, path("out.wav")};
        const std::string what = std::string(c.named ? "a named pipe, " : "a pipe, ") + c.input;
        fs::remove(path("in.fifo"));
        Result result;
        if (!c.named)
        {
            Feeder feeder(notWav);
            Inherited inherited;
            inherited.standardInput = feeder.readEnd();
            const pid_t pid = start(args, inherited);
            feeder.closeReadEnd();
            result = finish(pid);
            EXPECT_TRUE(feeder.end()) << what;
        }
        else if (c.input == path("in.fifo"))
            result = runFeedingFifo(path("in.fifo"), notWav, args);
        else
            EXPECT_NONFATAL_FAILURE(result = runFeedingFifo(path("in.fifo"), notWav, args),
                                    "the command never opened the named pipe");
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_EQ(result.err, "corvale-host render: " + c.err) << what;
    }
}
