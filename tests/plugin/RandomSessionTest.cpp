// Random host sessions against the loaded plug-in: from a seed, a sequence of
// what hosts do (values set by number, by text and by nudges, gestures, bypass, chunks
// saved and restored across instances and over time, new instances at other
// rates and channels, some taking the old instance's chunks as a host
// re-creating the plug-in does, block sizes, blocks of testing signals, some
// with samples that are not finite or are huge, the window opened and
// closed), with the output and every parameter checked after each step and
// the reference ledger at the end.
//
// The seed is printed; CORVALE_SESSION_SEED and CORVALE_SESSION_STEPS replay
// a session (or run a longer one): the sequence depends on nothing but them
// and, for the window steps, on whether there is a display (DISPLAY set;
// without one they are timer steps, and with CORVALE_REQUIRE_DISPLAY set the
// session fails instead).

#include "DisplayRequirement.h"
#include "PluginFixture.h"

#include "InstanceView.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include "AAX_Errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using corvale::host::HostSession;
using corvale::host::InstanceView;
using corvale::host::PluginInstance;
using corvale::host::SavedChunk;

namespace
{
// Output bound. The processor runs three peak cuts in series, mixes the
// result with the dry input and applies a make-up gain:
//   y = g * ((1 - m) * x + m * w),  0 <= m <= 1,  |y| <= g * max(|x|, |w|).
// g is at most 10^(3 * 0.15 / 20) = 1.0532 (every cut at full depth). The
// cuts' output w is bounded by the sum of the magnitudes of the cascade's
// impulse response times the input's peak: at most 3.00 at every rate from
// 44.1 to 192 kHz with each band's cut anywhere on a 3 dB grid (the most with
// every band at full cut at 192 kHz; 2.77 so at 44.1 kHz), so a steady
// setting gives at most 3.16 times the input's peak. Settings that
// change while the filters ring switch coefficients under the state of the
// old ones, which adds a transient of its own; twice the steady figure
// leaves room for that (eleven sessions of 200000 steps reached 3.41; each
// session prints the worst ratio it saw). The input's peak is taken over the
// instance's life, as the filters' state carries over from block to block;
// for a channel whose cuts the plug-in cleared after samples they cannot
// carry, over the blocks after that.
constexpr double kMakeUpGainMax = 1.0532;
constexpr double kCascadeGainMax = 3.0;
constexpr double kSwitchingHeadroom = 2.0;
constexpr double kOutputBound = kMakeUpGainMax * kCascadeGainMax * kSwitchingHeadroom;
// The plug-in clears a channel's cuts at the end of a block when the samples
// into or out of any of them at its last two samples are not finite or add up
// to more than this.
constexpr double kCutStateLimit = TWCorvaleAudioProcessor::cutStateLimit;

constexpr std::array<double, 6> kSampleRates{44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
// Block lengths a host uses, up to the 1024 samples it declares as its most.
constexpr std::array<int32_t, 14> kBlockSizes{1, 2, 7, 16, 31, 32, 64, 100, 128, 256, 441, 512, 1000, 1024};
constexpr size_t kPoolSize = 12;
constexpr AAX_CTypeID kControlsChunk = 0x656C636B; // 'elck'

// splitmix64: the same numbers from a seed with every standard library.
class Draw
{
public:
    explicit Draw(uint64_t seed) : mState(seed) {}

    uint64_t next() noexcept
    {
        uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    size_t below(size_t n) noexcept { return static_cast<size_t>(next() % n); }
    // [0, 1)
    double unit() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) noexcept { return unit() < p; }
    template <class C>
    const auto& pick(const C& items) noexcept
    {
        return items[below(items.size())];
    }

private:
    uint64_t mState;
};

std::string text(double value)
{
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
}

std::string chunkName(AAX_CTypeID id)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name += static_cast<char>((id >> shift) & 0xFF);
    return name;
}

uint64_t envNumber(const char* name, uint64_t fallback)
{
    const char* const value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 0) : fallback;
}

enum class Signal
{
    Silence,
    Noise,
    Dc,
    Denormal,
    Impulse,
    // Noise with samples the cuts cannot carry in the step's first block:
    // not numbers or infinities, or a burst of huge values (some the cuts
    // overflow on, some short of that).
    NonFinite,
    Huge
};

struct Saved
{
    AAX_CTypeID id;
    SavedChunk chunk;
    std::map<std::string, double> values; // processor parameters, normalised
    std::string origin;

    // A value that is not a finite number: the controls chunk saves it, but
    // restoring skips it and it never compares equal.
    bool holdsNonFinite() const
    {
        return std::any_of(values.begin(), values.end(),
                           [](const auto& entry) { return !std::isfinite(entry.second); });
    }
};

// One session: an instance (and sometimes its window) driven step by step.
// Every step appends a line to the step list; the first broken property
// ends the session with a message.
class Session
{
public:
    Session(corvale::host::Host& host, HostSession& session, uint64_t seed, bool windows)
        : mHost(host), mSession(session), mDraw(seed), mWindows(windows)
    {
    }

    ~Session()
    {
        mView.reset();
        mInstance.reset();
    }

