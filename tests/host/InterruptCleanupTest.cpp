// Interrupts end the process on its main thread only: one that another
// thread takes waits while the main thread defers interrupts, then removes
// the noted files and ends the process as the signal does. An exit() undoes
// what is noted too, and exit(0) before the work is done becomes a failure;
// a process forked from the one that noted them leaves them alone.
//
// Each case runs in a death test's child: the handlers, once installed, stay
// for the life of a process.

#include "InterruptCleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using corvale::host::InterruptCleanup;

namespace
{
class InterruptCleanupDeathTest : public ::testing::Test
{
protected:
    // The folder is named once, before any death test starts its child: the
    // thread-safe style's child runs the test again from its start, in a
    // process of its own, and finds the name in the environment it inherits.
    void SetUp() override
    {
        // The interrupts at their default, as a shell leaves them for a
        // command in the foreground, so that the handlers are installed.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        constexpr const char* kVariable = "CORVALE_INTERRUPT_TEST_DIR";
        if (const char* inherited = std::getenv(kVariable); inherited != nullptr)
            folder = inherited;
        else
        {
            folder = fs::temp_directory_path() / ("corvale-interrupt-" + std::to_string(getpid()));
            setenv(kVariable, folder.c_str(), 0);
        }
        fs::create_directories(folder);
        file = folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ofstream(file) << "temporary";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Notes the file, as its maker does.
    void noteFile() const
    {
        const InterruptCleanup::InterruptsDeferred deferred;
        InterruptCleanup::addFile(file.string());
    }

    fs::path folder;
    fs::path file;
};

// A child that waits to be ended, noted as the process's child.
pid_t startNotedChild()
{
    const InterruptCleanup::InterruptsDeferred deferred;
    const pid_t child = fork();
    if (child == 0)
    {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        pause();
        _exit(0);
    }
    InterruptCleanup::addChild(child);
    return child;
}

// How a process ended, as a shell says it.
std::string endOf(int status)
{
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "status " + std::to_string(WEXITSTATUS(status));
}
} // namespace

TEST_F(InterruptCleanupDeathTest, AnotherThreadsInterruptWaitsWhileTheMainThreadDefersInterrupts)
{
    EXPECT_EXIT(
        {
            noteFile();
            // Started before interrupts are deferred, so that it takes the
            // signal itself.
            std::promise<void> deferring;
            std::thread other(
                [waiting = deferring.get_future()]() mutable
                {
                    waiting.wait();
                    tgkill(getpid(), gettid(), SIGTERM);
                });
            {
                const InterruptCleanup::InterruptsDeferred deferred;
                deferring.set_value();
                other.join();
                if (fs::exists(file))
                    std::fprintf(stderr, "the file stayed while interrupts were deferred\n");
            }
            std::fprintf(stderr, "the process outlived the deferral\n");
        },
        ::testing::KilledBySignal(SIGTERM), "the file stayed while interrupts were deferred");
    EXPECT_FALSE(fs::exists(file));
}

// exit() removes the noted files and ends the noted children. While a
// command runs, any exit() ends with status 1 and says so, naming the
// command and its plug-in library; outside one, exit(0) with something
// still noted (a file without a name too), before the work is done, does,
// and other statuses stay.
TEST_F(InterruptCleanupDeathTest, AnExitBeforeTheWorkIsDoneIsAFailure)
{
    enum Command
    {
        kNone,
        kRunning,
        kEnded
    };
    const struct
    {
        const char* what;
        bool file, child;
        Command command;
        int status, expected;
        const char* message;
        bool unnamedFile = false;
    } cases[] = {
        {"exit(0), a file noted", true, false, kNone, 0, 1,
         "^[^\n ]*: exit\\(0\\) was called before the command finished\n$"},
        {"exit(0), a child noted", false, true, kNone, 0, 1,
         "exit\\(0\\) was called before the command finished"},
        {"exit(3), a file noted", true, false, kNone, 3, 3, "^$"},
        {"exit(0), nothing noted any more", false, false, kNone, 0, 0, "^$"},
        {"exit(3) while a command runs", true, false, kRunning, 3, 1,
         "^[^\n ]* render: exit\\(3\\) was called while running the plug-in library /p/x.aaxdll, before "
         "the command finished\n$"},
        {"exit(0) once the command ended", false, false, kEnded, 0, 0, "^$"},
        {"exit(0), a file without a name noted", false, false, kNone, 0, 1,
         "^[^\n ]*: exit\\(0\\) was called before the command finished\n$", true},
    };
    for (const auto& c : cases)
    {
        std::ofstream(file) << "temporary";
        EXPECT_EXIT(
            {
                // Noted and forgotten, so that the exit function is installed.
                InterruptCleanup::removeFile(InterruptCleanup::addFile(file.string()));
                if (c.file)
                    noteFile();
                if (c.child)
                    startNotedChild();
                if (c.unnamedFile)
                {
                    const InterruptCleanup::InterruptsDeferred deferred;
                    InterruptCleanup::addFile("");
                }
                std::optional<InterruptCleanup::CommandRunning> command;
                if (c.command != kNone)
                {
                    command.emplace("render");
                    InterruptCleanup::CommandRunning::namePlugin("/p/x.aaxdll");
                }
                if (c.command == kEnded)
                    command.reset();
                std::exit(c.status);
            },
            ::testing::ExitedWithCode(c.expected), c.message)
            << c.what;
        EXPECT_EQ(fs::exists(file), !c.file) << c.what;
    }
}

// A process forked from the one that noted a file and a child inherits the
// handlers and the exit function, yet its exit() or interrupt neither
// removes the file nor ends the child, and ends it as it would have ended
// without them.
TEST_F(InterruptCleanupDeathTest, AForkedProcessLeavesTheFilesAndChildrenAlone)
{
    const struct
    {
        const char* what;
        std::function<void()> end;
        const char* expected;
    } endings[] = {
        {"exit(0)", [] { std::exit(0); }, "status 0"},
        {"SIGTERM", [] { raise(SIGTERM); }, "signal 15"},
        {"SIGINT", [] { raise(SIGINT); }, "signal 2"},
    };
    EXPECT_EXIT(
        {
            noteFile();
            const pid_t child = startNotedChild();
            for (const auto& ending : endings)
            {
                const pid_t forked = fork();
                if (forked == 0)
                {
                    ending.end();
                    _exit(99);
                }
                int status = 0;
                waitpid(forked, &status, 0);
                const bool childRuns = waitpid(child, nullptr, WNOHANG) == 0;
                std::fprintf(stderr, "%s: %s, file %s, child %s;", ending.what, endOf(status).c_str(),
                             fs::exists(file) ? "kept" : "removed", childRuns ? "kept" : "ended");
            }
            std::fprintf(stderr, "\n");
            raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM),
        "exit\\(0\\): status 0, file kept, child kept;SIGTERM: signal 15, file kept, child kept;"
        "SIGINT: signal 2, file kept, child kept;");
    EXPECT_FALSE(fs::exists(file));
}
