// The per-instance wrappers called from several threads at once, as the
// host's thread, the message thread and the play head do (run under
// ThreadSanitizer).

#include "InstanceFixture.h"

#include "AAX_Errors.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VTransport.h"

#include <thread>
#include <vector>

using ConcurrentInstanceWrappers = InstanceFixture;

TEST_F(ConcurrentInstanceWrappers, SharedWrappersAnswerEveryThread)
{
    // The three wrappers are built once and shared by all threads, which call them with no locking
    // in the test.
    const AAX_VController controllerWrapper(controllerUnknown());
    const AAX_VTransport transport(controllerUnknown());
    AAX_VAutomationDelegate automation(controllerUnknown());
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<int> failures(kThreads, 0);
    {
        std::vector<std::thread> threads;
        // t is captured by value so each thread keeps its own index; the wrappers and failures are
        // captured by reference.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < kRounds; ++i)
                    {
                        double tempo = 0;
                        AAX_CSampleRate rate = 0;
                        const bool ok = transport.GetCurrentTempo(&tempo) == AAX_SUCCESS && tempo == 120.0 &&
                                        controllerWrapper.GetSampleRate(&rate) == AAX_SUCCESS &&
                                        rate == 48000.0f &&
                                        automation.PostSetValueRequest("Gain", 0.5) == AAX_SUCCESS &&
                                        automation.ParameterNameChanged("Gain") == AAX_SUCCESS;
                        // Each thread writes only its own element of failures, so the counters
                        // need no lock, and joining before the check makes every write visible.
                        failures[static_cast<size_t>(t)] += ok ? 0 : 1;
                    }
                });
        for (auto& thread : threads)
            thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // 4 threads × 200 rounds = 800 tempo requests, each of which must reach the host exactly once.
    EXPECT_EQ(host.log().count("Transport.GetCurrentTempo"), static_cast<size_t>(kThreads * kRounds));
}