    // Runs the steps; answers an empty text, or what went wrong.
    std::string run(uint64_t steps)
    {
        newInstance(2, 48000.0);
        if (!mFailure.empty())
            return mFailure;
        for (uint64_t step = 0; step < steps && mFailure.empty(); ++step)
        {
            // Nothing of the host depends on its log's history; clearing it
            // keeps long sessions in constant memory.
            mHost.log().clear();
            oneStep();
            if (mFailure.empty())
                checkParameters();
            if (mFailure.empty())
                checkTouches();
        }
        mView.reset();
        mInstance.reset();
        return mFailure;
    }

    const std::vector<std::string>& steps() const noexcept { return mSteps; }
    double worstRatio() const noexcept { return mWorstRatio; }

private:
    void note(std::string line) { mSteps.push_back(std::move(line)); }
    void fail(const std::string& what)
    {
        if (mFailure.empty())
            mFailure = what;
    }

    void oneStep()
    {
        // Weights: processing and setting values are what hosts do most.
        const size_t roll = mDraw.below(100);
        if (roll < 30)
            process();
        else if (roll < 45)
            setValue();
        else if (roll < 50)
            setOddValue();
        else if (roll < 57)
            setText();
        else if (roll < 59)
            textRoundTrip();
        else if (roll < 62)
            gesture();
        else if (roll < 67)
            bypass();
        else if (roll < 74)
            save();
        else if (roll < 81)
            restore();
        else if (roll < 83)
            saveFromAnotherInstance();
        else if (roll < 86)
            changeBlockSize();
        else if (roll < 90)
            replaceInstance();
        else if (roll < 92)
            nudge();
        else if (roll < 99)
            timer();
        else
            window(); // the slowest step by far: tens of milliseconds
    }

    // --- Instances ---

    void newInstance(int32_t channels, double rate)
    {
        note("new instance " + std::to_string(channels) + " ch " + text(rate));
        mView.reset();
        mInstance.reset();
        mInstance = std::make_unique<PluginInstance>(mSession, channels, static_cast<AAX_CSampleRate>(rate));
        if (const AAX_Result result = mInstance->initialize(); result != AAX_SUCCESS)
            return fail("initialize answered " + std::to_string(result));
        mPeakInput.fill(0.0);
        mNonFinite.clear();
        mBypassID = mInstance->bypassParameter();
        mProcessorIDs.clear();
        for (const auto& id : mInstance->parameterIDs())
            if (id != mBypassID)
                mProcessorIDs.push_back(id);
        if (mProcessorIDs.size() != 4 || mBypassID.empty())
            fail("expected four parameters and a bypass, got " + std::to_string(mProcessorIDs.size()));
    }

    // A host changes the session's rate or channels with a new instance of
    // the plug-in; one re-creating the plug-in restores the old instance's
    // chunks into the new one, which then holds the old values.
    void replaceInstance()
    {
        // One draw per statement: the order of a call's arguments is
        // unspecified, and a seed must give the same session everywhere.
        const int32_t channels = mDraw.chance(0.5) ? 1 : 2;
        const double rate = mDraw.pick(kSampleRates);
        const bool carry = mDraw.chance(0.5);
        std::vector<std::pair<AAX_CTypeID, SavedChunk>> chunks;
        std::map<std::string, double> before;
        if (carry)
        {
            for (const AAX_CTypeID id : mInstance->chunkIDs())
            {
                chunks.emplace_back(id, mInstance->effect().saveChunk(id));
                if (chunks.back().second.result != AAX_SUCCESS)
                    return fail("saving " + chunkName(id) + " answered " +
                                std::to_string(chunks.back().second.result));
            }
            before = values();
        }
        newInstance(channels, rate);
        if (!carry || !mFailure.empty())
            return;
        mSteps.back() += " with the old one's chunks";
        for (const auto& [id, chunk] : chunks)
            if (const AAX_Result result = mInstance->restoreChunk(chunk); result != AAX_SUCCESS)
                return fail("restoring " + chunkName(id) + " into the new instance answered " +
                            std::to_string(result));
        // A value that is not a finite number is not restored: the new
        // instance keeps its default there.
        for (const auto& [id, value] : before)
            if (std::isfinite(value))
                expectNear(id, value, "carried over");
    }

    // --- Values ---

    std::map<std::string, double> values() const
    {
        std::map<std::string, double> all;
        for (const auto& id : mProcessorIDs)
            all[id] = mInstance->normalized(id);
        return all;
    }

    const std::string& anyParameter() { return mDraw.chance(0.9) ? mDraw.pick(mProcessorIDs) : mBypassID; }

    void expectNear(const std::string& id, double expected, const std::string& what)
    {
        // Values snap to the parameter's 0.01 steps of 0..100 (1e-4 of the
        // normalised range).
        const double actual = mInstance->normalized(id);
        if (!(std::abs(actual - expected) <= 0.5e-4 + 1e-6))
            fail(what + ": " + id + " is " + text(actual) + ", expected " + text(expected));
    }

