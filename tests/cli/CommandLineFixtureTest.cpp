// The fixture's own promise: a command's exit status is the one it ended
// with, as waitpid gave it, or the test fails.

#include "CommandLineFixture.h"

#include <gtest/gtest-spi.h>

#include <sys/wait.h>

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
