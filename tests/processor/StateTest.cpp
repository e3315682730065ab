/*
 * Checks how the processor saves and restores its four values as the framework's binary XML: a
 * header word, a stored length, the UTF-8 text and a closing zero byte. rawStateBytes and
 * stateBytes build such bytes with any header, text or length, while document and param build
 * documents of PARAM children. valuesOf and expectValues read the four values back. Most restore
 * tests first set a processor to before (10/20/30/40). They then check which documents change
 * which values, which bytes leave all four untouched, that unknown content survives into the next
 * save, and that listeners hear only real changes.
 */
#include "ProcessorTestSupport.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>

namespace
{
using namespace corvale::test;

// The word that the framework writes first in its binary XML; the tests compare it with saves and
// write other values to build bad headers.
constexpr std::uint32_t magic = 0x21324356;

// State bytes as the framework writes them, with the header fields open to
// tampering; the text need not be valid UTF-8.
juce::MemoryBlock rawStateBytes(const std::string& text, std::optional<std::int32_t> storedLength = {},
                                std::uint32_t magicNumber = magic)
{
    // Both ints are written little-endian by MemoryOutputStream. By default the stored length is
    // the text size plus one. For example, "abc" gives a stored length of 4 and 4 + 4 + 3 + 1 = 12
    // bytes in all.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(magicNumber));
    const auto length = static_cast<std::int32_t>(text.size());
    out.writeInt(storedLength.value_or(length + 1));
    out.write(text.data(), text.size());
    out.writeByte(0);
    // flush trims the block to the bytes written before it is returned.
    out.flush();
    return block;
}

juce::MemoryBlock stateBytes(const juce::String& xml, std::optional<std::int32_t> storedLength = {},
                             std::uint32_t magicNumber = magic)
{
    return rawStateBytes(xml.toStdString(), storedLength, magicNumber);
}

juce::String document(const juce::String& children, const juce::String& root = "PARAMETERS")
{
    // The declaration is followed by a single space and no line break, as SaveState expects a save
    // to begin.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + children + "</" + root + ">";
}

juce::String param(const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Values 1 to 4 differ from before's 10 to 40, so applying them shows up in every value.
const juce::String allFour =
    param("lowClean", "1") + param("midClean", "2") + param("highClean", "3") + param("mix", "4");

struct Values
{
    // One float per parameter, in the order valuesOf reads them.
    float low, mid, high, mix;
};

Values valuesOf(TWCorvaleAudioProcessor& p)
{
    return {parameterValue(p, lowCleanParamID), parameterValue(p, midCleanParamID),
            parameterValue(p, highCleanParamID), parameterValue(p, mixParamID)};
}

void expectValues(TWCorvaleAudioProcessor& p, const Values& expected, const std::string& where)
{
    // Compares each value to within a few float steps, naming the case on failure.
    const auto v = valuesOf(p);
    EXPECT_FLOAT_EQ(v.low, expected.low) << where;
    EXPECT_FLOAT_EQ(v.mid, expected.mid) << where;
    EXPECT_FLOAT_EQ(v.high, expected.high) << where;
    EXPECT_FLOAT_EQ(v.mix, expected.mix) << where;
}

// Starting values for the restore tests, distinct from both the defaults and allFour.
const Settings before{10, 20, 30, 40};

TEST(SaveState, WritesTheFrameworksBinaryXml)
{
    TWCorvaleAudioProcessor processor;
    juce::MemoryBlock bytes;
    // Stale bytes are put in first: the save must replace the block's contents, or the header
    // check at offset 0 fails.
    bytes.append("stale", 5);
    processor.getStateInformation(bytes);

    const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
    ASSERT_GT(bytes.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(data), magic);
    // The framework's stored length counts the text alone: the total less 8 header bytes and the
    // closing zero byte.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(data + 4), bytes.getSize() - 9);
    EXPECT_EQ(data[bytes.getSize() - 1], 0);

    // The text starts after the 8-byte header and runs to the closing zero byte.
    const juce::String text(juce::CharPointer_UTF8(reinterpret_cast<const char*>(data + 8)));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>")) << text;
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    EXPECT_EQ(xml->getNumAttributes(), 0);
    EXPECT_EQ(xml->getNumChildElements(), 4);
    const std::pair<const char*, double> expected[] = {
        {"lowClean", 0.0}, {"midClean", 0.0}, {"highClean", 0.0}, {"mix", 100.0}};
    for (const auto& [id, value] : expected)
    {
        const auto* child = xml->getChildByAttribute("id", id);
        ASSERT_NE(child, nullptr) << id;
        EXPECT_EQ(child->getTagName(), "PARAM");
        EXPECT_DOUBLE_EQ(child->getDoubleAttribute("value", -1.0), value) << id;
    }
}

TEST(SaveState, RoundTripsIntoAFreshProcessor)
{
    TWCorvaleAudioProcessor source;
    // Fractional values and a near-zero mix check that values come back exactly, not rounded to
    // whole numbers.
    apply(source, {12.34f, 56.78f, 100.0f, 0.01f});
    juce::MemoryBlock bytes;
    source.getStateInformation(bytes);

    TWCorvaleAudioProcessor restored;
    restored.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    expectValues(restored, {12.34f, 56.78f, 100.0f, 0.01f}, "round trip");

    // The restored values reach the signal path.
    restored.prepareToPlay(48000.0, 512);
    // With mix at 0.01 the output is nearly all dry, so the measured gain at 250 Hz is close to
    // the make-up gain.
    const double expected = designedGain(48000.0, {12.34f, 56.78f, 100.0f, 0.01f}, 250.0);
    EXPECT_NEAR(measureGain(restored, 48000.0, 250.0)[0], expected, expected * 2e-3);
}

struct RestoreCase
{
    const char* description;
    juce::String xml;
    // Each case starts from before, so fields a document leaves alone should still read 10, 20, 30
    // or 40.
    Values expected; // starting from `before`
};

TEST(RestoreState, AppliesDocumentsByIdentifier)
{
    // A value that cannot be read as a finite number keeps the current value, but 0 or a number
    // whose magnitude is tiny reads as 0. For example, "-5" clamps lowClean to 0 and "33.333"
    // snaps to 33.33.
    const RestoreCase cases[] = {
        {"all four", document(allFour), {1, 2, 3, 4}},
        {"children in another order",
         document(param("mix", "4") + param("highClean", "3") + param("lowClean", "1") +
                  param("midClean", "2")),
         {1, 2, 3, 4}},
        {"out-of-range values are clamped",
         document(param("lowClean", "-5") + param("mix", "150")),
         {0, 20, 30, 100}},
        {"values are snapped to the grid", document(param("midClean", "33.333")), {10, 33.33f, 30, 40}},
        {"a missing child keeps its value",
         document(param("midClean", "2") + param("highClean", "3") + param("mix", "4")),
         {10, 2, 3, 4}},
        {"a child without a value takes the default",
         document("<PARAM id=\"lowClean\"/>" + param("mix", "4")),
         {0, 20, 30, 4}},
        {"a mix child without a value takes its default", document("<PARAM id=\"mix\"/>"), {10, 20, 30, 100}},
        {"a root in other letter case is accepted", document(allFour, "parameters"), {1, 2, 3, 4}},
        {"unknown children and root attributes change nothing",
         "<PARAMETERS version=\"9\">" + param("other", "5") + "<EXTRA/>" + param("mix", "4") +
             "</PARAMETERS>",
         {10, 20, 30, 4}},
        {"binary data that its text holds is taken as the framework writes it",
         document("<EXTRA base64:blob=\"3.AAAA\"/>" + param("mix", "4")),
         {10, 20, 30, 4}},
        {"a value that is not a number reads as 0", document(param("highClean", "abc")), {10, 20, 0, 40}},
        {"exponents beyond any number: infinity keeps the value, the tiny one is 0",
         document(param("lowClean", "1e99999999999") + param("midClean", "1e-99999999999") +
                  param("mix", " 55.5xyz")),
         {10, 0, 30, 55.5f}},
        // Beyond a double's range by their digits, whatever the exponent's
        // sign: the place of the first non-zero digit decides.
        {"many zeros after the point are 0, many before it are infinite",
         document(param("lowClean", "0." + juce::String::repeatedString("0", 400) + "1") +
                  param("midClean", "1" + juce::String::repeatedString("0", 400) + "e-1") +
                  param("highClean", "-0." + juce::String::repeatedString("0", 400) + "1e+2") +
                  param("mix", "-1" + juce::String::repeatedString("0", 400) + ".5e-2")),
         {0, 20, 0, 40}},
        {"non-finite values keep the current value",
         document(param("lowClean", "nan") + param("midClean", "inf") + param("highClean", "-inf") +
                  param("mix", "1e999")),
         {10, 20, 30, 40}},
        {"a later duplicate that is not finite keeps the earlier value",
         document(param("lowClean", "5") + param("lowClean", "nan")),
         {5, 20, 30, 40}},
        {"an empty document", document(""), {10, 20, 30, 40}},
    };

    // A fresh processor set to before for each case, so no case sees another's values.
    for (const auto& c : cases)
    {
        TWCorvaleAudioProcessor processor;
        apply(processor, before);
        // stateBytes gives a well-formed header; only the document differs between cases.
        const auto bytes = stateBytes(c.xml);
        processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        expectValues(processor, c.expected, c.description);
    }
}

TEST(RestoreState, IgnoresBytesThatHoldNoState)
{
    const auto good = stateBytes(document(allFour));
    const auto goodSize = static_cast<int>(good.getSize());

    struct BadBytes
    {
        const char* description;
        juce::MemoryBlock bytes;
        std::optional<int> size; // default: the block's size
    };
    // Without the zero byte the framework's writer puts after the text.
    const auto hexReferenceAtTheEnd = rawStateBytes("<P>&#x");
    // The size passed leaves out the zero byte, so the reader sees the text end at the cut
    // reference.
    const int withoutZero = static_cast<int>(hexReferenceAtTheEnd.getSize()) - 1;

    // Each entry is either a bad size passed with good bytes or bytes whose header or text is bad;
    // every one must leave before unchanged.
    const BadBytes cases[] = {
        {"no bytes", {}, 0},
        {"eight bytes", juce::MemoryBlock(good.getData(), 8), {}},
        {"negative size", good, -5},
        {"wrong magic", stateBytes(document(allFour), {}, 0x21324357), {}},
        {"stored length 0", stateBytes(document(allFour), 0), {}},
        {"negative stored length", stateBytes(document(allFour), -20), {}},
        {"other root", stateBytes(document(allFour, "STATE")), {}},
        {"not XML", stateBytes("this is not a document"), {}},
        {"truncated document", good, goodSize - 20},
        {"stored length cuts the document", stateBytes(document(allFour), 30), {}},
        {"unterminated element", stateBytes("<PARAMETERS>" + param("mix", "4")), {}},
        // Not well-formed; restored, the next save would lose highClean.
        {"an attribute named twice",
         stateBytes(document("<PARAM id=\"highClean\" value=\"0\" id=\"midClean\" value=\"0\"/>")),
         {}},
        // The framework's parser would step past the end of the text.
        {"invalid UTF-8 at the end of the text",
         rawStateBytes(("<PARAMETERS>" + param("mix", "4")).toStdString() + "\xff"),
         {}},
        // Kept for the next save, the element's name would lose a character
        // on every save and restore.
        {"an overlong UTF-8 form",
         rawStateBytes("<PARAMETERS><P\xc1\xad id=\"x\"/><PARAM id=\"mix\" value=\"4\"/></PARAMETERS>"),
         {}},
        {"a hexadecimal reference cut by the end of the text", hexReferenceAtTheEnd, withoutZero},
        // The framework would allocate the declared size before decoding.
        {"binary data of a negative size",
         stateBytes(document("<PARAM id=\"highClean\" base64:value=\"-5.AAAA\"/>" + param("mix", "4"))),
         {}},
        {"binary data larger than its text",
         stateBytes(document("<X base64:blob=\"999999.AAAA\"/>" + param("mix", "4"))),
         {}},
        {"binary data of a size the framework's reader overflows on",
         stateBytes(document("<X base64:blob=\"4294967297.AAAA\"/>" + param("mix", "4"))),
         {}},
        {"a cut UTF-8 sequence",
         rawStateBytes("<PARAMETERS><PARAM id=\"mix\" value=\"4\xc3\"/></PARAMETERS>"),
         {}},
    };

    // The size comes from the case when one is given; otherwise it is the block's size.
    for (const auto& c : cases)
    {
        TWCorvaleAudioProcessor processor;
        apply(processor, before);
        processor.setStateInformation(c.bytes.getData(),
                                      c.size.value_or(static_cast<int>(c.bytes.getSize())));
        expectValues(processor, {10, 20, 30, 40}, c.description);
    }

    TWCorvaleAudioProcessor processor;
    apply(processor, before);
    // Null data must be ignored whether the size passed is 0 or positive.
    processor.setStateInformation(nullptr, 0);
    processor.setStateInformation(nullptr, 100);
    expectValues(processor, {10, 20, 30, 40}, "null data");
}

TEST(RestoreState, ReadsOnlyTheStoredLength)
{
    // Extra bytes after the stored length are ignored; a stored length past
    // the end parses what there is.
    auto extended = stateBytes(document(allFour));
    // Bytes appended after the closing zero, beyond the stored length.
    extended.append("<garbage>", 9);
    // A stored length of 100000, far past the block's real end; the restore still applies all four
    // values.
    auto longer = stateBytes(document(allFour), 100000);

    for (auto* bytes : {&extended, &longer})
    {
        TWCorvaleAudioProcessor processor;
        apply(processor, before);
        processor.setStateInformation(bytes->getData(), static_cast<int>(bytes->getSize()));
        expectValues(processor, {1, 2, 3, 4}, "stored length");
    }
}

TEST(RestoreState, RefusesCraftedDocumentsThatWouldExhaustTheParser)
{
    // Deep enough to overflow a thread's stack in a recursive parser.
    juce::MemoryOutputStream deep;
    deep << "<PARAMETERS>" << param("mix", "4");
    // A million opening tags and no closing ones.
    for (int i = 0; i < 1000000; ++i)
        deep << "<a>";
    // Small enough to pass a size bound alone, but far too many elements.
    juce::String manyTags = "<PARAMETERS>" + param("mix", "4");
    // Ten thousand nested elements, well-formed once closed below, with mix set before them.
    for (int i = 0; i < 10000; ++i)
        manyTags << "<b>";
    for (int i = 0; i < 10000; ++i)
        manyTags << "</b>";
    manyTags << "</PARAMETERS>";

    // A processing instruction inside an element with text after it: the
    // framework's parser never returns. A document type, whose entity would
    // expand into such markup.
    const juce::String looping = "<PARAMETERS>" + param("mix", "4") + "<?x?>a</PARAMETERS>";
    const juce::String loopingEntity =
        "<!DOCTYPE PARAMETERS [<!ENTITY e \"<a><?x?>b</a>\">]><PARAMETERS>&e;" + param("mix", "4") +
        "</PARAMETERS>";

    // Within the bound, but its save, with the parameters it leaves out
    // kept and the declaration, would not be: it could not be restored.
    juce::String atTheBound = "<PARAMETERS>" + param("mix", "4");
    // 253 empty elements after the mix child; the existing comment gives why this many is refused.
    for (int i = 0; i < 253; ++i)
        atTheBound << "<x/>";
    atTheBound << "</PARAMETERS>";

    for (const auto& xml : {deep.toString(), manyTags, looping, loopingEntity, atTheBound})
    {
        TWCorvaleAudioProcessor processor;
        apply(processor, before);
        const auto bytes = stateBytes(xml);
        processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        expectValues(processor, {10, 20, 30, 40}, "crafted");
    }

    // A document with plenty of unknown children still restores.
    juce::String roomy;
    // 100 unknown children, well short of the count refused above, must still let mix be restored.
    for (int i = 0; i < 100; ++i)
        roomy << param("unknown" + juce::String(i), "1");
    TWCorvaleAudioProcessor processor;
    const auto bytes = stateBytes(document(roomy + param("mix", "4")));
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    EXPECT_FLOAT_EQ(parameterValue(processor, mixParamID), 4.0f);
}

TEST(RestoreState, KeepsUnknownContentForTheNextSave)
{
    TWCorvaleAudioProcessor processor;
    // A lower-case root and an unknown child: the next save must keep both and add all four known
    // parameters.
    const auto bytes = stateBytes(document(param("other", "5") + param("mix", "4"), "parameters"));
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "parameters");
    ASSERT_NE(xml->getChildByAttribute("id", "other"), nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "other")->getStringAttribute("value"), "5");
    for (const char* id : {"lowClean", "midClean", "highClean", "mix"})
        EXPECT_NE(xml->getChildByAttribute("id", id), nullptr) << id;
}