    void setValue()
    {
        const std::string& id = mDraw.pick(mProcessorIDs);
        const double value = mDraw.chance(0.2) ? (mDraw.chance(0.5) ? 0.0 : 1.0) : mDraw.unit();
        note("set " + id + " " + text(value));
        if (const AAX_Result result = mInstance->setNormalized(id, value); result != AAX_SUCCESS)
            return fail("set answered " + std::to_string(result));
        mNonFinite.erase(id);
        expectNear(id, value, "set");
    }

    void setOddValue()
    {
        static const std::array<double, 9> odd{std::numeric_limits<double>::quiet_NaN(),
                                               -std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity(),
                                               -std::numeric_limits<double>::infinity(),
                                               -0.5,
                                               1.5,
                                               1e300,
                                               -1e-300,
                                               std::numeric_limits<double>::denorm_min()};
        const std::string& id = anyParameter();
        const double value = mDraw.pick(odd);
        note("set odd " + id + " " + text(value));
        if (const AAX_Result result = mInstance->setNormalized(id, value); result != AAX_SUCCESS)
            return fail("an odd value answered " + std::to_string(result));
        // The adapter takes a value that is not a finite number and answers
        // success: a NaN it hands back as the host gave it (the processor
        // reads it as 0), an infinity ends at the nearer end. Either way the
        // parameter is left out of the range check until it is set again.
        // A finite value out of range sets the nearer end.
        if (!std::isfinite(value))
            mNonFinite.insert(id);
        else
        {
            mNonFinite.erase(id);
            if (id != mBypassID)
                expectNear(id, std::clamp(value, 0.0, 1.0), "odd value");
        }
    }

    void setText()
    {
        static const std::array<const char*, 14> texts{"0",   "100", "50",   "12.34", "99.999",
                                                       "-20", "150", "1e40", "-1e40", "abc",
                                                       "",    "nan", "inf",  "  7 dB"};
        const std::string& id = anyParameter();
        std::string typed =
            mDraw.chance(0.5) ? text(std::round(mDraw.unit() * 10000.0) / 100.0) : mDraw.pick(texts);
        note("text " + id + " '" + typed + "'");
        const AAX_Result result = mInstance->setFromText(id, typed);
        if (result != AAX_SUCCESS)
            return;
        // The adapter's conversion of any text gives a finite number.
        mNonFinite.erase(id);
        if (id == mBypassID)
            return;
        // A number within 0..100 sets that plain value.
        char* end = nullptr;
        const double plain = std::strtod(typed.c_str(), &end);
        if (end != typed.c_str() && std::isfinite(plain) && plain >= 0.0 && plain <= 100.0)
            expectNear(id, plain / 100.0, "text");
    }

    // The text a host shows for a value, typed back, gives that value.
    void textRoundTrip()
    {
        const std::string& id = mDraw.pick(mProcessorIDs);
        const auto shown = mInstance->parameter(id);
        note("type back " + id + " '" + shown.valueText + "'");
        if (const AAX_Result result = mInstance->setFromText(id, shown.valueText); result != AAX_SUCCESS)
            return fail("typing back answered " + std::to_string(result));
        // The text shown for a value that is not a finite number gives a
        // number of its own.
        if (mNonFinite.erase(id) == 0)
            expectNear(id, shown.value, "typed back");
    }

    // A host control touched, moved through a few values and released.
    void gesture()
    {
        const std::string& id = mDraw.pick(mProcessorIDs);
        const size_t moves = 1 + mDraw.below(4);
        note("gesture " + id + " " + std::to_string(moves) + " values");
        const auto& effect = mInstance->effect();
        if (effect->TouchParameter(id.c_str()) != AAX_SUCCESS)
            return fail("touch refused");
        double value = 0.0;
        for (size_t i = 0; i < moves; ++i)
        {
            value = mDraw.unit();
            mInstance->setNormalized(id, value);
        }
        if (effect->ReleaseParameter(id.c_str()) != AAX_SUCCESS)
            return fail("release refused");
        mInstance->answerRequests();
        mNonFinite.erase(id);
        expectNear(id, value, "gesture");
    }

    // A relative change, as from a host's encoder: it stops at the ends.
    void nudge()
    {
        const std::string& id = mDraw.pick(mProcessorIDs);
        const double delta = mDraw.unit() - 0.5;
        note("nudge " + id + " " + text(delta));
        const double before = mInstance->normalized(id);
        if (const AAX_Result result = mInstance->effect()->SetParameterNormalizedRelative(id.c_str(), delta);
            result != AAX_SUCCESS)
            return fail("nudge answered " + std::to_string(result));
        mInstance->answerRequests();
        // Nudged from a value that is not a finite number, it stays one.
        if (mNonFinite.count(id) == 0)
            expectNear(id, std::clamp(before + delta, 0.0, 1.0), "nudged");
    }

    void bypass()
    {
        const bool on = mDraw.chance(0.5);
        note(std::string("bypass ") + (on ? "on" : "off"));
        if (mInstance->setNormalized(mBypassID, on ? 1.0 : 0.0) != AAX_SUCCESS)
            return fail("bypass refused");
        mNonFinite.erase(mBypassID);
        if (mInstance->normalized(mBypassID) != (on ? 1.0 : 0.0))
            fail("bypass is " + text(mInstance->normalized(mBypassID)));
    }

