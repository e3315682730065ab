// corvale-host render as users run it, on WAV and state files the tests
// write: it gives what the host stand-in's instance gives, every
// uncompressed WAV kind comes out as it went in, with its tags, state
// round-trips, and every bad input ends with one line on standard error, a
// non-zero exit and the output file as it was.

#include "CommandLineFixture.h"

#include "PluginInstance.h"
#include "Screenshot.h"
#include "StateFile.h"
#include "WavFile.h"

#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

using namespace corvale::host;

TEST_F(CommandLine, RenderGivesWhatTheHostsInstanceGives)
{
    // The 3000 frames fill 11 blocks of 256 (2816 frames), so the render's last block holds 184
    // frames; a renderer that mishandles a short block would differ from the reference below.
    const int channels = 2, frames = 3000, block = 256; // the last block is short
    const Audio input = noise(channels, frames, 11);
    // Float samples are written and read back without rounding, so the rendered file can be
    // compared with the reference sample for sample.
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // "Low Clean" is the parameter's shown name and "mix" its id; the reference below sets
    // "lowClean" by id, so both ways of naming a parameter must reach the same parameter.
    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set", "Low Clean=100",
                               "--set", "mix=70", "--block", std::to_string(block)});
    ASSERT_EQ(result.status, 0) << result.err;
    // Off a terminal and with float output there is neither a progress line nor a clipping notice,
    // so standard error stays empty.
    EXPECT_EQ(result.err, "");
    const WavContents rendered = readAudio(path("out.wav"));
    EXPECT_EQ(rendered.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(rendered.info.samplerate, 48000);

    // The reference runs the same plug-in in this process, through the host classes the command
    // uses.
    Host host;
    Audio expected(channels, std::vector<float>(frames));
    {
        // The session and instance live in this block, so they are torn down before the
        // comparison. The calls go in the order startup, registerPlugin, initialize, then the
        // settings, then processing, each checked for 0.
        HostSession session(host, kPlugin);
        ASSERT_EQ(session.startup(), 0);
        ASSERT_EQ(session.registerPlugin(), 0);
        PluginInstance instance(session, channels, 48000.0f);
        ASSERT_EQ(instance.initialize(), 0);
        ASSERT_EQ(instance.setFromText("lowClean", "100"), 0);
        ASSERT_EQ(instance.setFromText("mix", "70"), 0);
        // Steps through the input in the render's block size; std::min gives 184 for the last
        // block (3000 - 2816).
        for (int start = 0; start < frames; start += block)
        {
            // Each channel's pointer is offset by `start`, so every block reads and writes its own
            // slice of the whole buffers.
            const float* in[2] = {input[0].data() + start, input[1].data() + start};
            float* out[2] = {expected[0].data() + start, expected[1].data() + start};
            instance.process(in, out, std::min(block, frames - start));
        }
    }
    // Without this guard a plug-in that left the audio untouched would pass the equality below
    // without proving anything.
    ASSERT_NE(expected, input) << "the settings change the audio";
    EXPECT_EQ(rendered.audio, expected);
}

// Bypassed, every kind gives its samples back; rendered with settings, the
// same samples in every header and byte order give the same samples.
TEST_F(CommandLine, EveryUncompressedKindComesOutAsItWentIn)
{
    // Every uncompressed subtype that libsndfile writes into a WAV file.
    const struct
    {
        const char* what;
        int subtype;
    } kinds[] = {
        {"8-bit PCM", SF_FORMAT_PCM_U8},   {"16-bit PCM", SF_FORMAT_PCM_16},
        {"24-bit PCM", SF_FORMAT_PCM_24},  {"32-bit PCM", SF_FORMAT_PCM_32},
        {"32-bit float", SF_FORMAT_FLOAT}, {"64-bit float", SF_FORMAT_DOUBLE},
    };
    // The four WAV headers the render reads, each with the format expected back from the output.
    const struct
    {
        const char* what;
        int format;          // as libsndfile reads the input
        bool madeExtensible; // written as RIFX, then its header made extensible
        int rendered;        // as it reads the output
    } containers[] = {
        {"", SF_FORMAT_WAV, false, SF_FORMAT_WAV},
        {", extensible", SF_FORMAT_WAVEX, false, SF_FORMAT_WAVEX},
        {", RIFX", SF_FORMAT_WAV | SF_ENDIAN_BIG, false, SF_FORMAT_WAV | SF_ENDIAN_BIG},
        // libsndfile writes no extensible RIFX: it comes out plain.
        {", RIFX extensible", SF_FORMAT_WAVEX | SF_ENDIAN_BIG, true, SF_FORMAT_WAV | SF_ENDIAN_BIG},
    };
    // Advanced once for each kind, channel count and rate, so each combination gets its own noise
    // while all four containers of a combination share the same samples.
    uint32_t seed = 0;
    for (const auto& kind : kinds)
        for (const int channels : {1, 2})
            for (const int rate : {44100, 96000})
            {
                // 1500 frames, interleaved, so the count is 1500 times the channels.
                const std::vector<double> samples = rawNoise(kind.subtype, 1500 * channels, ++seed);
                // Filled by the first container's wet render; every later container must match it,
                // which shows that header and byte order do not change the processing.
                std::vector<double> wetSamples; // the first container's, for the others
                for (const auto& container : containers)
                {
                    const std::string what = std::string(kind.what) + container.what + ", " +
                                             std::to_string(channels) + " channels, " + std::to_string(rate) +
                                             " Hz";
                    RawWav input;
                    // A row that is made extensible is first written as a plain big-endian WAV,
                    // since libsndfile writes no extensible RIFX, and its header is rewritten
                    // afterwards.
                    input.info.format =
                        (container.madeExtensible ? SF_FORMAT_WAV | SF_ENDIAN_BIG : container.format) |
                        kind.subtype;
                    input.info.channels = channels;
                    input.info.samplerate = rate;
                    input.samples = samples;
                    input.tags = kTags;
                    writeRaw(path("in.wav"), input);
                    if (container.madeExtensible)
                        writeText(path("in.wav"), asRifxExtensible(readText(path("in.wav"))));
                    // Reads the input back as libsndfile sees it; the three assertions after it
                    // make sure the file is what this case means to test before the render runs.
                    input = readRaw(path("in.wav"));
                    ASSERT_EQ(input.info.format, container.format | kind.subtype) << what;
                    ASSERT_EQ(input.tags.size(), kTags.size()) << what;
                    ASSERT_EQ(input.samples, samples) << what;

                    // Bypassed, the plug-in leaves the samples as they are, so only the conversion
                    // to float and back can change them.
                    Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    EXPECT_EQ(result.err, "") << what;
                    const RawWav rendered = readRaw(path("out.wav"));
                    EXPECT_EQ(rendered.info.format, container.rendered | kind.subtype) << what;
                    EXPECT_EQ(rendered.info.samplerate, rate) << what;
                    EXPECT_EQ(rendered.info.channels, channels) << what;
                    EXPECT_EQ(rendered.info.frames, input.info.frames) << what;
                    EXPECT_EQ(rendered.tags, input.tags) << what;
                    // The expected samples are the input rounded as a trip through float rounds
                    // them.
                    std::vector<double> expected = input.samples;
                    for (auto& sample : expected)
                        sample = throughFloat(input.info.format, sample);
                    // 32-bit PCM and double noise has finer steps than a float holds, so the
                    // rounding must change those samples; this proves the expectation above is not
                    // just the input again.
                    if (kind.subtype == SF_FORMAT_PCM_32 || kind.subtype == SF_FORMAT_DOUBLE)
                    {
                        EXPECT_NE(expected, input.samples)
                            << what << ": the noise has finer steps than floats";
                    }
                    // The output must keep the input's subtype, rate, channels, frame count and
                    // tags as well as these samples.
                    EXPECT_EQ(rendered.samples, expected) << what;

                    // Runs the same input with settings and without bypass, so real processing is
                    // compared across containers.
                    result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set",
                                  "Low Clean=100", "--set", "mix=40"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    const RawWav wet = readRaw(path("out.wav"));
                    EXPECT_EQ(wet.info.format, container.rendered | kind.subtype) << what;
                    // The first container's result becomes the reference; it must also differ from
                    // the dry samples.
                    if (wetSamples.empty())
                    {
                        wetSamples = wet.samples;
                        EXPECT_NE(wetSamples, expected) << what << ": the settings change the audio";
                    }
                    EXPECT_EQ(wet.samples, wetSamples) << what;
                }
            }
}