// A value off the parameter's steps is saved as the value the parameter
// holds, whether the parameter held it already (and so reported no change)
// or not: the save does not depend on what the processor held before.
TEST(RestoreState, SavesTheSnappedValueWhetherOrNotItChanged)
{
    // 62.75222222 lies off the 0.01 grid and snaps to 62.75.
    const auto bytes = stateBytes(document(param("highClean", "62.75222222")));
    const auto savedAfterRestore = [&](float highCleanBefore)
    {
        TWCorvaleAudioProcessor processor;
        apply(processor, {12.5f, 37.25f, highCleanBefore, 80.0f});
        juce::MemoryBlock earlier; // a save, as a host makes one now and then
        processor.getStateInformation(earlier);
        processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        return saved;
    };
    // Here highClean already holds 62.75, so the restore reports no change to it; below it starts
    // at 0 and does change.
    const juce::MemoryBlock unchanged = savedAfterRestore(62.75f);
    const juce::MemoryBlock changed = savedAfterRestore(0.0f);
    // The saves must be byte for byte the same, whichever case ran.
    EXPECT_EQ(unchanged, changed);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(unchanged.getData(), static_cast<int>(unchanged.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "highClean")->getDoubleAttribute("value"), 62.75);
}

struct CountingListener : juce::AudioProcessorValueTreeState::Listener
{
    // Counts every call, whatever the parameter or value; calls is atomic, so it can be read while
    // calls may arrive.
    void parameterChanged(const juce::String&, float) override { ++calls; }
    std::atomic<int> calls{0};
};