    // --- Chunks ---

    void keep(Saved saved)
    {
        if (mPool.size() < kPoolSize)
            mPool.push_back(std::move(saved));
        else
            mPool[mDraw.below(mPool.size())] = std::move(saved);
    }

    std::optional<Saved> saveFrom(PluginInstance& instance, const std::string& origin)
    {
        const auto ids = instance.chunkIDs();
        if (ids.empty())
        {
            fail("no chunks");
            return std::nullopt;
        }
        const AAX_CTypeID id = mDraw.pick(ids);
        Saved saved{id, instance.effect().saveChunk(id), {}, origin + " " + chunkName(id)};
        if (saved.chunk.result != AAX_SUCCESS)
        {
            fail("saving " + chunkName(id) + " answered " + std::to_string(saved.chunk.result));
            return std::nullopt;
        }
        for (const auto& pid : mProcessorIDs)
            saved.values[pid] = instance.normalized(pid);
        return saved;
    }

    void save()
    {
        auto saved = saveFrom(*mInstance, "step " + std::to_string(mSteps.size()));
        if (!saved)
            return;
        note("save " + saved->origin);
        expectActive(*saved, "just saved");
        keep(std::move(*saved));
    }

    // The controls chunk compares equal with the values it holds, unless one
    // of them is not a finite number.
    void expectActive(const Saved& saved, const std::string& what)
    {
        if (saved.id != kControlsChunk || saved.holdsNonFinite())
            return;
        AAX_CBoolean equal = 0;
        const AAX_Result result = mInstance->effect()->CompareActiveChunk(saved.chunk.record(), &equal);
        if (result != AAX_SUCCESS || equal != 1)
            fail(what + ", the controls chunk compares " +
                 (result != AAX_SUCCESS ? "with an error" : "unequal"));
    }

    // Another instance, at its own rate and channels, with values of its own.
    void saveFromAnotherInstance()
    {
        const int32_t channels = mDraw.chance(0.5) ? 1 : 2;
        const double rate = mDraw.pick(kSampleRates);
        PluginInstance other(mSession, channels, static_cast<AAX_CSampleRate>(rate));
        if (other.initialize() != AAX_SUCCESS)
            return fail("the other instance did not initialise");
        std::string line = "other instance " + std::to_string(channels) + " ch " + text(rate);
        const size_t changes = 1 + mDraw.below(4);
        for (size_t i = 0; i < changes; ++i)
        {
            const std::string& id = mDraw.pick(mProcessorIDs);
            const double value = mDraw.unit();
            other.setNormalized(id, value);
            line += ", " + id + " " + text(value);
        }
        auto saved = saveFrom(other, "other at step " + std::to_string(mSteps.size()));
        if (!saved)
            return;
        note(line + ", save " + saved->origin);
        keep(std::move(*saved));
    }

    void restore()
    {
        if (mPool.empty())
            return save();
        const Saved& saved = mPool[mDraw.below(mPool.size())];
        note("restore " + saved.origin);
        if (const AAX_Result result = mInstance->restoreChunk(saved.chunk); result != AAX_SUCCESS)
            return fail("restoring answered " + std::to_string(result));
        // A saved value that is not a finite number is skipped: the
        // parameter keeps what it has.
        for (const auto& [id, value] : saved.values)
            if (std::isfinite(value))
            {
                mNonFinite.erase(id);
                expectNear(id, value, "restored");
            }
        expectActive(saved, "restored");
    }

    // --- Audio ---

    void changeBlockSize()
    {
        mBlockSize = mDraw.pick(kBlockSizes);
        note("block size " + std::to_string(mBlockSize));
    }

    void fill(Signal signal, std::vector<std::vector<float>>& input)
    {
        const float sign = mDraw.chance(0.5) ? 1.0f : -1.0f;
        const float level = mDraw.chance(0.5) ? 1.0f : static_cast<float>(mDraw.unit());
        const size_t at = mDraw.below(input[0].size());
        for (auto& channel : input)
            for (size_t i = 0; i < channel.size(); ++i)
                switch (signal)
                {
                case Signal::Silence:
                    channel[i] = 0.0f;
                    break;
                case Signal::Noise:
                    channel[i] = static_cast<float>(mDraw.unit() * 2.0 - 1.0);
                    break;
                case Signal::Dc:
                    channel[i] = sign * level;
                    break;
                case Signal::Denormal:
                {
                    const float denormal =
                        std::numeric_limits<float>::denorm_min() * static_cast<float>(1 + mDraw.below(1000));
                    channel[i] = mDraw.chance(0.5) ? denormal : -denormal;
                    break;
                }
                case Signal::Impulse:
                    channel[i] = i == at ? sign : 0.0f;
                    break;
                case Signal::NonFinite:
                case Signal::Huge:
                    channel[i] = static_cast<float>(mDraw.unit() * 2.0 - 1.0);
                    break;
                }
        if (signal == Signal::NonFinite || signal == Signal::Huge)
            spoil(signal == Signal::Huge, at, input);
    }

