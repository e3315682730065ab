// What the writers of WAV streams leave in them, read through a pipe and
// saved; "-" on the command line; and a stream's long tags and a data
// chunk left at size 0, read as a file's.

#include "CommandLineFixture.h"
#include "InfoLists.h"

#include "WavFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

using namespace corvale::host;

namespace
{
constexpr int kRate = 48000;

// An extensible fmt chunk's body (WAVE_FORMAT_EXTENSIBLE), of PCM (tag 1)
// or floats (tag 3) for the channels' usual speakers.
std::string extensibleFmtBody(int channels, int bits, uint16_t tag)
{
    return fmtBody(0xFFFE, channels, bits,
                   fieldOf(22, 2) + fieldOf(bits, 2) + fieldOf(channels == 1 ? 0x4 : 0x3, 4) +
                       fieldOf(tag, 4) + std::string("\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 12));
}

int bitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    default:
        return 32;
    }
}

// A WAV file: its RIFF size, then its chunks up to the data chunk's header,
// whose size follows, then the audio.
std::string wavFile(uint32_t riffSize, const std::string& chunks, uint32_t dataSize, const std::string& audio)
{
    return "RIFF" + fieldOf(riffSize, 4) + "WAVE" + chunks + "data" + fieldOf(dataSize, 4) + audio;
}

// The RIFF size of a whole file whose data chunk has the size it says.
uint32_t riffSizeOf(const std::string& chunks, uint32_t dataSize)
{
    return static_cast<uint32_t>(4 + chunks.size() + 8 + dataSize + dataSize % 2);
}

// What each writer writes to a pipe, as experiments with them show; `audio`
// is the samples' bytes.
using Writer = std::string (*)(int channels, int format, const std::string& audio);

// sox: a data size of 0x7FFFF000 cut down to whole frames and a RIFF size
// to match; an extensible header beyond 16 bits and a plain one with a fact
// chunk for floats.
std::string soxStream(int channels, int format, const std::string& audio)
{
    const int bits = bitsOf(format), frameBytes = channels * bits / 8;
    const uint32_t size = 0x7FFFF000 / frameBytes * frameBytes;
    const std::string fact = chunk("fact", fieldOf(size / frameBytes, 4));
    const std::string chunks = isFloatFormat(format)
                                   ? chunk("fmt ", fmtBody(3, channels, bits, fieldOf(0, 2))) + fact
                               : bits > 16 ? chunk("fmt ", extensibleFmtBody(channels, bits, 1)) + fact
                                           : chunk("fmt ", fmtBody(1, channels, bits));
    return wavFile(riffSizeOf(chunks, size), chunks, size, audio);
}

// ffmpeg: both sizes 0xFFFFFFFF, an extensible header beyond 16 bits, and
// its name in an INFO list before the audio.
std::string ffmpegStream(int channels, int format, const std::string& audio)
{
    const int bits = bitsOf(format);
    const std::string fmt = bits > 16 ? extensibleFmtBody(channels, bits, isFloatFormat(format) ? 3 : 1)
                                      : fmtBody(1, channels, bits);
    const std::string chunks =
        chunk("fmt ", fmt) + chunk("LIST", "INFO" + chunk("ISFT", std::string("Lavf59.27.100\0", 14)));
    return wavFile(0xFFFFFFFF, chunks, 0xFFFFFFFF, audio);
}

// libsndfile, which writes no WAV file to a pipe, leaves a file it has not
// finished with a RIFF size of 8 and a data size of 0, its fact and PEAK
// chunks empty.
std::string libsndfileUnfinished(int channels, int format, const std::string& audio)
{
    const std::string chunks = chunk("fmt ", extensibleFmtBody(channels, bitsOf(format), 3)) +
                               chunk("fact", fieldOf(0, 4)) +
                               chunk("PEAK", fieldOf(1, 4) + fieldOf(0, 4) + std::string(8 * channels, '\0'));
    return wavFile(8, chunks, 0, audio);
}

// Python's wave module: the sizes of the frames written at once (or of
// those it was told of).
std::string pythonWave(int channels, int format, const std::string& audio)
{
    const std::string chunks = chunk("fmt ", fmtBody(1, channels, bitsOf(format)));
    const auto size = static_cast<uint32_t>(audio.size());
    return wavFile(riffSizeOf(chunks, size), chunks, size, audio);
}

} // namespace