TEST(RestoreState, NotifiesOncePerChangedParameter)
{
    TWCorvaleAudioProcessor processor;
    apply(processor, before);
    CountingListener listener;
    for (const auto* id : {&lowCleanParamID, &midCleanParamID, &highCleanParamID, &mixParamID})
        processor.apvts.addParameterListener(*id, &listener);

    juce::MemoryBlock same;
    processor.getStateInformation(same);
    // Restoring the processor's own save changes no value, so no listener is called.
    processor.setStateInformation(same.getData(), static_cast<int>(same.getSize()));
    EXPECT_EQ(listener.calls, 0);

    // lowClean 10 equals its current value, midClean 5 and mix 6 differ, and highClean is left
    // out. That makes exactly 2 changes.
    const auto two =
        stateBytes(document(param("lowClean", "10") + param("midClean", "5") + param("mix", "6")));
    processor.setStateInformation(two.getData(), static_cast<int>(two.getSize()));
    EXPECT_EQ(listener.calls, 2);

    // The listener is destroyed before the processor, so it is removed first so that the processor
    // keeps no pointer to it.
    for (const auto* id : {&lowCleanParamID, &midCleanParamID, &highCleanParamID, &mixParamID})
        processor.apvts.removeParameterListener(*id, &listener);
}

} // namespace