    // Puts bad samples into one channel, or all, from `at` on.
    void spoil(bool huge, size_t at, std::vector<std::vector<float>>& input)
    {
        static const std::array<float, 3> nonFinite{std::numeric_limits<float>::quiet_NaN(),
                                                    std::numeric_limits<float>::infinity(),
                                                    -std::numeric_limits<float>::infinity()};
        static const std::array<float, 5> hugeLevels{3e38f, 1.5e38f, 1e36f, 1e31f, 1e25f};
        const size_t count = huge ? 1 + mDraw.below(16) : 1 + mDraw.below(3);
        const float level = mDraw.pick(hugeLevels);
        const size_t channel = mDraw.below(input.size() + 1); // input.size(): every channel
        for (size_t c = 0; c < input.size(); ++c)
            if (channel == input.size() || channel == c)
                for (size_t i = at; i < std::min(at + count, input[c].size()); ++i)
                {
                    const bool positive = mDraw.chance(0.5);
                    input[c][i] = huge ? (positive ? level : -level) : mDraw.pick(nonFinite);
                }
    }

    void process()
    {
        static const std::array<const char*, 7> names{"silence", "noise",      "dc",  "denormal",
                                                      "impulse", "non-finite", "huge"};
        const auto signal = static_cast<Signal>(mDraw.below(names.size()));
        const size_t blocks = 1 + mDraw.below(4);
        // Hosts may hand the same buffers for input and output.
        const bool inPlace = mDraw.chance(0.2);
        note(std::string("process ") + names[static_cast<size_t>(signal)] + " " + std::to_string(blocks) +
             " x " + std::to_string(mBlockSize) + (inPlace ? " in place" : ""));
        const auto channels = static_cast<size_t>(mInstance->channels());
        std::vector<std::vector<float>> input(channels, std::vector<float>(static_cast<size_t>(mBlockSize)));
        std::vector<std::vector<float>> output = input;
        const bool bad = signal == Signal::NonFinite || signal == Signal::Huge;
        for (size_t b = 0; b < blocks && mFailure.empty(); ++b)
        {
            // Only the first block is spoiled: the ones after it have to be
            // sound again.
            const bool spoiled = bad && b == 0;
            fill(bad && !spoiled ? Signal::Noise : signal, input);
            if (inPlace)
                output = input;
            else
                for (auto& channel : output)
                    std::fill(channel.begin(), channel.end(), 12345.0f); // what a host's buffer may hold
            const float* in[PluginInstance::kMaxChannels] = {};
            float* out[PluginInstance::kMaxChannels] = {};
            for (size_t c = 0; c < channels; ++c)
            {
                in[c] = inPlace ? output[c].data() : input[c].data();
                out[c] = output[c].data();
                for (const float x : input[c])
                    if (std::isfinite(x))
                        mPeakInput[c] = std::max(mPeakInput[c], static_cast<double>(std::abs(x)));
            }
            // A NaN bypass is on (see ABypassSetToNaNIsOn).
            const double bypassValue = mInstance->normalized(mBypassID);
            const bool bypassed = std::isnan(bypassValue) || bypassValue > 0.5;
            const bool dry = !bypassed && mInstance->normalized("mix") == 0.0;
            const bool neutral =
                dry && std::all_of(mProcessorIDs.begin(), mProcessorIDs.end(),
                                   [&](const std::string& id)
                                   { return id == "mix" || mInstance->normalized(id) == 0.0; });
            mInstance->process(in, out, mBlockSize);
            checkOutput(input, output, bypassed, spoiled);
            if (spoiled && !bypassed)
                forgetClearedInput(input, output);
            if (dry && !spoiled)
                checkDry(input, output, neutral);
            // Not bypassed, a cut changes noise at least through its make-up
            // gain.
            if (!bypassed && signal == Signal::Noise && mBlockSize >= 16 && output == input &&
                std::any_of(mProcessorIDs.begin(), mProcessorIDs.end(),
                            [&](const std::string& id)
                            { return id != "mix" && mInstance->normalized(id) >= 0.1; }))
                fail("the output is the input, as if bypassed");
        }
    }

    // A spoiled block may come out damaged, unless it is bypassed; the
    // blocks after it may not.
    void checkOutput(const std::vector<std::vector<float>>& input,
                     const std::vector<std::vector<float>>& output, bool bypassed, bool spoiled)
    {
        const double peak = peakInput();
        const double bound = kOutputBound * peak;
        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
            {
                const float y = output[c][i];
                const float x = input[c][i];
                const std::string where = " at channel " + std::to_string(c) + " sample " + std::to_string(i);
                if (bypassed && y != x && !(std::isnan(y) && std::isnan(x)))
                    return fail("bypassed output " + text(y) + " differs from the input " + text(x) + where);
                if (spoiled)
                    continue;
                if (!std::isfinite(y))
                    return fail("output not finite" + where);
                if (std::abs(y) > bound)
                    return fail("output " + text(y) + " beyond the bound " + text(bound) + where);
                if (peak > 0.0)
                    mWorstRatio = std::max(mWorstRatio, std::abs(y) / peak);
            }
    }

