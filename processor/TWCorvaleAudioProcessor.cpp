#include "processor/TWCorvaleAudioProcessor.h"

#include "editor/TWCorvaleAudioProcessorEditor.h"

#include "processor/Parameters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace
{
const juce::Identifier parameterTreeType{"PARAMETERS"};
const juce::Identifier parameterChildType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};

const std::array<const juce::String*, 4> parameterIDs{&lowCleanParamID, &midCleanParamID, &highCleanParamID,
                                                      &mixParamID};

float finiteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}

std::unique_ptr<juce::AudioParameterFloat> makeParameter(const juce::String& id, const juce::String& name,
                                                         float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{id, 1}, name, juce::NormalisableRange<float>{0.0f, 100.0f, 0.01f, 1.0f, false},
        defaultValue, juce::String{}, juce::AudioProcessorParameter::genericParameter, cleanValueToText,
        cleanTextToValue);
}

std::uint32_t readLittleEndian32(const std::uint8_t* bytes) noexcept
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// True when the text holds markup that the framework's XML parser
// mishandles and that no state this processor writes holds:
// - a processing instruction ("<?") other than a declaration at the start:
//   inside an element, one followed by text makes the parser loop forever;
// - a document type declaration, whose entities the parser expands into
//   markup of their own (and whose external ones it would look up);
// - a hexadecimal character reference: one cut by the end of the text makes
//   the parser step past the end. (The framework writes decimal ones.)
bool holdsMarkupTheParserMishandles(const std::uint8_t* text, int length) noexcept
{
    const auto* end = text + length;
    const auto* start = std::find_if(text, end, [](std::uint8_t c) { return !std::isspace(c); });
    const auto contains = [&](const auto* from, const char* markup)
    { return std::search(from, end, markup, markup + std::strlen(markup)) != end; };
    if (contains(text, "<!DOCTYPE") || contains(text, "&#x") || contains(text, "&#X"))
        return true;
    const bool declarationFirst = end - start >= 2 && start[0] == '<' && start[1] == '?';
    return contains(declarationFirst ? start + 2 : text, "<?");
}

