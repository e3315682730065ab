// Interrupts end the process on its main thread only: one that another
// thread takes waits while the main thread holds interrupts off, then
// removes the noted files and ends the process as the signal does.

#include "InterruptCleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using corvale::host::InterruptCleanup;

TEST(InterruptCleanupDeathTest, AnotherThreadsInterruptWaitsForTheMainThreadsHold)
{
    const fs::path file = fs::temp_directory_path() / ("corvale-interrupt-" + std::to_string(getpid()));
    std::ofstream(file) << "temporary";
    EXPECT_EXIT(
        {
            {
                const InterruptCleanup::Held held;
                InterruptCleanup::addFile(file.string());
            }
            // Started before the hold, so that it takes the signal itself.
            std::promise<void> holding;
            std::thread other(
                [waiting = holding.get_future()]() mutable
                {
                    waiting.wait();
                    tgkill(getpid(), gettid(), SIGTERM);
                });
            {
                const InterruptCleanup::Held held;
                holding.set_value();
                other.join();
                if (fs::exists(file))
                    std::fprintf(stderr, "the file stayed while interrupts were held\n");
            }
            std::fprintf(stderr, "the process outlived the hold\n");
        },
        ::testing::KilledBySignal(SIGTERM), "the file stayed while interrupts were held");
    EXPECT_FALSE(fs::exists(file));
    fs::remove(file);
}