class StreamedInput : public CommandLine
{
protected:
    // How a render gets its input.
    enum class Way
    {
        PipedAsDash,     // cat FILE | corvale-host render PLUGIN - OUT
        PipedAsDevStdin, // cat FILE | corvale-host render PLUGIN /dev/stdin OUT
        Saved,           // corvale-host render PLUGIN FILE OUT
    };
    static constexpr Way kWays[] = {Way::PipedAsDash, Way::PipedAsDevStdin, Way::Saved};
    static const char* wayText(Way way)
    {
        return way == Way::PipedAsDash       ? "piped as -"
               : way == Way::PipedAsDevStdin ? "piped as /dev/stdin"
                                             : "saved";
    }

    // Renders the bytes, bypassed, to out.wav.
    Result render(Way way, const std::string& bytes) const
    {
        if (way == Way::Saved)
        {
            writeText(path("in.wav"), bytes);
            return run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        }
        Feeder feeder(bytes);
        Inherited inherited;
        inherited.standardInput = feeder.readEnd();
        const pid_t pid = start(
            {"render", kPlugin, way == Way::PipedAsDash ? "-" : "/dev/stdin", path("out.wav"), "--bypass"},
            inherited);
        feeder.closeReadEnd();
        return finish(pid);
    }
};

// What sox, ffmpeg, libsndfile and Python's wave module leave in a stream
// renders, through a pipe and saved to a file: sox's data size 0x7FFFF000
// (cut down to whole frames: 0x7FFFEFFF for 3-byte frames, an odd size) and
// ffmpeg's 0xFFFFFFFF say "unknown", as does libsndfile's 0 before the
// audio. Other data sizes past what the file holds are refused as truncated.
TEST_F(StreamedInput, EveryWritersStreamRendersThroughAPipeAndSaved)
{
    const struct
    {
        const char* what;
        Writer writer;
        int channels, format, frames;
    } writers[] = {
        {"sox, 16-bit stereo", soxStream, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000},
        {"sox, 24-bit mono", soxStream, 1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 1001},
        {"sox, 24-bit stereo", soxStream, 2, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 1000},
        {"sox, 32-bit float stereo", soxStream, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000},
        {"ffmpeg, 16-bit stereo", ffmpegStream, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000},
        {"ffmpeg, 32-bit float stereo", ffmpegStream, 2, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1000},
        {"libsndfile unfinished, 32-bit float stereo", libsndfileUnfinished, 2,
         SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1000},
        {"Python's wave, 16-bit stereo", pythonWave, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000},
    };
    for (const auto& w : writers)
    {
        // The samples as libsndfile writes them, and their bytes.
        RawWav input;
        input.info.format = w.format;
        input.info.channels = w.channels;
        input.info.samplerate = kRate;
        input.samples = rawNoise(w.format, static_cast<size_t>(w.channels * w.frames), 5);
        writeRaw(path("truth.wav"), input);
        input = readRaw(path("truth.wav"));
        const std::string truth = readText(path("truth.wav"));
        const size_t data = dataChunkAt(truth);
        const std::string audio = truth.substr(data + 8, fieldAt(truth, data + 4));
        const std::string bytes = w.writer(w.channels, w.format, audio);
        for (const Way way : kWays)
        {
            const std::string what = std::string(w.what) + ", " + wayText(way);
            fs::remove(path("out.wav"));
            const Result result = render(way, bytes);
            ASSERT_EQ(result.status, 0) << what << "\n" << result.err;
            const RawWav rendered = readRaw(path("out.wav"));
            EXPECT_EQ(rendered.info.format, w.format) << what;
            EXPECT_EQ(rendered.info.frames, w.frames) << what;
            EXPECT_EQ(rendered.samples, input.samples) << what;
        }
    }

    RawWav input;
    input.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    input.info.channels = 2;
    input.info.samplerate = kRate;
    input.samples = rawNoise(input.info.format, 2000, 6);
    writeRaw(path("truth.wav"), input);
    const std::string truth = readText(path("truth.wav"));
    const size_t data = dataChunkAt(truth);
    const std::string chunks = truth.substr(12, data - 12), audio = truth.substr(data + 8);
    const uint32_t told = 4 * 1500; // Python's wave, told of more frames than it wrote
    for (const uint32_t size : {0x7FFFF001u, 0x7FFFEFFCu, 0x80000000u, told})
        for (const Way way : kWays)
        {
            const std::string what = std::to_string(size) + ", " + wayText(way);
            const Result result = render(way, wavFile(riffSizeOf(chunks, size), chunks, size, audio));
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_NE(result.err.find(": truncated WAV file: its data chunk claims " + std::to_string(size) +
                                      " bytes, the file holds " + std::to_string(audio.size()) + "\n"),
                      std::string::npos)
                << what << "\n"
                << result.err;
        }
}