    // The peak input the outputs are bounded by: the highest of the
    // channels'.
    double peakInput() const { return *std::max_element(mPeakInput.begin(), mPeakInput.end()); }

    // After a spoiled block, forgets the input of each channel whose cuts
    // the plug-in certainly cleared at its end: what comes out of it from
    // then on comes from the blocks after it. The samples the plug-in checks
    // hold the first cut's input x and the last cut's output w, and the
    // output is g * ((1 - m) * x + m * w); so a channel's cuts were cleared
    // when it held an input sample that is not finite, or an output sample
    // that is not a number where the input was finite (either carries
    // through the cuts to the block's end), or when one of its last two
    // samples is beyond the limit, in or out (out: beyond what the mix and
    // the make-up gain make of the limit, rounding aside). A channel whose
    // huge samples came earlier in the block may keep a state that rings for
    // long after: they stay in its peak.
    void forgetClearedInput(const std::vector<std::vector<float>>& input,
                            const std::vector<std::vector<float>>& output)
    {
        const auto beyond = [](float sample, double limit) { return !(std::abs(sample) <= limit); };
        constexpr double kOutputLimit = 2.0 * kMakeUpGainMax * kCutStateLimit;
        for (size_t c = 0; c < input.size(); ++c)
        {
            const auto& x = input[c];
            const auto& y = output[c];
            bool cleared = false;
            for (size_t i = 0; i < x.size() && !cleared; ++i)
                cleared = !std::isfinite(x[i]) || std::isnan(y[i]) ||
                          (i + 2 >= x.size() && (beyond(x[i], kCutStateLimit) || beyond(y[i], kOutputLimit)));
            if (cleared)
                mPeakInput[c] = 0.0;
        }
    }

    // With no mix the output is the input times the make-up gain, sample by
    // sample, and the input itself when no band cuts (a subnormal input may
    // come out as zero: the processor flushes them).
    void checkDry(const std::vector<std::vector<float>>& input, const std::vector<std::vector<float>>& output,
                  bool neutral)
    {
        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
            {
                const float x = input[c][i], y = output[c][i];
                const bool subnormal = x != 0.0f && std::abs(x) < std::numeric_limits<float>::min();
                const std::string where = " at channel " + std::to_string(c) + " sample " + std::to_string(i);
                if (neutral && y != x && !(subnormal && y == 0.0f))
                    return fail("with no mix and no cut the output " + text(y) + " differs from the input " +
                                text(x) + where);
                if (std::abs(y) > kMakeUpGainMax * std::abs(x))
                    return fail("with no mix the output " + text(y) +
                                " is beyond the make-up gain of the input " + text(x) + where);
            }
    }

    // --- Main thread ---

    // The host's idle timer: the object's TimerWakeup (and the window's).
    void timer()
    {
        note("timer");
        if (mView)
            mView->service();
        else
            mInstance->effect()->TimerWakeup();
        mInstance->answerRequests();
    }

    void window()
    {
        // Drawn first, so that a session without a display draws what one
        // with a display does, window steps aside.
        const bool destroy = mDraw.chance(0.5);
        if (!mWindows)
            return timer();
        if (mView && mView->isOpen())
        {
            note(std::string("window close") + (destroy ? " and release the GUI" : ""));
            if (mView->close() != AAX_SUCCESS)
                fail("closing the window failed");
            if (destroy)
                mView.reset();
            return;
        }
        note("window open");
        if (!mView)
            mView = std::make_unique<InstanceView>(mHost, mSession, mInstance->effect());
        if (mView->open() != AAX_SUCCESS)
            return fail("opening the window failed");
        mView->serviceFor(20);
        mInstance->answerRequests();
    }

    void checkParameters()
    {
        for (const auto& id : mInstance->parameterIDs())
        {
            const double value = mInstance->normalized(id);
            if (mNonFinite.count(id) != 0)
                continue;
            if (!std::isfinite(value) || value < 0.0 || value > 1.0)
                return fail(id + " is " + text(value));
        }
    }

    // Every touch the plug-in asked for in a step was released in it.
    void checkTouches()
    {
        std::map<std::string, int> touches;
        for (const auto& call : mHost.log().all())
            if (call.name == "AutomationDelegate.PostTouchRequest")
                ++touches[call.args.at(0)];
            else if (call.name == "AutomationDelegate.PostReleaseRequest")
                --touches[call.args.at(0)];
        for (const auto& [id, count] : touches)
            if (count != 0)
                return fail(id + " left with " + std::to_string(count) + " touches");
    }

    corvale::host::Host& mHost;
    HostSession& mSession;
    Draw mDraw;
    const bool mWindows;
    std::unique_ptr<PluginInstance> mInstance;
    std::unique_ptr<InstanceView> mView;
    std::string mBypassID;
    std::vector<std::string> mProcessorIDs;
    // Parameters the host last set to a value that is not a finite number.
    std::set<std::string> mNonFinite;
    std::vector<Saved> mPool;
    int32_t mBlockSize = 512;
    // Each channel's peak finite input since its cuts were last cleared.
    std::array<double, PluginInstance::kMaxChannels> mPeakInput{};
    double mWorstRatio = 0.0;
    std::vector<std::string> mSteps;
    std::string mFailure;
};
} // namespace

