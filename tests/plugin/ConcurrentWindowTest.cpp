// The host's audio thread runs the loaded plug-in while its main thread
// opens the plug-in's window, services it, drags a knob and closes the window,
// again and again, as hosts and plug-in validators do during playback (run
// under ThreadSanitizer).

#include "PluginFixture.h"
#include "WindowSupport.h"

#include "AAX_Errors.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

using corvale::host::kFaceControls;
using corvale::host::PluginInstance;
using corvale::test::noise;
using corvale::test::Signal;

using ConcurrentWindow = PluginWindowFixture;

namespace
{
// Runs blocks of an instance on a thread of its own until stopped; then one
// block of the input's whole length, the first longer than the adapter has
// prepared for, so that the processor is prepared again and its filters start
// afresh: that block depends only on the values the instance holds then.
class AudioThread
{
public:
    AudioThread(PluginInstance& instance, const Signal& input, int32_t block)
        : mLastOutput(input.size(), std::vector<float>(input.at(0).size())),
          mThread(
              [this, &instance, &input, block]
              {
                  Signal output(input.size(), std::vector<float>(static_cast<size_t>(block)));
                  const float* in[2] = {input[0].data(), input[1].data()};
                  float* out[2] = {output[0].data(), output[1].data()};
                  while (!mStop.load(std::memory_order_acquire))
                  {
                      instance.process(in, out, block);
                      mBlocks.fetch_add(1, std::memory_order_release);
                  }
                  float* last[2] = {mLastOutput[0].data(), mLastOutput[1].data()};
                  instance.process(in, last, static_cast<int32_t>(input[0].size()));
              })
    {
    }
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    int32_t blocks() const { return mBlocks.load(std::memory_order_acquire); }
    // Stops the blocks, waits for the last one and answers it.
    const Signal& stop()
    {
        mStop.store(true, std::memory_order_release);
        if (mThread.joinable())
            mThread.join();
        return mLastOutput;
    }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int32_t> mBlocks{0};
    Signal mLastOutput;
    std::thread mThread;
};
} // namespace

// Each round opens a new window on the playing instance, waits until it has
// painted, drags one knob and closes the window while audio blocks keep
// running: in the first four rounds each knob away from its default (the
// cuts up from 0, the mix down from 100 %), in the next four half as far back.
// Every drag reaches the host as one gesture, the audio runs while each
// window is open, and after the rounds the instance plays what a fresh
// instance set to the host's last values plays.
TEST_F(ConcurrentWindow, OpensDragsAndClosesTheWindowWhileAudioRuns)
{
    constexpr int32_t kRounds = 8;
    PluginInstance& instance = newInstance();
    const Signal input = noise(2, 4096, 23);
    AudioThread audio(instance, input, 256);

    for (int32_t round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        const auto& control = kFaceControls[round % 4];
        const bool away = round < 4;
        const bool isMix = std::string(control.parameterID) == "mix";
        const int32_t direction = (away != isMix) ? -1 : 1; // pixels: up turns a knob up
        const int32_t steps = away ? 4 : 2;
        auto* const shown = openWithLabelShown(control.knobX, control.knobY, &instance.effect());
        ASSERT_NE(shown, nullptr) << "the window did not paint";
        auto& view = *shown;
        const int32_t blocksBefore = audio.blocks();

        button(true);
        view.serviceFor(20);
        for (int32_t step = 1; step <= steps; ++step)
        {
            moveTo(view, control.knobX, control.knobY + direction * 12 * step);
            view.serviceFor(10);
        }
        button(false);
        ASSERT_TRUE(serviceUntil(
            view, [&] { return gestureEnded(control.parameterID) && audio.blocks() > blocksBefore; }))
            << testing::PrintToString(gestures());
        view.service(); // the host answers the last request

        const auto seen = gestures();
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen.front(), std::string("begin ") + control.parameterID);
        EXPECT_EQ(seen.back(), std::string("end ") + control.parameterID);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.front()), 1) << testing::PrintToString(seen);

        EXPECT_EQ(view.close(), AAX_SUCCESS);
        views.clear();
        instance.answerRequests();
    }
    const Signal& played = audio.stop();

    PluginInstance& setDirectly = newInstance();
    for (const auto& control : kFaceControls)
    {
        const double value = instance.normalized(control.parameterID);
        EXPECT_TRUE(value > 0.0 && value < 1.0) << control.parameterID << " is " << value;
        ASSERT_EQ(setDirectly.setNormalized(control.parameterID, value), AAX_SUCCESS);
    }
    Signal expected(2, std::vector<float>(input[0].size()));
    const float* in[2] = {input[0].data(), input[1].data()};
    float* out[2] = {expected[0].data(), expected[1].data()};
    setDirectly.process(in, out, static_cast<int32_t>(input[0].size()));
    EXPECT_TRUE(played == expected) << "the last values the host holds are the ones heard";
    EXPECT_FALSE(played == input);
}