// sox's size of a stream is also "unknown" where the stream ran longer
// (sparse files, whose audio takes no disk): the audio reaches to the end
// when no chunk follows the size, or to the chunks after it, and a data
// chunk that can hold no more is refused. A data chunk of just that size,
// alone or followed by chunks, is read as it says.
TEST_F(StreamedInput, SoxsSizeOfAStreamThatRanLongerReachesToTheEnd)
{
    const uint32_t sox = 0x7FFFF000;
    const std::string chunks = chunk("fmt ", fmtBody(1, 2, 16));
    const std::string tags = chunk("LIST", "INFO" + chunk("INAM", std::string("Take 3\0", 7)));
    const struct
    {
        const char* what;
        uint64_t audioBytes;
        std::string after;
        int64_t frames; // -1: refused
    } cases[] = {
        {"4000 bytes longer", uint64_t{sox} + 4000, "", (int64_t{sox} + 4000) / 4},
        {"past what a data chunk holds", 0x100000000ull, "", -1},
        {"all there is", sox, "", sox / 4},
        {"followed by tags", sox, tags, sox / 4},
        {"4000 bytes longer, followed by tags", uint64_t{sox} + 4000, tags, (int64_t{sox} + 4000) / 4},
    };
    for (const auto& c : cases)
    {
        const std::string header = wavFile(riffSizeOf(chunks, sox), chunks, sox, "");
        writeText(path("in.wav"), header);
        fs::resize_file(path("in.wav"), header.size() + c.audioBytes);
        if (!c.after.empty())
        {
            std::ofstream(path("in.wav"), std::ios::binary | std::ios::in | std::ios::ate) << c.after;
        }
        if (c.frames < 0)
        {
            try
            {
                const WavReader reader(path("in.wav"));
                ADD_FAILURE() << c.what << ": read";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(
                    std::string(error.what()),
                    path("in.wav") + ": too large for a WAV file: its data chunk of unknown size runs " +
                        std::to_string(c.audioBytes) +
                        " bytes to the end of the file, more than the 4294967295 bytes a data chunk can "
                        "hold")
                    << c.what;
            }
            continue;
        }
        const WavReader reader(path("in.wav"));
        EXPECT_EQ(reader.info().frames, c.frames) << c.what;
        EXPECT_EQ(reader.info().infoItems.size(), c.after.empty() ? 0u : 1u) << c.what;
    }
}

