// corvale-host render's --save and --load: a saved state restores the same
// output, and a state whose processor chunk the plug-in cannot read keeps
// the controls loaded with it.

#include "CommandLineFixture.h"

#include "StateFile.h"

using namespace corvale::host;

TEST_F(CommandLine, SavedStateRestoresTheSameOutput)
{
    const Audio input = noise(2, 2000, 3);
    writeAudio(path("in.wav"), input, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result result = run({"render", kPlugin, path("in.wav"), path("a.wav"), "--set", "Mid Clean=80", "--set",
                         "highClean=35", "--set", "Mix=60", "--save", path("a.state")});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string bytes = readText(path("a.state"));
    std::string error;
    const auto state = parseStateFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    ASSERT_TRUE(state) << error;
    std::vector<uint32_t> ids;
    for (const auto& chunk : state->chunks)
        ids.push_back(chunk.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x656C636B /* elck */, 0x6A756365 /* juce */}));

    result = run({"render", kPlugin, path("in.wav"), path("b.wav"), "--load", path("a.state"), "--save",
                  path("b.state")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAudio(path("b.wav")).audio, readAudio(path("a.wav")).audio);
    EXPECT_EQ(readText(path("b.state")), bytes);

    // --set applies after --load.
    result = run({"render", kPlugin, path("in.wav"), path("c.wav"), "--load", path("a.state"), "--set",
                  "mix=0", "--bypass"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAudio(path("c.wav")).audio, input);
}

// A state file whose processor chunk the processor cannot read: the plug-in
// takes it (the adapter answers success for its own chunk) and asks for every
// value as it holds it. The controls chunk's values stand whether it comes
// before the refused chunk or after it.
TEST_F(CommandLine, ARefusedProcessorChunkKeepsTheControlsLoadedWithIt)
{
    const Audio input = noise(2, 2000, 4);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result result = run({"render", kPlugin, path("in.wav"), path("a.wav"), "--set", "Low Clean=90", "--set",
                         "mix=35", "--save", path("a.state")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = readText(path("a.state"));
    std::string error;
    const auto state = parseStateFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    ASSERT_TRUE(state) << error;
    ASSERT_EQ(state->chunks.size(), 2u);
    const StateChunk& controls = state->chunks[0];
    ASSERT_EQ(controls.id, 0x656C636Bu /* elck */);
    StateChunk refused = state->chunks[1];
    ASSERT_EQ(refused.id, 0x6A756365u /* juce */);
    refused.data.assign(300, 0x5A);

    for (const bool controlsFirst : {true, false})
    {
        SCOPED_TRACE(controlsFirst ? "controls first" : "controls last");
        StateFile mixed;
        mixed.chunks = controlsFirst ? std::vector<StateChunk>{controls, refused}
                                     : std::vector<StateChunk>{refused, controls};
        const auto mixedBytes = serializeStateFile(mixed);
        writeText(path("mixed.state"), std::string(mixedBytes.begin(), mixedBytes.end()));
        result = run({"render", kPlugin, path("in.wav"), path("b.wav"), "--load", path("mixed.state"),
                      "--save", path("b.state")});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readAudio(path("b.wav")).audio, readAudio(path("a.wav")).audio);
        EXPECT_EQ(readText(path("b.state")), bytes);
    }
}
