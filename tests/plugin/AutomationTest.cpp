// The host sets, automates and reads back parameters of loaded instances,
// and the values reach the audio.

#include "PluginFixture.h"

using corvale::host::PluginInstance;
using corvale::test::Block;
using corvale::test::noise;
using corvale::test::renderDirect;
using corvale::test::renderHosted;
using corvale::test::Signal;
using corvale::test::totalFrames;

class Automation : public PluginFixture
{
protected:
    // The automation delegate's calls since the log was cleared, with their
    // arguments.
    std::vector<std::string> delegateCalls() const
    {
        std::vector<std::string> lines;
        for (const auto& call : host.log().all())
            if (call.name.rfind("AutomationDelegate.Post", 0) == 0)
            {
                std::string line = call.name.substr(sizeof("AutomationDelegate.Post") - 1);
                for (const auto& arg : call.args)
                    line += " " + arg;
                lines.push_back(line);
            }
        return lines;
    }
};

TEST_F(Automation, NormalisedAndTextValuesReadBack)
{
    const struct
    {
        const char* id;
        double normalised;
        const char* textOfIt;
        const char* text;
        double normalisedOfText;
    } cases[] = {
        {"lowClean", 0.25, "25.00", "60", 0.6},     {"midClean", 1.0, "100.00", "0", 0.0},
        {"highClean", 0.5, "50.00", "12.5", 0.125}, {"mix", 0.0, "0", "70", 0.7},
        {"MasterBypassID", 1.0, "On", "Off", 0.0},
    };
    auto instance = newInstance(1, 96000.0);
    ASSERT_TRUE(instance);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(instance->setNormalized(c.id, c.normalised), 0);
        EXPECT_EQ(instance->normalized(c.id), c.normalised);
        EXPECT_EQ(instance->parameter(c.id).valueText, c.textOfIt);
        ASSERT_EQ(instance->setFromText(c.id, c.text), 0);
        EXPECT_EQ(static_cast<float>(instance->normalized(c.id)), static_cast<float>(c.normalisedOfText));
    }
}

// A host control's gesture: every value set inside it is a touch, a
// set-value request and a release from the plug-in, answered by the host;
// the last value stays.
TEST_F(Automation, GestureBracketsTheValuesAndTheLastOneStays)
{
    auto instance = newInstance(2, 48000.0);
    ASSERT_TRUE(instance);
    host.log().clear();
    ASSERT_EQ(instance->beginGesture("lowClean"), 0);
    ASSERT_EQ(instance->setNormalized("lowClean", 0.125), 0);
    ASSERT_EQ(instance->setFromText("lowClean", "75"), 0);
    ASSERT_EQ(instance->endGesture("lowClean"), 0);

    EXPECT_EQ(instance->normalized("lowClean"), 0.75);
    EXPECT_EQ(instance->parameter("lowClean").valueText, "75.00");
    EXPECT_EQ(delegateCalls(),
              (std::vector<std::string>{"TouchRequest lowClean", "SetValueRequest lowClean 0.125000",
                                        "ReleaseRequest lowClean", "CurrentValue lowClean 0.125000",
                                        "TouchRequest lowClean", "SetValueRequest lowClean 0.750000",
                                        "ReleaseRequest lowClean", "CurrentValue lowClean 0.750000"}));
}

// Values changed between blocks apply from the next block on, as they do
// when the processor is called directly.
TEST_F(Automation, ChangesBetweenBlocksReachTheAudio)
{
    const std::vector<Block> blocks = {
        {256},
        {256, {{"lowClean", "100"}}},
        {100, {{"midClean", "40"}, {"mix", "50"}}},
        {1, {{"highClean", "100"}}},
        {500, {{"lowClean", "0"}, {"mix", "100"}}},
        {256, {{"midClean", "0"}, {"highClean", "0"}}},
    };
    const Signal input = noise(2, totalFrames(blocks), 21);
    auto instance = newInstance(2, 44100.0);
    ASSERT_TRUE(instance);
    int32_t result = -1;
    const Signal hosted = renderHosted(*instance, input, blocks, &result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(hosted == renderDirect(44100.0, input, blocks));
    // Nothing is cut in the first block, and the first change is heard in
    // the second.
    EXPECT_TRUE(std::equal(input[0].begin(), input[0].begin() + 256, hosted[0].begin()));
    EXPECT_FALSE(std::equal(input[0].begin() + 256, input[0].begin() + 512, hosted[0].begin() + 256));
}

// Two instances of one library side by side: each keeps its own values,
// state and audio, with their blocks interleaved.
TEST_F(Automation, TwoInstancesKeepTheirOwnValuesAndState)
{
    const std::vector<std::vector<Block>> plans = {
        {{300, {{"lowClean", "100"}}}, {300}, {300, {{"mix", "40"}}}, {300}},
        {{300, {{"highClean", "80"}}}, {300, {}, true}, {300, {{"midClean", "20"}}}, {300, {}, false}},
    };
    std::vector<std::unique_ptr<PluginInstance>> instances;
    std::vector<Signal> inputs, outputs;
    for (size_t i = 0; i < plans.size(); ++i)
    {
        instances.push_back(newInstance(2, 48000.0));
        ASSERT_TRUE(instances.back());
        inputs.push_back(noise(2, totalFrames(plans[i]), static_cast<uint32_t>(30 + i)));
        outputs.push_back(inputs.back());
    }
    int32_t start = 0;
    for (size_t b = 0; b < plans[0].size(); ++b)
    {
        for (size_t i = 0; i < plans.size(); ++i)
        {
            const Block& block = plans[i][b];
            const Signal slice = {
                std::vector<float>(inputs[i][0].begin() + start, inputs[i][0].begin() + start + block.frames),
                std::vector<float>(inputs[i][1].begin() + start,
                                   inputs[i][1].begin() + start + block.frames)};
            const Signal rendered = renderHosted(*instances[i], slice, {block});
            for (size_t c = 0; c < 2; ++c)
                std::copy(rendered[c].begin(), rendered[c].end(), outputs[i][c].begin() + start);
        }
        start += plans[0][b].frames;
    }

    for (size_t i = 0; i < plans.size(); ++i)
        EXPECT_TRUE(outputs[i] == renderDirect(48000.0, inputs[i], plans[i])) << i;
    EXPECT_EQ(instances[0]->parameter("lowClean").valueText, "100.00");
    EXPECT_EQ(instances[0]->parameter("highClean").valueText, "0");
    EXPECT_EQ(instances[0]->parameter("mix").valueText, "40.00");
    EXPECT_EQ(instances[1]->parameter("lowClean").valueText, "0");
    EXPECT_EQ(instances[1]->parameter("highClean").valueText, "80.00");
    EXPECT_EQ(instances[1]->parameter("midClean").valueText, "20.00");
    EXPECT_EQ(instances[1]->parameter("mix").valueText, "100.00");

    // Each one's controls chunk is its own.
    const auto first = instances[0]->saveChunks();
    bool equal = true;
    ASSERT_EQ(instances[1]->compareChunk(first.at(0), &equal), 0);
    EXPECT_FALSE(equal);
    ASSERT_EQ(instances[0]->compareChunk(first.at(0), &equal), 0);
    EXPECT_TRUE(equal);
}