// "-" as the input reads standard input, a pipe or a file; as the output
// or the --save file, and as screenshot's PNG, it is refused at once, as a
// bad command line is, before anything is read. The checks that keep an
// output from replacing the input take "-" as standard input: a file named
// "-" is a file like any other, and standard input read from the output is
// refused.
TEST_F(StreamedInput, DashIsStandardInputAndNoOutput)
{
    writeAudio(path("in.wav"), noise(2, 1000, 4), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string bytes = readText(path("in.wav"));
    const InFolder inTestsFolder(dir);

    // Standard input a file.
    const int in = ::open("in.wav", O_RDONLY | O_CLOEXEC);
    Inherited fromFile;
    fromFile.standardInput = in;
    Result result = run({"render", kPlugin, "-", "out.wav", "--bypass"}, fromFile);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAudio("out.wav").audio, readAudio("in.wav").audio);
    ::close(in);

    // Standard input open for writing only (a shell's 0>>in.wav), a file or
    // a pipe's end, cannot be read.
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    for (const int writeOnly : {::open("in.wav", O_WRONLY | O_APPEND | O_CLOEXEC), ends[1]})
    {
        Inherited writing;
        writing.standardInput = writeOnly;
        result = run({"render", kPlugin, "-", "out.wav", "--bypass"}, writing);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "corvale-host render: -: standard input is not open for reading\n");
        ::close(writeOnly);
    }
    ::close(ends[0]);
    EXPECT_EQ(readText("in.wav"), bytes);

    // A stream that cannot be kept names the folder $TMPDIR gives on one
    // line, whatever its name holds.
    {
        Feeder feeder(bytes);
        Inherited kept;
        kept.standardInput = feeder.readEnd();
        kept.environment.push_back("TMPDIR=" + path("no\nsuch"));
        const pid_t pid = start({"render", kPlugin, "-", "out.wav", "--bypass"}, kept);
        feeder.closeReadEnd();
        result = finish(pid);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "corvale-host render: -: cannot keep what it streams for reading (in '" +
                                  path("no") + "'$'\\n''such'): No such file or directory\n");
    }

    // A file named "-" and standard input, which the checks tell apart.
    writeText("-", "old");
    Feeder feeder(bytes);
    Inherited piped;
    piped.standardInput = feeder.readEnd();
    const pid_t pid = start({"render", kPlugin, "-", "./-", "--bypass"}, piped);
    feeder.closeReadEnd();
    result = finish(pid);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAudio("./-").audio, readAudio("in.wav").audio); // sf_open reads "-" as standard input
    result = run({"render", kPlugin, "./-", "out.wav", "--bypass"});
    EXPECT_EQ(result.status, 0) << result.err;

    const int out = ::open("out.wav", O_RDONLY | O_CLOEXEC);
    Inherited fromOutput;
    fromOutput.standardInput = out;
    const std::string rendered = readText("out.wav");
    result = run({"render", kPlugin, "-", "out.wav"}, fromOutput);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "corvale-host render: the output out.wav is the same file as the input - (standard input)\n");
    EXPECT_EQ(readText("out.wav"), rendered);
    ::close(out);

    const std::string writesFiles = "\": the command writes files, not standard output\n";
    const struct
    {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"render", kPlugin, "in.wav", "-"},
         "corvale-host render: name a file for the output in place of \"-" + writesFiles},
        {{"render", kPlugin, "-", "-"},
         "corvale-host render: name a file for the output in place of \"-" + writesFiles},
        {{"render", kPlugin, "-", "new.wav", "--save", "-"},
         "corvale-host render: name a file for --save in place of \"-" + writesFiles},
        {{"screenshot", kPlugin, "-"},
         "corvale-host screenshot: name a file for the PNG in place of \"-" + writesFiles},
    };
    fs::remove("-");
    const std::set<std::string> before = files();
    for (const auto& c : refused)
    {
        const std::string what = ::testing::PrintToString(c.args);
        // What it reads is a pipe that the test holds open, whose bytes stay.
        int ends[2] = {-1, -1};
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(::write(ends[1], "RIFF", 4), 4);
        Inherited inherited;
        inherited.standardInput = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
        inherited.noDisplay = true;
        result = run(c.args, inherited);
        EXPECT_EQ(result.status, 2) << what;
        EXPECT_EQ(result.err, c.err) << what;
        char left[8] = {};
        EXPECT_EQ(::read(inherited.standardInput, left, sizeof left), 4) << what;
        EXPECT_EQ(files(), before) << what;
        for (const int fd : {ends[0], ends[1], inherited.standardInput})
            ::close(fd);
    }
}