// Whether the text, up to its first zero byte, is UTF-8 as the standard
// defines it: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing beyond U+10FFFF. The framework's character stepping
// trusts a lead byte's count of the bytes that follow, and so reads past the
// end of a cut sequence; names with overlong forms lose a character on every
// save and restore.
bool isWellFormedUtf8(const std::uint8_t* text, int length) noexcept
{
    for (int i = 0; i < length && text[i] != 0;)
    {
        const std::uint8_t lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // Continuation bytes, and the narrower range of the first one.
        int extra = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;

        if (length - i - 1 < extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const std::uint8_t next = text[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// The framework's reader parses min(size - 8, stored length) bytes from
// offset 8 after checking the magic number; its XML parser recurses once per
// element. Refuses missing data, texts that are larger, or hold more tags,
// than any state this processor writes could, so that crafted input cannot
// exhaust the restoring thread's stack or memory, texts with markup the
// parser mishandles, and texts that are not well-formed UTF-8.
bool stateTextIsWithinBounds(const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr)
        return false;
    if (sizeInBytes <= 8)
        return true; // the framework's reader refuses these by itself

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto storedLength = static_cast<std::int32_t>(readLittleEndian32(bytes + 4));
    if (storedLength <= 0)
        return true;

    const int textLength = std::min(sizeInBytes - 8, static_cast<int>(storedLength));
    if (textLength > TWCorvaleAudioProcessor::maxStateTextBytes)
        return false;

    const auto* text = bytes + 8;
    return std::count(text, text + textLength, static_cast<std::uint8_t>('<')) <=
               TWCorvaleAudioProcessor::maxStateTags &&
           !holdsMarkupTheParserMishandles(text, textLength) && isWellFormedUtf8(text, textLength);
}

// What a decimal number that from_chars read but found beyond a double's
// range stands for: an infinity of its sign when its first non-zero digit
// stands at 10^0 or above ("1e999", "1000...0e-1"), 0 when below ("1e-999",
// "0.000...1"). The place is counted from the digits and the exponent, whose
// own digits saturate far beyond any double's range.
double beyondRange(std::string_view number) noexcept
{
    constexpr std::int64_t saturated = std::int64_t{1} << 40;
    const bool negative = !number.empty() && number.front() == '-';
    std::size_t at = negative ? 1 : 0;
    // The place of the first non-zero digit, as the number of digits before
    // the point minus one minus the digits before that one.
    std::int64_t wholeDigits = 0, digitsBefore = 0;
    bool inFraction = false, found = false;
    for (; at < number.size(); ++at)
    {
        const char c = number[at];
        if (c == '.')
            inFraction = true;
        else if (c >= '0' && c <= '9')
        {
            wholeDigits += inFraction ? 0 : 1;
            found = found || c != '0';
            digitsBefore += found ? 0 : 1;
        }
        else
            break;
    }
    if (!found)
        return negative ? -0.0 : 0.0;
    std::int64_t exponent = 0;
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E'))
    {
        ++at;
        const bool negativeExponent = at < number.size() && number[at] == '-';
        if (at < number.size() && (number[at] == '-' || number[at] == '+'))
            ++at;
        for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at)
            exponent = std::min(saturated, exponent * 10 + (number[at] - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    const double magnitude =
        wholeDigits - 1 - digitsBefore + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// The number a value text holds: white space, then a decimal number as the
// C locale writes it ("nan" and "inf" included); a text without one reads as
// 0, a number beyond a double's range as an infinity, and one too close to 0
// as 0. The framework's own reader overflows a signed integer on a long
// exponent.
double readValueText(const juce::String& text)
{
    const char* begin = text.toRawUTF8();
    const char* const end = begin + std::strlen(begin);
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-')
        ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range)
        value = beyondRange(std::string_view(begin, static_cast<std::size_t>(stop - begin)));
    else if (error != std::errc())
        value = 0.0;
    return value;
}

// True when an attribute named "base64:..." declares a block of bytes that
// its text cannot hold. The framework's tree reads such an attribute as binary
// data: it takes the number before the first '.' as the block's size and
// allocates that many bytes before decoding, so a negative or a huge number
// would fail the allocation or take memory no state needs (and a long run of
// digits overflows its integer reader). The framework writes the size as
// plain digits followed by at least as many characters as bytes; anything
// else is refused.
bool declaresBase64BeyondItsText(const juce::String& name, const juce::String& value)
{
    if (!name.startsWith("base64:"))
        return false;
    const int dot = value.indexOfChar('.');
    if (dot < 0)
        return false; // the framework keeps the text as it is
    const juce::String size = value.substring(0, dot);
    constexpr int maxSizeDigits = 6;
    return size.isEmpty() || size.length() > maxSizeDigits || !size.containsOnly("0123456789") ||
           size.getIntValue() > value.length() - dot - 1;
}

// True when an element, or one inside it, holds an attribute the framework
// would mishandle: a name given twice, which XML does not allow (the
// framework's parser keeps both, its tree then reads the first and writes
// the last, and the next save would lose the parameter the first one named),
// or binary data declared beyond its text. Recursion is bounded by the tags
// a state text may hold.
bool holdsAttributesTheFrameworkMishandles(const juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    for (int i = 0; i < count; ++i)
    {
        const juce::String& name = element.getAttributeName(i);
        if (declaresBase64BeyondItsText(name, element.getAttributeValue(i)))
            return true;
        for (int j = 0; j < i; ++j)
            if (name == element.getAttributeName(j))
                return true;
    }
    for (const auto* child : element.getChildIterator())
        if (holdsAttributesTheFrameworkMishandles(*child))
            return true;
    return false;
}

} // namespace

//==============================================================================
TWCorvaleAudioProcessor::TWCorvaleAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, parameterTreeType, createParameterLayout()),
      publishedDesigns(CutDesign{BandCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                 BandCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                 BandCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f}})
{
    // One second-order pass-through coefficient object per band, shared by
    // both channels and kept for the processor's lifetime: the audio thread
    // only ever rewrites its values, so the filters never change order and
    // never lose their object.
    for (int band = 0; band < numBands; ++band)
    {
        bandCoefficients[band] = new juce::dsp::IIR::Coefficients<float>(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        for (int channel = 0; channel < maxChannels; ++channel)
        {
            auto& filter = cutFilters[band * maxChannels + channel];
            filter.coefficients = bandCoefficients[band];
            filter.reset();
        }
    }

    for (std::size_t i = 0; i < parameterIDs.size(); ++i)
    {
        parameterValues[i] = apvts.getRawParameterValue(*parameterIDs[i]);
        apvts.addParameterListener(*parameterIDs[i], this);
    }
}

TWCorvaleAudioProcessor::~TWCorvaleAudioProcessor()
{
    for (const auto* id : parameterIDs)
        apvts.removeParameterListener(*id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout TWCorvaleAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeParameter(lowCleanParamID, lowCleanParamName, 0.0f),
               makeParameter(midCleanParamID, midCleanParamName, 0.0f),
               makeParameter(highCleanParamID, highCleanParamName, 0.0f),
               makeParameter(mixParamID, mixParamName, 100.0f));
    return layout;
}

//==============================================================================
const juce::String TWCorvaleAudioProcessor::getName() const
{
    return "Corvale";
}

double TWCorvaleAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool TWCorvaleAudioProcessor::acceptsMidi() const
{
    return false;
}

bool TWCorvaleAudioProcessor::producesMidi() const
{
    return false;
}

bool TWCorvaleAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* TWCorvaleAudioProcessor::createEditor()
{
    return new TWCorvaleAudioProcessorEditor(*this, apvts);
}

bool TWCorvaleAudioProcessor::hasEditor() const
{
    return true;
}

int TWCorvaleAudioProcessor::getNumPrograms()
{
    return 1;
}

int TWCorvaleAudioProcessor::getCurrentProgram()
{
    return 0;
}

void TWCorvaleAudioProcessor::setCurrentProgram(int) {}

const juce::String TWCorvaleAudioProcessor::getProgramName(int)
{
    return {};
}

void TWCorvaleAudioProcessor::changeProgramName(int, const juce::String&) {}

bool TWCorvaleAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void TWCorvaleAudioProcessor::parameterChanged(const juce::String&, float)
{
    updateParameters();
}

void TWCorvaleAudioProcessor::updateParameters()
{
    // Reading the values under the designers' mutex makes the last designer
    // to run see every value stored before it: the published design and the
    // cached amounts always end at the newest values.
    const std::lock_guard<std::mutex> lock(designerMutex);
    const std::array<std::atomic<float>*, 4> amounts{&lowCleanAmount, &midCleanAmount, &highCleanAmount,
                                                     &mixAmount};
    for (std::size_t i = 0; i < amounts.size(); ++i)
        amounts[i]->store(finiteOrZero(parameterValues[i]->load(std::memory_order_relaxed)),
                          std::memory_order_relaxed);
    updateFilters();
}

void TWCorvaleAudioProcessor::updateFilters()
{
    const float sampleRate = currentSampleRate.load(std::memory_order_relaxed);
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;

    const std::array<float, numBands> amounts{lowCleanAmount.load(std::memory_order_relaxed),
                                              midCleanAmount.load(std::memory_order_relaxed),
                                              highCleanAmount.load(std::memory_order_relaxed)};
    auto& design = publishedDesigns.back();
    for (int band = 0; band < numBands; ++band)
    {
        const float cutDecibels = 0.0f - amounts[band] / 100.0f * fullCutDecibels;
        const float gain = juce::Decibels::decibelsToGain(cutDecibels);
        const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(
            static_cast<double>(sampleRate), bandCentres[band], cutQ, gain);

        // Normalised exactly as the framework's coefficient objects do it.
        const float a0Inverse = raw[3] != 0.0f ? 1.0f / raw[3] : 0.0f;
        design[band] = {raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse,
                        raw[5] * a0Inverse};
    }
    publishedDesigns.publish();
}

void TWCorvaleAudioProcessor::takeNewestCoefficients() noexcept
{
    if (!publishedDesigns.takeNewest())
        return;
    const auto& design = publishedDesigns.current();
    for (int band = 0; band < numBands; ++band)
        std::copy(design[band].begin(), design[band].end(), bandCoefficients[band]->getRawCoefficients());
}

//==============================================================================
// Also runs on the audio thread, under the callback lock, when a block is
// longer than any before; the designers' mutex is then held by another
// thread for at most one design.
void TWCorvaleAudioProcessor::prepareToPlay(double sampleRate, int)
{
    currentSampleRate.store(static_cast<float>(sampleRate), std::memory_order_relaxed);
    updateParameters();
    for (auto& filter : cutFilters)
        filter.reset();
}

void TWCorvaleAudioProcessor::releaseResources() {}

void TWCorvaleAudioProcessor::MakeUpGain::recompute(float low, float mid, float high) noexcept
{
    amounts = {low, mid, high};
    const float decibels = low / 100.0f * makeUpDecibelsPerBand + mid / 100.0f * makeUpDecibelsPerBand +
                           high / 100.0f * makeUpDecibelsPerBand;
    gain = juce::Decibels::decibelsToGain(decibels);
}

template <int NumChannels>
void TWCorvaleAudioProcessor::processChannels(float* const* channels, int numSamples, float mix) noexcept
{
    // The cuts run over short stretches of each channel: the framework's
    // block filter keeps its state in registers, and the six filter runs of
    // a stretch are short enough to overlap in the CPU's pipeline. With
    // snap-to-zero off (processor/CMakeLists.txt) it yields exactly the
    // samples of one processSample call per sample. The mix is the block's
    // own, read once by processBlock: a change to it takes effect at the next
    // block. The make-up gain follows the three clean amounts sample by
    // sample, as they stand at each sample.
    //
    // A channel whose cuts' state has left the range audio gives (not a
    // number, an infinity, or so large that it could overflow later) would
    // carry it into every later block: its cuts are reset at the end of the
    // block. A cut's state after the block's last sample is made of the last
    // two samples' input and output, so those are what is checked, and the
    // block's last stretch holds both. (Before a block of one sample, the
    // sample before it was checked with the block before.)
    constexpr int stretch = 16;
    std::array<std::array<float, stretch>, NumChannels> wet;
    std::array<float*, NumChannels> wetPointers;
    for (int c = 0; c < NumChannels; ++c)
        wetPointers[c] = wet[c].data();
    // The sum of each channel's magnitudes at the last two samples, into and
    // out of every cut; not a number when one of them is not.
    std::array<float, NumChannels> tailMagnitude{};

    MakeUpGain makeUp = makeUpGain; // kept in registers for the block
    const auto runStretch = [&](int start, int length, auto lastStretch) noexcept
    {
        constexpr bool checked = decltype(lastStretch)::value;
        // The block's last two samples, or its one sample twice.
        const int beforeLast = std::max(length - 2, 0);
        const auto addTail = [&](int c) noexcept
        { tailMagnitude[c] += std::abs(wet[c][beforeLast]) + std::abs(wet[c][length - 1]); };

        for (int c = 0; c < NumChannels; ++c)
        {
            std::copy(channels[c] + start, channels[c] + start + length, wet[c].begin());
            if constexpr (checked)
                addTail(c);
        }

        for (int band = 0; band < numBands; ++band)
            for (int c = 0; c < NumChannels; ++c)
            {
                juce::dsp::AudioBlock<float> block(&wetPointers[c], 1, static_cast<std::size_t>(length));
                cutFilters[band * maxChannels + c].process(juce::dsp::ProcessContextReplacing<float>(block));
                if constexpr (checked)
                    addTail(c);
            }

        for (int n = 0; n < length; ++n)
        {
            const float gain = makeUp.forAmounts(lowCleanAmount.load(std::memory_order_relaxed),
                                                 midCleanAmount.load(std::memory_order_relaxed),
                                                 highCleanAmount.load(std::memory_order_relaxed));
            for (int c = 0; c < NumChannels; ++c)
            {
                float& sample = channels[c][start + n];
                const float x = sample;
                const float y = x + (wet[c][n] - x) * mix;
                sample = y * gain;
            }
        }
    };

    // Full stretches, then the rest, which holds two samples or more when
    // the block does.
    int start = 0;
    for (; numSamples - start > stretch + 1; start += stretch)
        runStretch(start, stretch, std::false_type{});
    if (numSamples - start == stretch + 1)
    {
        runStretch(start, stretch - 1, std::false_type{});
        start += stretch - 1;
    }
    if (start < numSamples)
        runStretch(start, numSamples - start, std::true_type{});
    makeUpGain = makeUp;

    // The filters' order never changes, so a reset allocates nothing: it
    // only clears the state.
    for (int c = 0; c < NumChannels; ++c)
        if (!(tailMagnitude[c] <= cutStateLimit))
            for (int band = 0; band < numBands; ++band)
                cutFilters[band * maxChannels + c].reset();
}

void TWCorvaleAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numInputs = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear(channel, 0, numSamples);

    takeNewestCoefficients();

    const float mix = mixAmount.load(std::memory_order_relaxed) / 100.0f;
    // Channels beyond the second have no filters and are left untouched.
    switch (std::min(numInputs, maxChannels))
    {
    case 2:
        processChannels<2>(buffer.getArrayOfWritePointers(), numSamples, mix);
        break;
    case 1:
        processChannels<1>(buffer.getArrayOfWritePointers(), numSamples, mix);
        break;
    default:
        break;
    }
}

//==============================================================================
void TWCorvaleAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary(*xml, destData);
}

void TWCorvaleAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (!stateTextIsWithinBounds(data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(parameterTreeType.toString()) ||
        holdsAttributesTheFrameworkMishandles(*xml))
        return;

    // A child that gives a parameter a value that is not a finite number is
    // dropped, and a parameter the document then leaves out keeps the value
    // it has now (the framework alone would reset it to its default).
    auto newState = juce::ValueTree::fromXml(*xml);
    for (const auto* id : parameterIDs)
    {
        const juce::var idValue{*id};
        bool present = false;
        for (int i = newState.getNumChildren(); --i >= 0;)
        {
            auto child = newState.getChild(i);
            if (child.getProperty(idProperty) != idValue)
                continue;
            if (!child.hasProperty(valueProperty))
            {
                present = true;
                continue;
            }
            // The value is read here, and the tree is given the number, so
            // that the framework never reads the text itself. The number is
            // the one the parameter will hold (in range, on its steps): a
            // parameter that already holds it reports no change, and the tree
            // would otherwise keep, and save, the unsnapped number.
            const auto& stored = child.getProperty(valueProperty);
            const double value =
                stored.isString() ? readValueText(stored.toString()) : static_cast<double>(stored);
            if (!std::isfinite(static_cast<float>(value)))
                newState.removeChild(i, nullptr);
            else
            {
                child.setProperty(valueProperty,
                                  apvts.getParameterRange(*id).snapToLegalValue(static_cast<float>(value)),
                                  nullptr);
                present = true;
            }
        }
        if (!present)
        {
            juce::ValueTree kept{parameterChildType};
            kept.setProperty(idProperty, idValue, nullptr);
            kept.setProperty(valueProperty, apvts.getRawParameterValue(*id)->load(std::memory_order_relaxed),
                             nullptr);
            newState.appendChild(kept, nullptr);
        }
    }
    // Taken only when its own save would be taken again: the parameters
    // kept and the writer's escapes can make the save larger than the text
    // read, or hold more tags.
    juce::MemoryBlock save;
    if (const auto saved = newState.createXml())
        copyXmlToBinary(*saved, save);
    if (!stateTextIsWithinBounds(save.getData(), static_cast<int>(save.getSize())))
        return;
    apvts.replaceState(newState);
}