class RandomSession : public PluginFixture
{
protected:
    // Runs one session and reports a failure with its seed and steps.
    void runSession(uint64_t seed, uint64_t steps)
    {
        const bool windows = std::getenv("DISPLAY") != nullptr;
        if (!windows && corvale::test::displayRequired())
            FAIL() << "no X display for the window steps (CORVALE_REQUIRE_DISPLAY is set)";
        std::printf("session seed %llu, %llu steps%s\n", static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(steps), windows ? ", with the window" : "");
        RecordProperty("seed", std::to_string(seed));
        Session run(host, *session, seed, windows);
        const std::string failure = run.run(steps);
        std::printf("worst output to input peak ratio %.4f (bound %.4f)\n", run.worstRatio(), kOutputBound);
        if (failure.empty())
            return;
        // Long lists go to a file whole; the output keeps their end.
        constexpr size_t kShown = 2000;
        const auto& done = run.steps();
        std::ostringstream list;
        for (size_t i = 0; i < done.size(); ++i)
            list << "  " << i << ": " << done[i] << "\n";
        std::string shown = list.str();
        if (done.size() > kShown)
        {
            const auto file =
                std::filesystem::temp_directory_path() / ("corvale-session-" + std::to_string(seed) + ".txt");
            std::ofstream(file) << shown;
            std::ostringstream tail;
            tail << "  (every step in " << file.string() << "; the last " << kShown << " here)\n";
            for (size_t i = done.size() - kShown; i < done.size(); ++i)
                tail << "  " << i << ": " << done[i] << "\n";
            shown = tail.str();
        }
        ADD_FAILURE() << failure << "\nafter " << done.size() << " steps of the session with seed " << seed
                      << "; replay with CORVALE_SESSION_SEED=" << seed << " CORVALE_SESSION_STEPS=" << steps
                      << "\n"
                      << shown;
    }
};

// A new seed on every run unless one is given.
TEST_F(RandomSession, EveryStepKeepsOutputsAndParametersSound)
{
    const uint64_t seed = envNumber("CORVALE_SESSION_SEED", std::random_device{}());
    const uint64_t steps = envNumber("CORVALE_SESSION_STEPS", 5000);
    runSession(seed, steps);
}

// What random sessions found, as plain sequences.
using SessionCases = PluginFixture;

namespace
{
// One mono block of noise (seed 11) through the instance.
std::vector<float> processedNoise(PluginInstance& instance)
{
    const auto input = corvale::test::noise(1, 256, 11);
    return corvale::test::renderHosted(instance, input, corvale::test::blocksOf({256}))[0];
}
} // namespace

// The adapter takes a value that is not a finite number as the host gives
// it, set, answered or nudged, and answers success. A NaN stays NaN: the
// processor's parameter holds it and the host reads it back; the processor
// reads it as 0, so the audio stays finite. An infinity ends at the nearer
// end of the range. The other parameters keep their values either way.
// The controls chunk saves a NaN as it is: it never compares equal, and
// restored, that entry is skipped (the parameter keeps its value) while the
// others are restored. A later finite value recovers the parameter.
TEST_F(SessionCases, ValuesThatAreNotFiniteNumbersKeepTheAudioFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto input = corvale::test::noise(1, 256, 11);
    for (const double value : {nan, -nan, inf, -inf})
        for (const char* how : {"set", "answered", "nudged"})
        {
            SCOPED_TRACE(std::string(how) + " " + text(value));
            const auto instance = newInstance(1, 48000.0);
            ASSERT_NE(instance, nullptr);
            ASSERT_EQ(instance->setNormalized("mix", 0.3), AAX_SUCCESS);
            ASSERT_EQ(instance->setNormalized("highClean", 0.6), AAX_SUCCESS);
            const auto& effect = instance->effect();
            AAX_Result result = AAX_SUCCESS;
            if (how == std::string("set"))
                result = instance->setNormalized("lowClean", value);
            else if (how == std::string("answered"))
                result =
                    effect->UpdateParameterNormalizedValue("lowClean", value, AAX_eUpdateSource_Parameter);
            else
                result = effect->SetParameterNormalizedRelative("lowClean", value);
            instance->answerRequests();
            EXPECT_EQ(result, AAX_SUCCESS);
            const double held = instance->normalized("lowClean");
            if (std::isnan(value))
                EXPECT_TRUE(std::isnan(held)) << held;
            else
                EXPECT_EQ(held, value > 0 ? 1.0 : 0.0);
            EXPECT_NEAR(instance->normalized("mix"), 0.3, 1e-6);
            EXPECT_NEAR(instance->normalized("highClean"), 0.6, 1e-6);
            EXPECT_EQ(instance->normalized("midClean"), 0.0);

            const auto output = processedNoise(*instance);
            EXPECT_TRUE(std::all_of(output.begin(), output.end(),
                                    [&](float y)
                                    { return std::isfinite(y) && std::abs(y) <= kOutputBound; }));

            const SavedChunk saved = instance->effect().saveChunk(kControlsChunk);
            ASSERT_EQ(saved.result, AAX_SUCCESS);
            AAX_CBoolean equal = 1;
            ASSERT_EQ(effect->CompareActiveChunk(saved.record(), &equal), AAX_SUCCESS);
            EXPECT_EQ(equal, std::isnan(value) ? 0 : 1);
            const auto other = newInstance(1, 44100.0);
            ASSERT_NE(other, nullptr);
            ASSERT_EQ(other->setNormalized("lowClean", 0.2), AAX_SUCCESS);
            ASSERT_EQ(other->restoreChunk(saved), AAX_SUCCESS);
            EXPECT_NEAR(other->normalized("mix"), 0.3, 1e-6);
            EXPECT_NEAR(other->normalized("highClean"), 0.6, 1e-6);
            EXPECT_NEAR(other->normalized("lowClean"), std::isnan(value) ? 0.2 : held, 1e-6);
            const auto restored = processedNoise(*other);
            EXPECT_TRUE(
                std::all_of(restored.begin(), restored.end(), [](float y) { return std::isfinite(y); }));

            ASSERT_EQ(instance->setNormalized("lowClean", 0.4), AAX_SUCCESS);
            EXPECT_NEAR(instance->normalized("lowClean"), 0.4, 1e-6);
            EXPECT_NE(processedNoise(*instance), input[0]);
        }
}

