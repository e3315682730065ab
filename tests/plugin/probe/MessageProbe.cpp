#include "MessageProbe.h"

#include <juce_events/juce_events.h>

#include <type_traits>

namespace
{
class CountingMessage final : public juce::MessageManager::MessageBase
{
public:
    CountingMessage(std::atomic<int32_t>& runs, std::atomic<int32_t>& repostsLeft)
        : mRuns(runs), mRepostsLeft(repostsLeft)
    {
    }

    // Runs on the framework's message thread, the only one that takes reposts.
    void messageCallback() override
    {
        mRuns.fetch_add(1);
        if (mRepostsLeft.load() > 0)
        {
            mRepostsLeft.fetch_sub(1);
            post();
        }
    }

private:
    std::atomic<int32_t>& mRuns;
    std::atomic<int32_t>& mRepostsLeft;
};
} // namespace

extern "C" int32_t corvale_probe_post_messages(int32_t count, std::atomic<int32_t>* runs,
                                               std::atomic<int32_t>* repostsLeft)
{
    int32_t taken = 0;
    for (int32_t i = 0; i < count; ++i)
        taken += (new CountingMessage(*runs, *repostsLeft))->post() ? 1 : 0;
    return taken;
}

// The probe's function has the type the tests look it up by.
static_assert(std::is_same_v<decltype(&corvale_probe_post_messages), CorvaleProbePostMessages>);
