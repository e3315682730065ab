// What a WAV file's tags, header and sizes come back as through
// corvale-host render: every text tag whole, whatever its length and place;
// a data chunk of unknown or zero size read to the end of the file; an
// extensible header's channel mask and valid bits; and the WAV writer's
// guard against more audio than a WAV file can hold.

#include "CommandLineFixture.h"
#include "InfoLists.h"

#include "WavFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace corvale::host;

namespace
{
// libsndfile reads no INFO text of 2046 characters or more, nor any after it.
constexpr size_t kLongTag = 2046;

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
    for (const auto& layout : layouts)
        for (const bool big : {false, true})
        {
            const std::string what = std::string(layout.what) + (big ? ", RIFX" : "");
            RawWav input;
            input.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | (big ? SF_ENDIAN_BIG : 0);
            input.info.channels = 2;
            input.info.samplerate = 48000;
            input.samples = rawNoise(input.info.format, 2 * 500, 5);
            writeRaw(path("in.wav"), input);
            std::string bytes = readText(path("in.wav"));
            bytes.insert(dataChunkAt(bytes), infoList(layout.entries, big));
            bytes = withRiffSize(bytes);
            writeText(path("in.wav"), bytes);
            const std::map<int, std::string> tags(layout.entries.begin(), layout.entries.end());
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
            std::vector<FileChunk> expected;
            for (const FileChunk& each : walkWav(bytes, what + ", the input"))
                if (each.id != "LIST")
                    expected.push_back(each);
            expected.push_back({"LIST", infoBody(inOrder, big)});
            EXPECT_EQ(walkWav(readText(path("out.wav")), what), expected) << what;
            const RawWav rendered = readRaw(path("out.wav"));
            EXPECT_EQ(rendered.samples, input.samples) << what;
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
    const struct
    {
        const char* what;
        std::string dataSize, riffSize; // as left, when not 0xFFFFFFFF
    } sizes[] = {
        {"unknown sizes", "\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF"},
        {"data and RIFF size 0", std::string(4, '\0'), std::string(4, '\0')},
        {"data size 0", std::string(4, '\0'), ""},
    };
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
                             SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_24})
        for (const auto& size : sizes)
        {
            const std::string what = std::string(size.what) + ", format " + std::to_string(format);
            RawWav input;
            input.info.format = format;
            input.info.channels = 2;
            input.info.samplerate = 48000;
            input.samples = rawNoise(format, 2 * 1234, 8);
            input.tags = kTags;
            writeRaw(path("in.wav"), input);
            input = readRaw(path("in.wav"));

            std::string bytes = readText(path("in.wav"));
            bytes.replace(dataChunkAt(bytes) + 4, 4, size.dataSize);
            if (!size.riffSize.empty())
                bytes.replace(4, 4, size.riffSize);
            writeText(path("in.wav"), bytes + "\x01\x02\x03"); // less than a frame

            const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
            ASSERT_EQ(result.status, 0) << what << ": " << result.err;
            const RawWav rendered = readRaw(path("out.wav"));
            EXPECT_EQ(rendered.info.format, format) << what;
            EXPECT_EQ(rendered.info.frames, 1234) << what;
            EXPECT_EQ(rendered.tags, input.tags) << what;
            EXPECT_EQ(rendered.samples, input.samples) << what;
        }

    const InfoEntries entries(kTags.begin(), kTags.end());
    RawWav empty;
    empty.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    empty.info.channels = 2;
    empty.info.samplerate = 48000;
    writeRaw(path("tagged.wav"), empty);
    writeText(path("tagged.wav"), withRiffSize(readText(path("tagged.wav")) + infoList(entries, false)));
    empty.tags = kTags;
    writeRaw(path("last.wav"), empty); // its tags before the data chunk, which ends the file
    for (const char* name : {"tagged.wav", "last.wav"})
    {
        const RawWav tagged = readRaw(path(name));
        ASSERT_EQ(tagged.tags.size(), kTags.size()) << name;
        const Result result = run({"render", kPlugin, path(name), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        const RawWav rendered = readRaw(path("out.wav"));
        EXPECT_EQ(rendered.info.channels, 2) << name;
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
        ASSERT_EQ(bytes.compare(12, 4, "fmt "), 0);
        bytes.replace(validBitsAt, 2, std::string("\x14\0", 2)); // 20
        bytes.replace(maskAt, 4, fieldOf(c.mask, 4));
        writeText(path("in.wav"), bytes);

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        const std::string out = readText(path("out.wav"));
        ASSERT_EQ(out.compare(12, 4, "fmt "), 0);
        EXPECT_EQ(fieldAt(out, 20, 2), 0xFFFEu) << what;
        EXPECT_EQ(fieldAt(out, maskAt), c.rendered) << what;
        EXPECT_EQ(fieldAt(out, validBitsAt, 2), 24u) << what;
        EXPECT_EQ(readRaw(path("out.wav")).samples, input.samples) << what;
    }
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
    info.format = WavSampleFormat::Float64; // 16 bytes a frame: 2^28 frames are 4 GiB
    const Audio audio = noise(2, 1000, 6);
    const float* readable[] = {audio[0].data(), audio[1].data()};
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* const unreadable = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unreadable, MAP_FAILED);
    const float* refused[] = {static_cast<const float*>(unreadable), static_cast<const float*>(unreadable)};
    {
        WavWriter writer(::open(path("out.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), path("out.wav"),
                         info);
        writer.write(readable, 1000);
        try
        {
            writer.write(refused, (int32_t{1} << 28) - 1000);
            ADD_FAILURE() << "4 GiB of audio were taken";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what())
                          .find("cannot write " + path("out.wav") + ": " + std::to_string(1 << 28) +
                                " frames would take it past the 4 GiB a WAV file can hold"),
                      0u)
                << error.what();
        }
        writer.close();
    }
    munmap(unreadable, page);
    const WavContents written = readAudio(path("out.wav"));
    EXPECT_EQ(written.info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    EXPECT_EQ(written.audio, audio);
}
