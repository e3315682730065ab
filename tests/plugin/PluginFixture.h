#pragma once
// A session with the real Corvale.aaxdll, started and registered, and the
// audio helpers the end-to-end suites share: noise, a list of blocks with the
// host's changes before each, rendered through a loaded instance or through
// the processor called directly in the way the framework's adapter calls it.

#include "HostFixture.h"

#include "HostSession.h"
#include "PluginInstance.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvale::test
{

// One vector of samples per channel.
using Signal = std::vector<std::vector<float>>;

Signal noise(int32_t channels, int32_t frames, uint32_t seed);

// A block of the host's audio and what the host changes right before it:
// parameter values as texts (by id, through the plug-in's own conversion)
// and the master bypass.
struct Block
{
    int32_t frames;
    std::vector<std::pair<std::string, std::string>> texts = {};
    std::optional<bool> bypass = std::nullopt;
};

// Blocks of the given lengths, one after another, with no changes.
std::vector<Block> blocksOf(const std::vector<int32_t>& lengths);
int32_t totalFrames(const std::vector<Block>& blocks);

// Runs the blocks through an initialised instance on the calling thread.
// Answers the first failing host call through `result`.
Signal renderHosted(host::PluginInstance& instance, const Signal& input, const std::vector<Block>& blocks,
                    int32_t* result = nullptr);

// The same blocks through TWCorvaleAudioProcessor::processBlock called
// directly, prepared as the adapter prepares it: for 1024 samples when
// initialised, again for a longer block when one comes; bypassed blocks go
// to processBlockBypassed.
Signal renderDirect(double sampleRate, const Signal& input, const std::vector<Block>& blocks);

} // namespace corvale::test

class PluginFixture : public HostFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new instance of `channels` channels, initialised; null (and a test
    // failure) when initialisation fails.
    std::unique_ptr<corvale::host::PluginInstance> newInstance(int32_t channels, double sampleRate);

    std::unique_ptr<corvale::host::HostSession> session;
};