namespace
{
// The INFO ids of libsndfile's string ids.
const std::map<int, std::string> kInfoIds{
    {SF_STR_TITLE, "INAM"},  {SF_STR_COPYRIGHT, "ICOP"},   {SF_STR_SOFTWARE, "ISFT"},
    {SF_STR_ARTIST, "IART"}, {SF_STR_COMMENT, "ICMT"},     {SF_STR_DATE, "ICRD"},
    {SF_STR_ALBUM, "IPRD"},  {SF_STR_TRACKNUMBER, "ITRK"}, {SF_STR_GENRE, "IGNR"}};

using InfoEntries = std::vector<std::pair<int, std::string>>; // by libsndfile's string id, in file order

// A LIST chunk's body of INFO entries, each text with its zero byte.
std::string infoBody(const InfoEntries& entries, bool big)
{
    // The LIST body starts with the INFO form type, followed by one chunk per entry in the given
    // order, each text ending in a zero byte; `big` is passed on to give the sizes in RIFX byte
    // order.
    std::string body = "INFO";
    for (const auto& [kind, text] : entries)
        body += chunk(kInfoIds.at(kind), text + '\0', big);
    return body;
}

// A LIST chunk of INFO entries.
std::string infoList(const InfoEntries& entries, bool big)
{
    // Wraps the INFO body in a LIST chunk in the same byte order.
    return chunk("LIST", infoBody(entries, big), big);
}

// A text of `length` characters that shows where a part of it went missing.
std::string longText(size_t length, char first)
{
    // Character i is 'a' plus (first - 'a' + 7i) mod 26; from 'c' this gives c, j, q, x, e and so
    // on. The pattern repeats every 26 characters, so a lost or doubled stretch shows as a break
    // in it.
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (static_cast<size_t>(first - 'a') + i * 7) % 26);
    return text;
}

// libsndfile reads no INFO text of 2046 characters or more, nor any after it.
constexpr size_t kLongTag = 2046;

// Keeps the texts shorter than kLongTag, which are the tags libsndfile can read back from an
// output that lists its long texts last.
std::map<int, std::string> shortTagsOf(const std::map<int, std::string>& tags)
{
    std::map<int, std::string> shortTags;
    for (const auto& [kind, text] : tags)
        if (text.size() < kLongTag)
            shortTags[kind] = text;
    return shortTags;
}
} // namespace

// Each text tag comes back whole, whatever its length and place in the
// input's INFO list; the output lists the long texts last, so that
// libsndfile, which reads none from the first long one on, keeps the others.
TEST_F(CommandLine, EveryTagComesBackWholeWhateverItsLengthAndPlace)
{
    // Each layout puts long and short texts in a different order in the input's INFO list,
    // including texts one below the limit and exactly at it.
    const struct
    {
        const char* what;
        InfoEntries entries;
    } layouts[] = {
        {"a long comment between two tags",
         {{SF_STR_TITLE, "Take 3"}, {SF_STR_COMMENT, longText(3000, 'c')}, {SF_STR_ARTIST, "Someone"}}},
        {"a long tag first",
         {{SF_STR_COMMENT, longText(5000, 'c')},
          {SF_STR_TITLE, "Take 3"},
          {SF_STR_ARTIST, "Someone"},
          {SF_STR_DATE, "2024-05-01"}}},
        {"a long tag last",
         {{SF_STR_TITLE, "Take 3"}, {SF_STR_ARTIST, "Someone"}, {SF_STR_COMMENT, longText(kLongTag, 'c')}}},
        // libsndfile writes a text this long as a broken entry.
        {"a long title alone", {{SF_STR_TITLE, longText(70000, 't')}}},
        {"many tags, some long",
         {{SF_STR_GENRE, "Speech"},
          {SF_STR_COPYRIGHT, longText(kLongTag, 'o')},
          {SF_STR_TITLE, "Take 3"},
          {SF_STR_COMMENT, longText(100000, 'c')},
          {SF_STR_SOFTWARE, "Recorder 2"},
          {SF_STR_ARTIST, "Someone"},
          {SF_STR_ALBUM, longText(10000, 'a')},
          {SF_STR_DATE, "2024-05-01"},
          {SF_STR_TRACKNUMBER, "7"}}},
        {"the longest text libsndfile reads",
         {{SF_STR_TITLE, "Take 3"},
          {SF_STR_COMMENT, longText(kLongTag - 1, 'c')},
          {SF_STR_ARTIST, "Someone"}}},
    };
    // Each layout is tried in little-endian WAV and in RIFX.
    for (const auto& layout : layouts)
        for (const bool big : {false, true})
        {
            const std::string what = std::string(layout.what) + (big ? ", RIFX" : "");
            RawWav input;
            // SF_ENDIAN_BIG makes libsndfile write a RIFX file.
            input.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | (big ? SF_ENDIAN_BIG : 0);
            input.info.channels = 2;
            input.info.samplerate = 48000;
            // Stereo, so 1000 samples are 500 frames.
            input.samples = rawNoise(input.info.format, 2 * 500, 5);
            writeRaw(path("in.wav"), input);
            std::string bytes = readText(path("in.wav"));
            // The LIST chunk goes right before the data chunk, then the RIFF size is set again
            // because the file has grown.
            bytes.insert(dataChunkAt(bytes), infoList(layout.entries, big));
            bytes = withRiffSize(bytes);
            writeText(path("in.wav"), bytes);
            // The expected tags by libsndfile id; the file order is lost here, which the chunk
            // walk below checks on its own.
            const std::map<int, std::string> tags(layout.entries.begin(), layout.entries.end());
            // Confirms that the input really exercises libsndfile's limit: its tags read back
            // whole exactly when no text is long. For "a long tag last" the 2046-character comment
            // counts as long, so libsndfile loses it and the two sides are false and false.
            ASSERT_EQ(readRaw(path("in.wav")).tags == tags, shortTagsOf(tags) == tags)
                << what << ": libsndfile loses a long tag and those after it";

            const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
            ASSERT_EQ(result.status, 0) << what << ": " << result.err;
            EXPECT_EQ(result.err, "") << what;
            // The header and audio as they were, then the INFO list with
            // its long texts last.
            InfoEntries inOrder = layout.entries;
            std::stable_partition(inOrder.begin(), inOrder.end(),
                                  [](const auto& entry) { return entry.second.size() < kLongTag; });
            // The expected output is the input's chunks without its LIST, in input order, with the
            // reordered LIST appended at the end.
            std::vector<FileChunk> expected;
            for (const FileChunk& each : walkWav(bytes, what + ", the input"))
                if (each.id != "LIST")
                    expected.push_back(each);
            expected.push_back({"LIST", infoBody(inOrder, big)});
            // walkWav lists the output's chunks, so header, data and LIST must match byte for byte
            // and in this order.
            EXPECT_EQ(walkWav(readText(path("out.wav")), what), expected) << what;
            const RawWav rendered = readRaw(path("out.wav"));
            // Bypassed 16-bit samples survive the trip through float unchanged.
            EXPECT_EQ(rendered.samples, input.samples) << what;
            // Even with the long texts written whole, libsndfile reads only the short ones, which
            // all come before the first long text.
            EXPECT_EQ(rendered.tags, shortTagsOf(tags)) << what;
        }
}