// The bypass set to NaN reads back NaN and is on: the adapter's host-side
// bypass parameter is a float one, whose packet puts the float's bits in the
// audio's integer bypass field, and the adapter takes any bits but zero as
// on. An infinity sets the nearer end.
TEST_F(SessionCases, ABypassSetToNaNIsOn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto input = corvale::test::noise(1, 256, 11)[0];
    for (const double start : {0.0, 1.0})
        for (const double value : {nan, -nan, inf, -inf})
        {
            SCOPED_TRACE(text(start) + " then " + text(value));
            const auto instance = newInstance(1, 44100.0);
            ASSERT_NE(instance, nullptr);
            ASSERT_EQ(instance->setFromText("lowClean", "100"), AAX_SUCCESS);
            const std::string bypass = instance->bypassParameter();
            ASSERT_EQ(instance->setNormalized(bypass, start), AAX_SUCCESS);
            ASSERT_EQ(instance->setNormalized(bypass, value), AAX_SUCCESS);
            const double held = instance->normalized(bypass);
            if (std::isnan(value))
                EXPECT_TRUE(std::isnan(held)) << held;
            else
                EXPECT_EQ(held, value > 0 ? 1.0 : 0.0);
            EXPECT_EQ(processedNoise(*instance) == input, std::isnan(value) || value > 0);
            ASSERT_EQ(instance->setNormalized(bypass, 0.0), AAX_SUCCESS);
            EXPECT_NE(processedNoise(*instance), input);
        }
}

// The host answers a request with the value asked for, so the controls
// chunk restores every value exactly, into the same instance or a new one
// (47.13 is 0.47129998 as a normalised float, which six decimals would turn
// into 0.47130001).
TEST_F(SessionCases, TheControlsChunkRestoresValuesExactly)
{
    const auto instance = newInstance(2, 48000.0);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->setFromText("midClean", "47.13"), AAX_SUCCESS);
    const double value = instance->normalized("midClean");
    const SavedChunk saved = instance->effect().saveChunk(kControlsChunk);
    ASSERT_EQ(saved.result, AAX_SUCCESS);
    ASSERT_EQ(instance->setNormalized("midClean", 0.1), AAX_SUCCESS);
    const auto other = newInstance(1, 44100.0);
    ASSERT_NE(other, nullptr);
    for (PluginInstance* into : {instance.get(), other.get()})
    {
        ASSERT_EQ(into->restoreChunk(saved), AAX_SUCCESS);
        EXPECT_EQ(into->normalized("midClean"), value);
        AAX_CBoolean equal = 0;
        ASSERT_EQ(into->effect()->CompareActiveChunk(saved.record(), &equal), AAX_SUCCESS);
        EXPECT_EQ(equal, 1);
    }
}

// Each instance is answered its own requests: one made later, or running
// beside another, does not take the other's values.
TEST_F(SessionCases, EachInstanceIsAnsweredItsOwnRequests)
{
    const auto first = newInstance(2, 48000.0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->setNormalized("mix", 0.2), AAX_SUCCESS);
    const auto second = newInstance(2, 48000.0);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->setNormalized("lowClean", 0.5), AAX_SUCCESS);
    EXPECT_EQ(second->normalized("mix"), 1.0);
    ASSERT_EQ(first->setNormalized("midClean", 0.4), AAX_SUCCESS);
    EXPECT_EQ(first->normalized("lowClean"), 0.0);
    EXPECT_NEAR(first->normalized("mix"), 0.2, 1e-6);
}