// "-" reads standard input from where it stands, as sox, ffmpeg and cat
// do: of two WAV files one after the other in a file, the second when the
// first has been read (`(dd bs=N count=1 of=/dev/null; corvale-host render
// PLUGIN - out.wav) < two.wav`), with its chunks; also where the second's
// writer left out a pad byte before its audio.
TEST_F(StreamedInput, DashReadsStandardInputFromWhereItStands)
{
    writeAudio(path("first.wav"), noise(1, 1000, 8), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    RawWav second;
    second.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    second.info.channels = 2;
    second.info.samplerate = kRate;
    second.samples = rawNoise(second.info.format, 2 * 1500, 9);
    writeRaw(path("second.wav"), second);
    const std::string first = readText(path("first.wav")), audio = readText(path("second.wav"));
    const size_t data = dataChunkAt(audio);
    const std::string odd = unpaddedChunk("Zq9x", "odd!!");
    const std::string ixml = chunk("iXML", "<BWFXML/>");
    for (const bool padded : {true, false})
    {
        const std::string what = padded ? "padded" : "a pad byte left out";
        const std::string bytes = withRiffSize(
            audio.substr(0, data) + odd + (padded ? std::string(1, '\0') : "") + audio.substr(data) + ixml);
        writeText(path("two.wav"), first + bytes);
        const int in = ::open(path("two.wav").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0) << what;
        ASSERT_EQ(lseek(in, static_cast<off_t>(first.size()), SEEK_SET), static_cast<off_t>(first.size()))
            << what;
        Inherited inherited;
        inherited.standardInput = in;
        const Result result = run({"render", kPlugin, "-", path("out.wav"), "--bypass"}, inherited);
        ::close(in);
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        EXPECT_EQ(result.err, "") << what;
        EXPECT_EQ(readRaw(path("out.wav")).samples, second.samples) << what;
        const std::vector<FileChunk> chunks = walkWav(readText(path("out.wav")), what);
        ASSERT_EQ(chunks.size(), 4u) << what;
        EXPECT_EQ(chunks[1], (FileChunk{"Zq9x", "odd!!"})) << what;
        EXPECT_EQ(chunks[3], (FileChunk{"iXML", "<BWFXML/>"})) << what;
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
    input = readRaw(path("in.wav"));
    const InfoEntries entries{
        {SF_STR_TITLE, "Take 3"}, {SF_STR_COMMENT, longText(3000, 'c')}, {SF_STR_ARTIST, "Someone"}};
    std::string bytes = readText(path("in.wav"));
    bytes.insert(dataChunkAt(bytes), infoList(entries, false));
    bytes.replace(dataChunkAt(bytes) + 4, 4, std::string(4, '\0'));
    bytes.replace(4, 4, std::string(4, '\0'));
    const Result result = runFeedingFifo(path("in.fifo"), bytes,
                                         {"render", kPlugin, path("in.fifo"), path("out.wav"), "--bypass"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readRaw(path("out.wav")).samples, input.samples);
    const std::vector<FileChunk> chunks = walkWav(readText(path("out.wav")));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back(), (FileChunk{"LIST", infoBody({entries[0], entries[2], entries[1]}, false)}));
}