// Streaming writers leave the sizes at 0xFFFFFFFF, and a recorder that
// stopped early leaves its data chunk at size 0 (its RIFF size at 0 or
// right): the audio reaches to the end of the file, and a last frame cut
// short is left out. An empty data chunk followed by chunks, or by nothing,
// is empty.
TEST_F(CommandLine, ADataChunkOfUnknownOrZeroSizeIsReadToTheEnd)
{
    // Each row leaves the data size, and the RIFF size when given, the way a streaming writer or a
    // recorder that stopped early leaves them.
    const struct
    {
        const char* what;
        std::string dataSize, riffSize; // as left, when not 0xFFFFFFFF
    } sizes[] = {
        {"unknown sizes", "\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF"},
        {"data and RIFF size 0", std::string(4, '\0'), std::string(4, '\0')},
        {"data size 0", std::string(4, '\0'), ""},
    };
    // 16-bit WAV, float extensible and 24-bit RIFX, so the read to the end is checked in each
    // header and byte order.
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
                             SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_24})
        for (const auto& size : sizes)
        {
            const std::string what = std::string(size.what) + ", format " + std::to_string(format);
            RawWav input;
            input.info.format = format;
            input.info.channels = 2;
            input.info.samplerate = 48000;
            // 2 × 1234 samples, so 1234 stereo frames.
            input.samples = rawNoise(format, 2 * 1234, 8);
            input.tags = kTags;
            writeRaw(path("in.wav"), input);
            // Reread so the expected samples and tags are as libsndfile gives them.
            input = readRaw(path("in.wav"));

            std::string bytes = readText(path("in.wav"));
            // The data chunk's size field is the 4 bytes after its id.
            bytes.replace(dataChunkAt(bytes) + 4, 4, size.dataSize);
            // An empty RIFF size means the RIFF size is left as written.
            if (!size.riffSize.empty())
                bytes.replace(4, 4, size.riffSize);
            // Three extra bytes are less than one frame in every format here (4, 8 and 6 bytes per
            // stereo frame), so the frame count must stay at 1234.
            writeText(path("in.wav"), bytes + "\x01\x02\x03"); // less than a frame

            const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
            ASSERT_EQ(result.status, 0) << what << ": " << result.err;
            const RawWav rendered = readRaw(path("out.wav"));
            EXPECT_EQ(rendered.info.format, format) << what;
            EXPECT_EQ(rendered.info.frames, 1234) << what;
            EXPECT_EQ(rendered.tags, input.tags) << what;
            EXPECT_EQ(rendered.samples, input.samples) << what;
        }

    // Two files with no audio: one whose data chunk is followed by an appended LIST, and one whose
    // data chunk ends the file.
    const InfoEntries entries(kTags.begin(), kTags.end());
    RawWav empty;
    empty.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    empty.info.channels = 2;
    empty.info.samplerate = 48000;
    writeRaw(path("tagged.wav"), empty);
    // The LIST is appended after the empty data chunk, and the RIFF size is set again to take it
    // in.
    writeText(path("tagged.wav"), withRiffSize(readText(path("tagged.wav")) + infoList(entries, false)));
    empty.tags = kTags;
    // With tags, writeRaw puts them before the data chunk, so this file ends with an empty data
    // chunk.
    writeRaw(path("last.wav"), empty); // its tags before the data chunk, which ends the file
    for (const char* name : {"tagged.wav", "last.wav"})
    {
        const RawWav tagged = readRaw(path(name));
        ASSERT_EQ(tagged.tags.size(), kTags.size()) << name;
        const Result result = run({"render", kPlugin, path(name), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        const RawWav rendered = readRaw(path("out.wav"));
        EXPECT_EQ(rendered.info.channels, 2) << name;
        // An empty data chunk must not be taken as a size left at 0 and read to the end of the
        // file.
        EXPECT_EQ(rendered.info.frames, 0) << name;
        EXPECT_EQ(rendered.tags, tagged.tags) << name;
    }
}

// The speakers an extensible header's channel mask names come back; a mask
// that names other than one speaker for each channel comes back as
// libsndfile's own for the channels. The valid bits come back as the
// sample's size: the rendered samples fill it.
TEST_F(CommandLine, AnExtensibleHeadersChannelMaskComesBackAsItWas)
{
    // A mask with one set bit per channel comes back as it is; the rows with no bits, too many or
    // too few come back with the mask libsndfile uses for two channels.
    const struct
    {
        int channels;
        uint32_t mask, rendered;
    } cases[] = {
        {2, 0x600, 0x600}, // side left and right
        {2, 0x3, 0x3},     {2, 0x30, 0x30}, {1, 0x4, 0x4},
        {1, 0x100, 0x100}, {2, 0x0, 0x3}, // no speakers named
        {2, 0x7, 0x3},                    // three speakers for two channels
        {2, 0x1, 0x3},                    // one speaker for two channels
    };
    // An extensible fmt chunk, the first: its valid bits and mask.
    const size_t validBitsAt = 38, maskAt = 40;
    for (const auto& c : cases)
    {
        const std::string what = std::to_string(c.channels) + " channels, mask " + std::to_string(c.mask);
        RawWav input;
        input.info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_24;
        input.info.channels = c.channels;
        input.info.samplerate = 48000;
        input.samples = rawNoise(input.info.format, static_cast<size_t>(300 * c.channels), 3);
        writeRaw(path("in.wav"), input);
        std::string bytes = readText(path("in.wav"));
        // The offsets of the valid bits and the mask hold only when fmt is the first chunk at byte
        // 12.
        ASSERT_EQ(bytes.compare(12, 4, "fmt "), 0);
        // Valid bits of 20 in a 24-bit container; the output must give 24.
        bytes.replace(validBitsAt, 2, std::string("\x14\0", 2)); // 20
        bytes.replace(maskAt, 4, fieldOf(c.mask, 4));
        writeText(path("in.wav"), bytes);

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        const std::string out = readText(path("out.wav"));
        ASSERT_EQ(out.compare(12, 4, "fmt "), 0);
        // 0xFFFE at byte 20 is the extensible format tag, so the output keeps the extensible
        // header.
        EXPECT_EQ(fieldAt(out, 20, 2), 0xFFFEu) << what;
        EXPECT_EQ(fieldAt(out, maskAt), c.rendered) << what;
        // The samples written fill all 24 bits, so the output states 24 valid bits whatever the
        // input said.
        EXPECT_EQ(fieldAt(out, validBitsAt, 2), 24u) << what;
        EXPECT_EQ(readRaw(path("out.wav")).samples, input.samples) << what;
    }
}

// What libsndfile cannot read, or what would be read wrong, is refused with
// a line that names what is wrong in the file.
TEST_F(CommandLine, AnUnreadableWavFileSaysWhatIsWrong)
{
    // 100 mono 16-bit frames, so the data chunk holds 200 bytes.
    writeAudio(path("in.wav"), noise(1, 100, 2), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string bytes = readText(path("in.wav"));
    ASSERT_EQ(bytes.compare(12, 4, "fmt "), 0);
    // 12 bytes of RIFF header plus a 24-byte fmt chunk put the data chunk at byte 36.
    ASSERT_EQ(dataChunkAt(bytes), 36u);
    // The 24-byte fmt chunk and the data chunk with its header, to be rearranged below.
    const std::string fmt = bytes.substr(12, 24), data = bytes.substr(36);
    // The RIFF size is left at 0 here; withRiffSize sets it for the file that needs it.
    const std::string riff = "RIFF" + fieldOf(0, 4) + "WAVE";
    // Byte 24 is where the fmt body's sample rate field starts (fmt body at 20, then 2 bytes of
    // format tag and 2 of channels), so this file states a rate of 0 Hz.
    writeText(path("rate0.wav"), std::string(bytes).replace(24, 4, fieldOf(0, 4)));
    // The data chunk comes before the fmt chunk.
    writeText(path("fmtlast.wav"), withRiffSize(riff + data + fmt));
    // A data chunk left at size 0 before audio (sparse: it takes no disk)
    // that runs past what a data chunk can hold.
    writeText(path("huge0.wav"), riff + fmt + "data" + fieldOf(0, 4));
    // 44 bytes of header, then a sparse hole of 2^32 bytes: one byte more than a data chunk's
    // 32-bit size can state.
    fs::resize_file(path("huge0.wav"), 44 + (uint64_t{1} << 32));
    // Every failing case must leave this output as it was.
    writeText(path("out.wav"), "precious");
    const struct
    {
        const char* file;
        std::string message;
    } cases[] = {
        {"rate0.wav", "its fmt chunk gives a sample rate of 0 Hz"},
        {"fmtlast.wav",
         "its fmt chunk comes after its data chunk (a WAV file gives its format before its audio)"},
        {"huge0.wav",
         "too large for a WAV file: its data chunk left at size 0 runs 4294967296 bytes to the end "
         "of the file, more than the 4294967295 bytes a data chunk can hold"},
    };
    for (const auto& c : cases)
    {
        // The output may not grow past 1 MiB, so a render that began writing before refusing the
        // input would fail with a different message.
        const Result result =
            run({"render", kPlugin, path(c.file), path("out.wav")}, {.fileSizeLimit = 1 << 20});
        EXPECT_EQ(result.status, 1) << c.file;
        // The message must be the whole of standard error: the command's name, the input's path
        // and the reason, on one line.
        EXPECT_EQ(result.err, "corvale-host render: " + path(c.file) + ": " + c.message + "\n");
        EXPECT_EQ(readText(path("out.wav")), "precious") << c.file;
    }
}

// A stream is read as a file is: its long tags whole and a data chunk left at
// size 0 to its end. (It is kept whole in a temporary file first, as it
// cannot be read twice.)
TEST_F(CommandLine, AWavFileFromAPipeRenders)
{
    RawWav input;
    input.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    input.info.channels = 2;
    input.info.samplerate = 44100;
    input.samples = rawNoise(input.info.format, 2 * 2000, 6);
    writeRaw(path("in.wav"), input);
    // Reread so the expected samples are as libsndfile gives them.
    input = readRaw(path("in.wav"));
    const InfoEntries entries{
        {SF_STR_TITLE, "Take 3"}, {SF_STR_COMMENT, longText(3000, 'c')}, {SF_STR_ARTIST, "Someone"}};
    std::string bytes = readText(path("in.wav"));
    // A long comment between two short tags, so the stream also has a long text to move.
    bytes.insert(dataChunkAt(bytes), infoList(entries, false));
    // The data size is zeroed after the insert, since inserting the LIST moved the data chunk.
    bytes.replace(dataChunkAt(bytes) + 4, 4, std::string(4, '\0'));
    // The RIFF size is zeroed too, so neither size tells where the stream ends.
    bytes.replace(4, 4, std::string(4, '\0'));
    // The bytes are fed through a named pipe, which can be read only once.
    const Result result = runFeedingFifo(path("in.fifo"), bytes,
                                         {"render", kPlugin, path("in.fifo"), path("out.wav"), "--bypass"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readRaw(path("out.wav")).samples, input.samples);
    const std::vector<FileChunk> chunks = walkWav(readText(path("out.wav")));
    ASSERT_FALSE(chunks.empty());
    // The output's LIST is its last chunk, with the long comment moved after the title and the
    // artist.
    EXPECT_EQ(chunks.back(), (FileChunk{"LIST", infoBody({entries[0], entries[2], entries[1]}, false)}));
}

// The writer's own guard, whatever its caller said of the frames to come:
// frames that would take the file past what a WAV file can hold are refused
// before any of them is read, and the file keeps what was written before.
// The refused samples cannot be read at all, so a writer that went on would
// crash rather than write gigabytes.
TEST_F(CommandLine, TheWavWriterRefusesFramesPastWhatAWavFileCanHold)
{
    WavInfo info;
    info.channels = 2;
    info.sampleRate = 48000;
    // Stereo doubles take 16 bytes a frame, so 2^28 frames are 2^32 bytes.
    info.format = WavSampleFormat::Float64; // 16 bytes a frame: 2^28 frames are 4 GiB
    const Audio audio = noise(2, 1000, 6);
    const float* readable[] = {audio[0].data(), audio[1].data()};
    // A page with no access rights: reading any sample from it faults, so a writer that read one
    // refused frame would crash the run.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* const unreadable = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unreadable, MAP_FAILED);
    const float* refused[] = {static_cast<const float*>(unreadable), static_cast<const float*>(unreadable)};
    {
        WavWriter writer(::open(path("out.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), path("out.wav"),
                         info);
        // 1000 frames of readable audio are written first and must survive the refusal.
        writer.write(readable, 1000);
        try
        {
            // With the 1000 frames already written, this call brings the total to exactly 2^28
            // frames, the first count that reaches 4 GiB, so the writer must refuse it without
            // touching the samples.
            writer.write(refused, (int32_t{1} << 28) - 1000);
            ADD_FAILURE() << "4 GiB of audio were taken";
        }
        catch (const std::runtime_error& error)
        {
            // The message names the total of 2^28 frames, the ones written and the ones asked for
            // together.
            EXPECT_EQ(std::string(error.what())
                          .find("cannot write " + path("out.wav") + ": " + std::to_string(1 << 28) +
                                " frames would take it past the 4 GiB a WAV file can hold"),
                      0u)
                << error.what();
        }
        // Closing after the refusal must still finish a file that holds the frames written before
        // it.
        writer.close();
    }
    // Unmapped only after the writer is gone, so nothing could still point into the page.
    munmap(unreadable, page);
    const WavContents written = readAudio(path("out.wav"));
    // Float64 is read by libsndfile as a double WAV.
    EXPECT_EQ(written.info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    // float to double is exact, so the 1000 frames come back as they were.
    EXPECT_EQ(written.audio, audio);
}

// The output is 16-bit PCM like the input, so samples the plug-in lifts past full scale cannot be
// written as they are.
TEST_F(CommandLine, PcmOutputIsClippedAndSaysSo)
{
    // With every band at 100 and no wet signal, the make-up gain (0.45 dB)
    // lifts a full-scale signal over full scale.
    Audio input(1, std::vector<float>(4800, 1.0f - 1.0f / 32768.0f));
    // Each sample is 32767/32768, the largest value 16-bit PCM holds.
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set", "lowClean=100",
                               "--set", "midClean=100", "--set", "highClean=100", "--set", "mix=0"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Clipping is reported on standard error while the render still succeeds.
    EXPECT_NE(result.err.find("samples clipped to the range of 16-bit PCM"), std::string::npos) << result.err;
    const WavContents rendered = readAudio(path("out.wav"));
    ASSERT_EQ(rendered.audio.size(), 1u);
    // Clipped samples end at 32767/32768, the top of 16-bit PCM as libsndfile reads it into
    // floats.
    EXPECT_EQ(*std::max_element(rendered.audio[0].begin(), rendered.audio[0].end()), 32767.0f / 32768.0f);
}

TEST_F(CommandLine, SavedStateRestoresTheSameOutput)
{
    const Audio input = noise(2, 2000, 3);
    writeAudio(path("in.wav"), input, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Shown names and ids are mixed, and "Mix" has a capital, so both spellings must reach a
    // parameter.
    Result result = run({"render", kPlugin, path("in.wav"), path("a.wav"), "--set", "Mid Clean=80", "--set",
                         "highClean=35", "--set", "Mix=60", "--save", path("a.state")});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string bytes = readText(path("a.state"));
    std::string error;
    // parseStateFile gives an empty result and fills `error` when the bytes are not a state file.
    const auto state = parseStateFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    ASSERT_TRUE(state) << error;
    std::vector<uint32_t> ids;
    for (const auto& chunk : state->chunks)
        ids.push_back(chunk.id);
    // The saved state has two chunks, in this order.
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x656C636B /* elck */, 0x6A756365 /* juce */}));

    // Loading a.state and saving again must produce the same audio and a byte-for-byte equal state
    // file.
    result = run({"render", kPlugin, path("in.wav"), path("b.wav"), "--load", path("a.state"), "--save",
                  path("b.state")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAudio(path("b.wav")).audio, readAudio(path("a.wav")).audio);
    EXPECT_EQ(readText(path("b.state")), bytes);

    // --set applies after --load.
    result = run({"render", kPlugin, path("in.wav"), path("c.wav"), "--load", path("a.state"), "--set",
                  "mix=0", "--bypass"});
    // With mix at 0 and bypass on, the float input comes back unchanged, so this proves that the
    // --set value replaced the one loaded from a.state.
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
    // The state as saved with known settings, the reference for both orders below.
    const std::string bytes = readText(path("a.state"));
    std::string error;
    const auto state = parseStateFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    ASSERT_TRUE(state) << error;
    ASSERT_EQ(state->chunks.size(), 2u);
    const StateChunk& controls = state->chunks[0];
    ASSERT_EQ(controls.id, 0x656C636Bu /* elck */);
    // A copy of the processor chunk, whose data is replaced by 300 bytes the processor cannot
    // read.
    StateChunk refused = state->chunks[1];
    ASSERT_EQ(refused.id, 0x6A756365u /* juce */);
    refused.data.assign(300, 0x5A);

    // The controls chunk is placed before and after the refused chunk in turn.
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
        // The audio equals a.wav, so the settings came through with the controls chunk although
        // the processor chunk was refused.
        EXPECT_EQ(readAudio(path("b.wav")).audio, readAudio(path("a.wav")).audio);
        // The state saved afterwards equals the original, so the plug-in reported every value as
        // loaded.
        EXPECT_EQ(readText(path("b.state")), bytes);
    }
}

// Each case runs one failing command; all are checked against the same files made here, which none
// may change.
TEST_F(CommandLineOnDisplay, BadInputIsOneLineAndLeavesTheOutputAsItWas)
{
    // 1000 stereo 24-bit frames, so the data chunk claims 6000 bytes.
    writeAudio(path("in.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    writeAudio(path("ulaw.wav"), noise(1, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_ULAW);
    writeAudio(path("alawx.wav"), noise(1, 100, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_ALAW);
    writeAudio(path("ima.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM);
    writeAudio(path("ms.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM);
    writeAudio(path("gsm.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_GSM610);
    writeAudio(path("aiff.wav"), noise(1, 100, 1), 48000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    writeAudio(path("w64.wav"), noise(1, 100, 1), 48000, SF_FORMAT_W64 | SF_FORMAT_PCM_16);
    writeAudio(path("flac.wav"), noise(1, 100, 1), 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    writeAudio(path("sixx.wav"), noise(6, 100, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    writeAudio(path("22kx.wav"), noise(1, 100, 1), 22050, SF_FORMAT_WAVEX | SF_FORMAT_PCM_U8);
    writeAudio(path("three.wav"), noise(3, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio(path("22k.wav"), noise(1, 100, 1), 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string whole = readText(path("in.wav"));
    // Cutting 1000 bytes leaves 5000 of the 6000 data bytes.
    writeText(path("cut.wav"), whole.substr(0, whole.size() - 1000));
    // 1000 mono double frames take 8000 bytes; cut by one byte, the file holds 7999.
    writeAudio(path("x.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE);
    const std::string wholeExtensible = readText(path("x.wav"));
    fs::remove(path("x.wav"));
    writeText(path("cutx.wav"), wholeExtensible.substr(0, wholeExtensible.size() - 1));
    // 1000 stereo 24-bit RIFX frames take 6000 bytes; cut by 1000, it holds 5000.
    writeAudio(path("x.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_24);
    const std::string wholeRifx = readText(path("x.wav"));
    fs::remove(path("x.wav"));
    writeText(path("cutrifx.wav"), wholeRifx.substr(0, wholeRifx.size() - 1000));
    // Streamed stereo files whose audio (sparse: it takes no disk) runs past
    // the 0xFFFFFFFF bytes a data chunk can hold, and one that stops short of
    // them by less than its tags take, which its output cannot hold.
    const uint64_t maxData = 0xFFFFFFFF;
    // Writes one stereo frame, rewrites it with asStreamed, keeps the bytes up to the data chunk's
    // 8-byte header, then grows the file by `dataBytes` of sparse zeros.
    const auto writeStreamed =
        [&](const std::string& name, int format, const std::map<int, std::string>& tags, uint64_t dataBytes)
    {
        RawWav wav;
        wav.info.format = format;
        wav.info.channels = 2;
        wav.info.samplerate = 48000;
        wav.samples = {0.0, 0.0};
        wav.tags = tags;
        writeRaw(path(name), wav);
        std::string bytes = asStreamed(readText(path(name)));
        bytes.resize(dataChunkAt(bytes) + 8);
        writeText(path(name), bytes);
        fs::resize_file(path(name), bytes.size() + dataBytes);
    };
    // maxData + 1 bytes of audio, 4294967296, one past what a data chunk holds.
    writeStreamed("huge.wav", SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_16, {}, maxData + 1);
    // Float stereo takes 8 bytes a frame, so (4294967295 - 128) / 8 gives 536870895 whole frames;
    // they fit the input's data chunk, but the output with its tags would pass 4 GiB.
    writeStreamed("full.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kTags, maxData - 128);
    // A RIFF size left unknown says nothing of the data chunk's size.
    writeText(path("cutriff.wav"), "RIFF\xFF\xFF\xFF\xFF" + whole.substr(8, whole.size() - 1008));
    // 20 bytes: the RIFF header and the fmt chunk's id and size, without its 16-byte body.
    writeText(path("header.wav"), whole.substr(0, 20));
    writeText(path("empty.wav"), "");
    writeText(path("text.aaxdll"), "not a library");
    writeText(path("cut.state"),
              std::string("CRVS\x01\0\0\0\x02\0\0\0", 12)); // two chunks announced, none there
    StateFile refused;
    // A chunk with an id the plug-in refuses; the message below names it.
    refused.chunks.push_back({0x7A7A7A7A, 1, {1, 2, 3}, ""});
    const auto refusedBytes = serializeStateFile(refused);
    writeText(path("zzzz.state"), std::string(refusedBytes.begin(), refusedBytes.end()));
    StateFile damaged;
    damaged.chunks.push_back({0x656C636B, 1, std::vector<uint8_t>(40, 7), ""});
    auto damagedBytes = serializeStateFile(damaged);
    // One bit flipped in the serialized bytes, so the stored checksum no longer matches.
    damagedBytes[30] ^= 0x40;
    writeText(path("damaged.state"), std::string(damagedBytes.begin(), damagedBytes.end()));
    // Every case must leave this content in place.
    writeText(path("out.wav"), "precious");
    // Other names of the input, a folder, and a plug-in library of the test's own.
    fs::create_hard_link(path("in.wav"), path("hard.wav"));
    fs::create_symlink("in.wav", path("sym.wav"));
    fs::create_directory(path("folder"));
    fs::copy_file(kPlugin, path("copy.aaxdll"));
    // The folder's names before the cases; any temporary file left behind would change it.
    const std::set<std::string> before = files();

    const std::string in = path("in.wav"), out = path("out.wav"), copy = path("copy.aaxdll"),
                      shot = path("shot.png");
    const std::string range = "it takes a number from 0 to 100 %";
    // A shared library that is no plug-in library: libsndfile, as loaded here.
    Dl_info sndfile{};
    // dladdr gives the path of the shared object that holds sf_open, which is a real shared
    // library without the plug-in entry point.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_open), &sndfile), 0);
    const std::string library = sndfile.dli_fname;
    const std::string notAPlugin = library + ": a shared library without the entry point ACFRegisterPlugin, "
                                             "not a plug-in library";
    // A display that nothing serves, for the screenshot case that must fail to open it.
    Inherited noSuchDisplay;
    noSuchDisplay.display = ":77";
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string message;
        Inherited inherited = {};
    } cases[] = {
        {{"render", kPlugin, path("missing.wav"), out}, 1, "missing.wav: No such file or directory"},
        {{"render", kPlugin, path("cut.wav"), out},
         1,
         "cut.wav: truncated WAV file: its data chunk claims 6000"},
        {{"render", kPlugin, path("cutriff.wav"), out},
         1,
         "cutriff.wav: truncated WAV file: its data chunk claims 6000 bytes, the file holds 5000"},
        {{"render", kPlugin, path("header.wav"), out},
         1,
         "header.wav: its 'fmt ' chunk at byte 12 claims 16 bytes"},
        {{"render", kPlugin, path("empty.wav"), out}, 1, "empty.wav: not a readable WAV file"},
        {{"render", kPlugin, path("cutx.wav"), out},
         1,
         "cutx.wav: truncated WAV file: its data chunk claims 8000 bytes, the file holds 7999"},
        {{"render", kPlugin, path("cutrifx.wav"), out},
         1,
         "cutrifx.wav: truncated WAV file: its data chunk claims 6000 bytes, the file holds 5000"},
        // Refused before any audio: the output cannot grow past 1 MiB.
        {{"render", kPlugin, path("huge.wav"), out},
         1,
         "huge.wav: too large for a WAV file: its data chunk of unknown size runs 4294967296 bytes to the "
         "end of the file, more than the 4294967295 bytes a data chunk can hold",
         {1 << 20}},
        {{"render", kPlugin, path("full.wav"), out},
         1,
         "cannot write " + out + ": " + std::to_string((maxData - 128) / 8) +
             " frames would take it past the 4 GiB a WAV file can hold",
         {1 << 20}},
        {{"render", kPlugin, path("ulaw.wav"), out},
         1,
         "ulaw.wav: U-Law is not supported (8-, 16-, 24- or 32-bit PCM, or 32- or 64-bit float)"},
        {{"render", kPlugin, path("alawx.wav"), out}, 1, "alawx.wav: A-Law is not supported"},
        {{"render", kPlugin, path("ima.wav"), out}, 1, "ima.wav: IMA ADPCM is not supported"},
        {{"render", kPlugin, path("ms.wav"), out}, 1, "ms.wav: Microsoft ADPCM is not supported"},
        {{"render", kPlugin, path("gsm.wav"), out}, 1, "gsm.wav: GSM 6.10 is not supported"},
        {{"render", kPlugin, path("aiff.wav"), out}, 1, "aiff.wav: not a WAV file"},
        {{"render", kPlugin, path("w64.wav"), out}, 1, "w64.wav: not a WAV file"},
        {{"render", kPlugin, path("flac.wav"), out}, 1, "flac.wav: not a WAV file"},
        {{"render", kPlugin, path("sixx.wav"), out}, 1, "6 channels; only mono and stereo are supported"},
        {{"render", kPlugin, path("22kx.wav"), out}, 1, "22050 Hz is not a sample rate the plug-in runs at"},
        {{"render", kPlugin, path("three.wav"), out}, 1, "3 channels; only mono and stereo are supported"},
        {{"render", kPlugin, path("22k.wav"), out}, 1, "22050 Hz is not a sample rate the plug-in runs at"},
        {{"render", kPlugin, in, out, "--set", "Volume=3"},
         1,
         "unknown parameter \"Volume\"; valid: lowClean (\"Low Clean\"), midClean (\"Mid Clean\"), highClean "
         "(\"High Clean\"), mix (\"Mix\"), MasterBypassID (\"Master Bypass\")"},
        {{"render", kPlugin, in, out, "--set", "Mix=loud"}, 1, "Mix cannot be set to \"loud\": " + range},
        {{"render", kPlugin, in, out, "--set", "Low Clean=1000"},
         1,
         "Low Clean cannot be set to \"1000\": " + range},
        {{"render", kPlugin, in, out, "--set", "Mix=-5"}, 1, "Mix cannot be set to \"-5\": " + range},
        {{"render", kPlugin, in, out, "--set", "Mix=101"}, 1, "Mix cannot be set to \"101\": " + range},
        {{"render", kPlugin, in, out, "--set", "Low Clean=70abc"}, 1, "Low Clean cannot be set to \"70abc\""},
        {{"render", kPlugin, in, out, "--set", "Mix=70 dB"}, 1, "Mix cannot be set to \"70 dB\""},
        {{"render", kPlugin, in, out, "--set", "Mix="}, 1, "Mix cannot be set to \"\""},
        {{"render", kPlugin, in, out, "--set", "Mix=inf"}, 1, "Mix cannot be set to \"inf\""},
        {{"render", kPlugin, in, out, "--set", "Mix=nan"}, 1, "Mix cannot be set to \"nan\""},
        {{"render", kPlugin, in, out, "--set", "Mix=0x10"}, 1, "Mix cannot be set to \"0x10\""},
        {{"render", kPlugin, in, out, "--set", "Mix=1e999"}, 1, "Mix cannot be set to \"1e999\""},
        {{"render", kPlugin, in, out, "--set", "Master Bypass=maybe"},
         1,
         "Master Bypass cannot be set to \"maybe\": it takes Off or On (or 0 or 1)"},
        {{"render", kPlugin, in, out, "--set", "Master Bypass=2"}, 1, "Master Bypass cannot be set to \"2\""},
        {{"render", kPlugin, in, in}, 1, "the output " + in + " is the same file as the input " + in},
        {{"render", kPlugin, in, path("hard.wav")}, 1, "hard.wav is the same file as the input " + in},
        {{"render", kPlugin, in, path("sym.wav")}, 1, "sym.wav is the same file as the input " + in},
        {{"render", kPlugin, path("sym.wav"), path("folder/../in.wav")}, 1, "is the same file as the input"},
        {{"render", kPlugin, in, out, "--save", in},
         1,
         "the --save file " + in + " is the same file as the input"},
        {{"render", kPlugin, in, out, "--save", path("./out.wav")},
         1,
         "is the same file as the output " + out},
        {{"render", kPlugin, in, path("new.wav"), "--save", path("folder/../new.wav")},
         1,
         "the --save file " + path("folder/../new.wav") + " is the same file as the output " +
             path("new.wav")},
        {{"render", kPlugin, in, path("zzzz.state"), "--load", path("zzzz.state")},
         1,
         "is the same file as the --load file"},
        {{"render", copy, in, copy}, 1, "is the same file as the plug-in library " + copy},
        {{"render", copy, in, out, "--save", copy}, 1, "is the same file as the plug-in library " + copy},
        {{"render", kPlugin, in, path("folder")},
         1,
         "cannot write " + path("folder") + ": it is a directory"},
        {{"render", kPlugin, in, out, "--save", path("folder")}, 1, "it is a directory"},
        {{"render", kPlugin, in, "/dev/null"}, 1, "cannot write /dev/null: it is not a regular file"},
        {{"screenshot", kPlugin, shot, "--set", "Mix=loud"}, 1, "Mix cannot be set to \"loud\": " + range},
        {{"screenshot", kPlugin, shot, "--set", "Volume=3"},
         1,
         "unknown parameter \"Volume\"; valid: lowClean"},
        {{"screenshot", kPlugin, shot, "--hover", "Volume"}, 1, "unknown knob \"Volume\""},
        {{"screenshot", kPlugin, path("folder")}, 1, "it is a directory"},
        {{"screenshot", copy, copy}, 1, "is the same file as the plug-in library"},
        {{"screenshot", path("missing.aaxdll"), shot}, 1, "missing.aaxdll: no such plug-in library"},
        {{"screenshot", kPlugin, shot, "--set", "mix"}, 2, "--set needs NAME=TEXT, not \"mix\""},
        {{"screenshot", kPlugin, shot, "--zoom", "2"}, 2, "unknown option --zoom"},
        {{"screenshot", kPlugin}, 2, "usage: corvale-host screenshot PLUGIN OUT.png"},
        // A full disk: files the command writes cannot grow past 4 KiB.
        {{"render", kPlugin, in, out, "--save", path("s.state")},
         1,
         "cannot write " + out + ": File too large",
         {4096}},
        {{"screenshot", kPlugin, shot}, 1, "cannot write " + shot + ": File too large", {4096}},
        {{"render", kPlugin, in, out, "--load", in}, 1, "in.wav: not a Corvale state file"},
        {{"render", kPlugin, in, out, "--load", path("cut.state")}, 1, "truncated state file"},
        {{"render", kPlugin, in, out, "--load", path("missing.state")}, 1, "missing.state: No such file"},
        {{"render", kPlugin, in, out, "--load", path("damaged.state")},
         1,
         "damaged.state: state file is damaged: its checksum does not match"},
        {{"render", kPlugin, in, out, "--load", dir.string()}, 1, "not a state file (not a regular file)"},
        {{"render", kPlugin, dir.string(), out}, 1, dir.string() + ": a directory, not a WAV file"},
        {{"render", kPlugin, in, out, "--load", path("zzzz.state")},
         1,
         "zzzz.state: the plug-in refused chunk 'zzzz'"},
        {{"render", kPlugin, in, out, "--save", path("no/such/dir.state")}, 1, "cannot write"},
        {{"render", kPlugin, in, path("no/such/dir.wav")}, 1, "cannot write"},
        {{"render", path("missing.aaxdll"), in, out}, 1, "missing.aaxdll: no such plug-in library"},
        {{"render", path("text.aaxdll"), in, out}, 1, "cannot load"},
        {{"render", kPlugin, in}, 2, "usage: corvale-host render PLUGIN IN.wav OUT.wav"},
        {{"render", kPlugin, in, out, "--block", "0"}, 2, "--block needs a number of frames from 1 to 4096"},
        {{"render", kPlugin, in, out, "--block", "4097"}, 2, "--block needs"},
        {{"render", kPlugin, in, out, "--block", "12x"}, 2, "--block needs"},
        {{"render", kPlugin, in, out, "--set"}, 2, "--set needs a value"},
        {{"render", kPlugin, in, out, "--set", "--help"}, 2, "--set needs NAME=TEXT, not \"--help\""},
        {{"render", kPlugin, in, out, "--set", "mix"}, 2, "--set needs NAME=TEXT, not \"mix\""},
        {{"render", kPlugin, in, out, "--gain", "3"}, 2, "unknown option --gain"},
        {{"describe", path("missing.aaxdll")}, 1, "no such plug-in library"},
        {{"describe", path("folder")}, 1, path("folder") + ": a directory, not a plug-in library"},
        {{"describe", "/dev/null"}, 1, "/dev/null: a character device, not a plug-in library"},
        {{"describe", library}, 1, notAPlugin},
        {{"render", path("folder"), in, out}, 1, path("folder") + ": a directory, not a plug-in library"},
        {{"render", library, in, out}, 1, notAPlugin},
        {{"screenshot", "/dev/null", shot}, 1, "/dev/null: a character device, not a plug-in library"},
        {{"screenshot", library, shot}, 1, notAPlugin},
        {{"screenshot", kPlugin, shot}, 1, "cannot open the X display :77", noSuchDisplay},
        {{"describe", "--xml", kPlugin}, 2, "unknown option --xml"},
        {{"describe"}, 2, "usage: corvale-host describe [--json] PLUGIN"},
        {{"play", kPlugin}, 2, "unknown command \"play\""},
        {{}, 2, "usage: corvale-host COMMAND"},
    };
    // Each case must fail with its status, give a line containing its message and print nothing on
    // standard output; a status of 1 means exactly one line, while a status of 2 may print more.
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args, c.inherited);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
        EXPECT_EQ(result.out, "") << what;
        if (c.status == 1)
        {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << what << "\n"
                                                                                 << result.err;
        }
        // The existing output, the input and the folder's listing stay as they were after every
        // case.
        EXPECT_EQ(readText(out), "precious") << what;
        EXPECT_EQ(readText(in), whole) << what;
        EXPECT_EQ(files(), before) << what;
    }
    // The cases that write onto the plug-in library's copy must have left it the size of the
    // library it was copied from.
    EXPECT_EQ(fs::file_size(copy), fs::file_size(kPlugin));
}

// Under a file-size limit (ulimit -f), with SIGXFSZ at its default as a
// shell leaves it, a write past the limit fails as a write to a full disk
// does: one line, exit 1, no temporary file, and the file that was there kept.
TEST_F(CommandLineOnDisplay, AWritePastTheFileSizeLimitFailsAsOnAFullDisk)
{
    // 4800 float stereo frames take 76800 bytes, far more than the 4096-byte limit.
    writeAudio(path("in.wav"), noise(2, 4800, 2), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::string out = path("out.wav"), shot = path("shot.png");
    writeText(out, "precious");
    writeText(shot, "precious");
    const std::set<std::string> before = files();
    Inherited limited;
    limited.fileSizeLimit = 4096;
    // At its default SIGXFSZ ends a process that writes past the limit; the expected status 1 and
    // message require the command to receive the failure as a write error instead.
    limited.fileSizeSignalAtDefault = true;
    const struct
    {
        std::vector<std::string> args;
        std::string output;
        std::string reason; // the render's, as libsndfile words it
    } cases[] = {
        {{"render", kPlugin, path("in.wav"), out}, out, "File too large"},
        {{"screenshot", kPlugin, shot}, shot, "File too large"},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args, limited);
        EXPECT_EQ(result.status, 1) << what << "\n" << result.err;
        // The same message a full disk gives, naming the command and the file it could not write.
        EXPECT_EQ(result.err,
                  "corvale-host " + c.args[0] + ": cannot write " + c.output + ": " + c.reason + "\n")
            << what;
        // The file that was there is kept and no temporary file stays beside it.
        EXPECT_EQ(readText(c.output), "precious") << what;
        EXPECT_EQ(files(), before) << what;
    }
}

// Every file a command writes may have a name as long as the file system
// allows (255 bytes), though the temporary file made beside it adds to the
// name; a name over that is refused at once.
TEST_F(CommandLineOnDisplay, NamesUpToTheLongestAllowedAreWritten)
{
    // The lengths below assume the usual name limit of 255 bytes.
    ASSERT_EQ(pathconf(dir.c_str(), _PC_NAME_MAX), 255);
    writeAudio(path("in.wav"), noise(1, 1000, 3), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Bytes of a name before its ending: 'n's, or 'n' and two-byte characters.
    const auto named = [](size_t bytes, const std::string& ending, bool twoByte)
    {
        const size_t stem = bytes - ending.size();
        std::string name(twoByte ? stem % 2 : stem, 'n');
        while (name.size() < stem)
            name += "\xC3\xBC"; // u with diaeresis
        return name + ending;
    };
    const struct
    {
        size_t bytes;
        bool twoByte;
    } lengths[] = {{244, false}, {245, false}, {255, false}, {255, true}};
    for (const auto& length : lengths)
    {
        const std::string out = named(length.bytes, ".wav", length.twoByte),
                          state = named(length.bytes, ".state", length.twoByte),
                          shot = named(length.bytes, ".png", length.twoByte);
        const std::string what =
            std::to_string(length.bytes) + (length.twoByte ? " bytes, two-byte" : " bytes");
        // One run writes both the audio and the state file under long names.
        Result result = run({"render", kPlugin, path("in.wav"), path(out), "--save", path(state)});
        EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
        result = run({"screenshot", kPlugin, path(shot)});
        EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
        EXPECT_EQ(readAudio(path(out)).info.frames, 1000) << what;
        EXPECT_EQ(readText(path(state)).compare(0, 4, "CRVS"), 0) << what;
        EXPECT_EQ(readPng(path(shot)).width, 700) << what;
        // Exactly these four files remain, so no temporary file was left behind.
        EXPECT_EQ(files(), (std::set<std::string>{"in.wav", out, state, shot})) << what;
        for (const auto& name : {out, state, shot})
            fs::remove(path(name));
    }

    // 256 bytes: one over the limit.
    const std::string over = path(named(256, ".wav", false));
    const Result result = run({"render", kPlugin, path("in.wav"), over});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "corvale-host render: cannot write " + over + ": File name too long\n");
    // The refused name leaves nothing behind.
    EXPECT_EQ(files(), (std::set<std::string>{"in.wav"}));
}

// "--" ends the options: the words after it are files, also those that
// begin with '-', and a --help or -h there is a name, not a request for help.
// A word that begins with a single '-' (but -h) is a file anywhere.
TEST_F(CommandLineOnDisplay, DoubleDashEndsTheOptions)
{
    writeAudio(path("in.wav"), noise(1, 1000, 4), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Names relative to the test's folder, as a user types them there.
    const InFolder inTestsFolder(dir);
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string written; // the file the command wrote, or its line on standard error
    } cases[] = {
        {{"render", kPlugin, "in.wav", "--", "-out.wav"}, 0, "-out.wav"},
        {{"render", kPlugin, "--", "in.wav", "--help"}, 0, "--help"},
        {{"render", kPlugin, "in.wav", "--bypass", "--", "--bypass"}, 0, "--bypass"},
        {{"render", kPlugin, "in.wav", "a.wav", "--", "--bypass"},
         2,
         "corvale-host render: usage: corvale-host render PLUGIN IN.wav OUT.wav"},
        {{"screenshot", kPlugin, "--", "-h"}, 0, "-h"},
        {{"render", kPlugin, "in.wav", "-dash.wav"}, 0, "-dash.wav"},
        {{"render", "--", kPlugin, "in.wav", "--block=64"}, 0, "--block=64"},
        {{"describe", "--", "--json"}, 1, "corvale-host describe: --json: no such plug-in library\n"},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        // A command that succeeded printed no usage and wrote the named file in the folder.
        if (c.status == 0)
        {
            EXPECT_EQ(result.err, "") << what;
            EXPECT_TRUE(fs::is_regular_file(dir / c.written)) << what;
            EXPECT_EQ(result.out.find("usage"), std::string::npos) << what;
        }
        else
            EXPECT_EQ(result.err.rfind(c.written, 0), 0u) << what << "\n" << result.err;
    }
    EXPECT_EQ(readAudio(path("-out.wav")).info.frames, 1000);
    EXPECT_EQ(readPng(path("-h")).width, 700);
    // Each name that looks like an option was written as a file.
    EXPECT_EQ(files(), (std::set<std::string>{"in.wav", "-out.wav", "--help", "--bypass", "-h", "-dash.wav",
                                              "--block=64"}));
}

TEST_F(CommandLine, AReplacedFileKeepsItsPermissionsAndALinkIsWrittenThrough)
{
    const Audio input = noise(1, 1000, 4);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Bypassed with mix at 0, so the output equals the float input.
    const std::vector<std::string> unchanged{"--bypass", "--set", "mix=0"};
    const auto render = [&](const std::string& out, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"render", kPlugin, path("in.wav"), out};
        args.insert(args.end(), unchanged.begin(), unchanged.end());
        args.insert(args.end(), more.begin(), more.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, 0) << result.err;
    };
    // Only the permission bits, without the file type or other bits.
    const auto permissions = [&](const std::string& name)
    { return fs::status(path(name)).permissions() & fs::perms::all; };
    using fs::perms;

    writeText(path("out.wav"), "old");
    // The existing file's 0640 must survive its replacement.
    fs::permissions(path("out.wav"), perms::owner_read | perms::owner_write | perms::group_read);
    render(path("out.wav"));
    EXPECT_EQ(readAudio(path("out.wav")).audio, input);
    EXPECT_EQ(permissions("out.wav"), perms::owner_read | perms::owner_write | perms::group_read);

    // A new file gets what the umask leaves.
    const mode_t mask = umask(0);
    umask(mask);
    render(path("new.wav"));
    // A new file gets 0666 less the umask; with 022 that is 0644.
    EXPECT_EQ(permissions("new.wav"), static_cast<perms>(0666 & ~mask));

    fs::create_directory(path("elsewhere"));
    writeText(path("elsewhere/target.wav"), "old");
    fs::permissions(path("elsewhere/target.wav"), perms::owner_read | perms::owner_write);
    // A relative link into another folder.
    fs::create_symlink("elsewhere/target.wav", path("link.wav"));
    render(path("link.wav"), {"--save", path("s.state")});
    // The link stays a link to the same target, and the target is written with its own 0600 kept.
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    EXPECT_EQ(fs::read_symlink(path("link.wav")), "elsewhere/target.wav");
    EXPECT_EQ(readAudio(path("elsewhere/target.wav")).audio, input);
    EXPECT_EQ(permissions("elsewhere/target.wav"), perms::owner_read | perms::owner_write);

    // --load and --save may name one file: it is read first and written at the end.
    const std::string saved = readText(path("s.state"));
    // The state is read before rendering and written after, so naming one file for both ends with
    // the same bytes.
    render(path("out.wav"), {"--load", path("s.state"), "--save", path("s.state")});
    EXPECT_EQ(readText(path("s.state")), saved);

    // No temporary files remain, and the link's target was written in its own folder.
    EXPECT_EQ(files(),
              (std::set<std::string>{"elsewhere", "in.wav", "link.wav", "new.wav", "out.wav", "s.state"}));
    EXPECT_EQ(fs::directory_iterator(path("elsewhere"))->path().filename(), "target.wav");
}

// When the second of two results cannot be moved into place, the message
// says that the first was written; when the first cannot, that nothing was.
// The render is stopped while it runs, and the place taken by a folder.
TEST_F(CommandLine, AFailedMoveSaysWhichFileWasWritten)
{
    // Two seconds at 96000 Hz rendered one frame at a time, so the render is still running when it
    // is stopped.
    const int frames = 96000 * 2;
    writeAudio(path("in.wav"), noise(2, frames, 8), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string out = path("out.wav"), state = path("s.state");
    const struct
    {
        std::string taken;
        std::string message;
    } cases[] = {
        {state,
         out + " was written, but " + state + " was not: cannot move the new file onto it: Is a directory"},
        {out, "cannot move the new file onto " + out + ": Is a directory; nothing was written"},
    };
    for (const auto& c : cases)
    {
        fs::remove_all(out);
        fs::remove_all(state);
        // start launches the command without waiting, so it can be stopped mid-render.
        const pid_t pid = start({"render", kPlugin, path("in.wav"), out, "--block", "1", "--save", state});
        // While the command is stopped, a folder is made where one of its results must go, then
        // SIGCONT resumes it.
        ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << "the render ended before it was stopped";
        fs::create_directory(c.taken);
        kill(pid, SIGCONT);
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, "corvale-host render: " + c.message + "\n");
        // The audio exists as a file only when the state file's place was taken, since the audio
        // is moved into place first.
        EXPECT_EQ(fs::exists(out) && !fs::is_directory(out), c.taken == state) << c.message;
        if (c.taken == state)
            EXPECT_EQ(readAudio(out).info.frames, frames);
        else
            EXPECT_FALSE(fs::exists(state));
        // Neither failure leaves a temporary file.
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
}

TEST_F(CommandLine, ProgressShowsOnATerminalForLongFilesOnly)
{
    // 12 seconds of silence, enough for progress to be shown.
    writeAudio(path("long.wav"), Audio(1, std::vector<float>(44100 * 12)), 44100,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // One second, too short for progress.
    writeAudio(path("short.wav"), Audio(1, std::vector<float>(44100)), 44100,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    Result result = runOnTerminal({"render", kPlugin, path("long.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("100%"), std::string::npos) << result.err;
    // Off a terminal even a long render prints nothing.
    result = run({"render", kPlugin, path("long.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // On a terminal a short file shows no progress either.
    result = runOnTerminal({"render", kPlugin, path("short.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}
