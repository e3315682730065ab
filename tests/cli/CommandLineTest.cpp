// corvale-host as users run it: the built binary on WAV and state files the
// tests write. Rendering gives what the host stand-in's instance gives,
// every uncompressed WAV kind comes out as it went in, with its tags, state
// round-trips, and every bad input ends with one line on standard error, a
// non-zero exit and the output file as it was.

#include "HostFixture.h"

#include "HostSession.h"
#include "PluginInstance.h"
#include "Screenshot.h"
#include "StateFile.h"
#include "WavFile.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <random>
#include <set>
#include <sstream>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace corvale::host;

namespace
{
const std::string kPlugin = CORVALE_PLUGIN_AAXDLL;

struct Result
{
    int status = -1;
    std::string out, err;
};

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Planar audio.
using Audio = std::vector<std::vector<float>>;

Audio noise(int channels, int frames, uint32_t seed, float amplitude = 0.5f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    Audio audio(channels, std::vector<float>(frames));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = sample(random);
    return audio;
}

// Writes audio in a libsndfile format; PCM samples are whole steps of the
// format so that they read back exactly.
void writeAudio(const fs::path& path, const Audio& audio, int rate, int format)
{
    SF_INFO info{};
    info.channels = static_cast<int>(audio.size());
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const size_t frames = audio.empty() ? 0 : audio[0].size();
    std::vector<float> interleaved(frames * audio.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < audio.size(); ++c)
            interleaved[i * audio.size() + c] = audio[c][i];
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)),
              static_cast<sf_count_t>(frames));
    sf_close(file);
}

struct WavContents
{
    SF_INFO info{};
    Audio audio;
};

WavContents readAudio(const fs::path& path)
{
    WavContents contents;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &contents.info);
    if (file == nullptr)
        return contents;
    std::vector<float> interleaved(static_cast<size_t>(contents.info.frames * contents.info.channels));
    sf_readf_float(file, interleaved.data(), contents.info.frames);
    sf_close(file);
    contents.audio.assign(contents.info.channels, std::vector<float>(contents.info.frames));
    for (sf_count_t i = 0; i < contents.info.frames; ++i)
        for (int c = 0; c < contents.info.channels; ++c)
            contents.audio[c][i] = interleaved[i * contents.info.channels + c];
    return contents;
}

// A WAV file's samples as libsndfile gives them unconverted: PCM as its
// 32-bit integers (the sample in the top bits), floats as doubles;
// interleaved. Tags by libsndfile's string id.
struct RawWav
{
    SF_INFO info{};
    std::vector<double> samples;
    std::map<int, std::string> tags;
};

bool isFloatFormat(int format)
{
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

void writeRaw(const fs::path& path, const RawWav& wav)
{
    SF_INFO info = wav.info;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    for (const auto& [kind, text] : wav.tags)
        EXPECT_EQ(sf_set_string(file, kind, text.c_str()), 0) << kind;
    const sf_count_t frames = static_cast<sf_count_t>(wav.samples.size()) / info.channels;
    if (isFloatFormat(info.format))
        EXPECT_EQ(sf_writef_double(file, wav.samples.data(), frames), frames);
    else
    {
        const std::vector<int> ints(wav.samples.begin(), wav.samples.end());
        EXPECT_EQ(sf_writef_int(file, ints.data(), frames), frames);
    }
    sf_close(file);
}

RawWav readRaw(const fs::path& path)
{
    RawWav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr)
        return wav;
    const auto count = static_cast<size_t>(wav.info.frames * wav.info.channels);
    if (isFloatFormat(wav.info.format))
    {
        wav.samples.resize(count);
        sf_readf_double(file, wav.samples.data(), wav.info.frames);
    }
    else
    {
        std::vector<int> ints(count);
        sf_readf_int(file, ints.data(), wav.info.frames);
        wav.samples.assign(ints.begin(), ints.end());
    }
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file, kind))
            wav.tags[kind] = text;
    sf_close(file);
    return wav;
}

// Every text tag libsndfile keeps in a WAV file (it has no place for a
// licence there).
const std::map<int, std::string> kTags{{SF_STR_TITLE, "Take 3"},
                                       {SF_STR_COPYRIGHT, "(c) 2024 Someone"},
                                       {SF_STR_SOFTWARE, "Recorder 2"},
                                       {SF_STR_ARTIST, "Someone"},
                                       {SF_STR_COMMENT, "rough mix, für später"},
                                       {SF_STR_DATE, "2024-05-01"},
                                       {SF_STR_ALBUM, "Sessions"},
                                       {SF_STR_TRACKNUMBER, "7"},
                                       {SF_STR_GENRE, "Speech"}};

// Random samples of a libsndfile format as RawWav holds them, the lowest and
// highest values first.
std::vector<double> rawNoise(int format, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<double> samples(count);
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_FLOAT:
    {
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (auto& s : samples)
            s = sample(random);
        samples[0] = -1.0;
        samples[1] = 1.5; // floats keep what lies beyond full scale
        break;
    }
    case SF_FORMAT_DOUBLE:
    {
        std::uniform_real_distribution<double> sample(-1.0, 1.0);
        for (auto& s : samples)
            s = sample(random);
        samples[0] = -1.0;
        samples[1] = 1.0 - 1e-12;
        break;
    }
    default:
    {
        const int bits = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8   ? 8
                         : (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 16
                         : (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 24
                                                                            : 32;
        const int64_t low = -(int64_t{1} << (bits - 1)), high = -low - 1;
        std::uniform_int_distribution<int64_t> step(low, high);
        for (auto& s : samples)
            s = static_cast<double>(step(random) * (int64_t{1} << (32 - bits)));
        samples[0] = static_cast<double>(low * (int64_t{1} << (32 - bits)));
        samples[1] = static_cast<double>(high * (int64_t{1} << (32 - bits)));
    }
    }
    return samples;
}

// A sample as it comes out of a bypassed render: 32-bit PCM and 64-bit
// float pass through the plug-in's 32-bit floats; the other kinds are exact.
double throughFloat(int format, double sample)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_32:
    {
        const double scale = 2147483648.0;
        const double read = static_cast<float>(sample / scale);
        return std::min(std::nearbyint(read * scale), scale - 1.0);
    }
    case SF_FORMAT_DOUBLE:
        return static_cast<float>(sample);
    default:
        return sample;
    }
}

// A WAV file's field of `width` bytes at `at`, in the file's byte order
// (RIFX: big-endian).
uint32_t fieldAt(const std::string& bytes, size_t at, size_t width = 4)
{
    const bool big = bytes.compare(0, 4, "RIFX") == 0;
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << 8 * (big ? width - 1 - i : i);
    return value;
}

// A 16- or 32-bit big-endian field.
std::string bigEndian(uint32_t value, int bytes)
{
    std::string field;
    for (int i = bytes - 1; i >= 0; --i)
        field += static_cast<char>(value >> 8 * i & 0xFF);
    return field;
}

// Where a WAV file's data chunk starts (its "data" id).
size_t dataChunkAt(const std::string& bytes)
{
    size_t at = 12;
    while (bytes.compare(at, 4, "data") != 0)
    {
        const uint32_t size = fieldAt(bytes, at + 4);
        at += 8 + size + (size & 1);
        EXPECT_LT(at + 8, bytes.size());
    }
    return at;
}

// A WAV file as streaming writers leave it: its RIFF and data sizes say
// "unknown" (0xFFFFFFFF).
std::string asStreamed(std::string bytes)
{
    bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
    bytes.replace(dataChunkAt(bytes) + 4, 4, "\xFF\xFF\xFF\xFF");
    return bytes;
}

// libsndfile writes RIFX with a plain header only, and reads it with an
// extensible one: a RIFX file it wrote, its fmt chunk (the first) made
// WAVE_FORMAT_EXTENSIBLE.
std::string asRifxExtensible(const std::string& bytes)
{
    EXPECT_EQ(bytes.compare(0, 4, "RIFX"), 0);
    EXPECT_EQ(bytes.compare(12, 4, "fmt "), 0);
    const uint32_t size = fieldAt(bytes, 16);
    const uint32_t tag = fieldAt(bytes, 20, 2), channels = fieldAt(bytes, 22, 2),
                   bits = fieldAt(bytes, 34, 2);
    // The tag, then channels, rate, bytes a second, block and bits as they were;
    // valid bits, the speakers, and the encoding's GUID (its tag first).
    const std::string fmt = bigEndian(0xFFFE, 2) + bytes.substr(22, 14) + bigEndian(22, 2) +
                            bigEndian(bits, 2) + bigEndian(channels == 1 ? 0x4 : 0x3, 4) + bigEndian(tag, 4) +
                            bigEndian(0, 2) + bigEndian(0x10, 2) +
                            std::string("\x80\0\0\xAA\0\x38\x9B\x71", 8);
    std::string extensible = bytes.substr(0, 16) + bigEndian(static_cast<uint32_t>(fmt.size()), 4) + fmt +
                             bytes.substr(20 + size + (size & 1));
    extensible.replace(4, 4, bigEndian(static_cast<uint32_t>(extensible.size() - 8), 4));
    return extensible;
}
} // namespace

// What a child inherits beside its arguments.
struct Inherited
{
    // A limit on the size of files it writes; with SIGXFSZ ignored, a
    // write past it fails with EFBIG, as a write to a full disk fails.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // SIGHUP ignored, as under nohup.
    bool hangupIgnored = false;
    // No $DISPLAY, so that a screenshot starts a display of its own.
    bool noDisplay = false;
    // A session of its own (its id the child's), in which all it starts
    // can be found.
    bool ownSession = false;
    // A descriptor for its standard output in place of a file.
    int standardOutput = -1;
};

class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("corvale-cli-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts corvale-host with the arguments; standard output and error go
    // to files, or standard error to the terminal `terminal` when given.
    pid_t start(const std::vector<std::string>& args, const Inherited& inherited = {}, int terminal = -1,
                int closedInChild = -1) const
    {
        std::vector<std::string> argv{CORVALE_HOST_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inherited.standardOutput >= 0)
            posix_spawn_file_actions_adddup2(&actions, inherited.standardOutput, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / ".stdout").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (inherited.ownSession)
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        std::vector<char*> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!inherited.noDisplay || std::strncmp(*variable, "DISPLAY=", 8) != 0)
                environment.push_back(*variable);
        environment.push_back(nullptr);
        if (terminal >= 0)
        {
            posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
            posix_spawn_file_actions_addclose(&actions, closedInChild);
        }
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / ".stderr").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Limits and ignored signals pass to the child; they are set here
        // only while it is made.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit ours = limit;
        struct sigaction fileSize
        {
        }, hangup{}, ignore{};
        ignore.sa_handler = SIG_IGN;
        if (inherited.fileSizeLimit != RLIM_INFINITY)
        {
            limit.rlim_cur = inherited.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
            sigaction(SIGXFSZ, &ignore, &fileSize);
        }
        if (inherited.hangupIgnored)
            sigaction(SIGHUP, &ignore, &hangup);
        pid_t pid = 0;
        EXPECT_EQ(
            posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environment.data()),
            0);
        if (inherited.fileSizeLimit != RLIM_INFINITY)
        {
            setrlimit(RLIMIT_FSIZE, &ours);
            sigaction(SIGXFSZ, &fileSize, nullptr);
        }
        if (inherited.hangupIgnored)
            sigaction(SIGHUP, &hangup, nullptr);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits for a child that start() made and takes what it wrote.
    Result finish(pid_t pid) const
    {
        int status = 0;
        waitpid(pid, &status, 0);
        Result result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = readText(dir / ".stdout");
        result.err = readText(dir / ".stderr");
        fs::remove(dir / ".stdout");
        fs::remove(dir / ".stderr");
        return result;
    }

    // Runs corvale-host with the arguments to its end.
    Result run(const std::vector<std::string>& args, const Inherited& inherited = {}) const
    {
        return finish(start(args, inherited));
    }

    // As run(), with standard error on a terminal.
    Result runOnTerminal(const std::vector<std::string>& args) const
    {
        int master = -1, terminal = -1;
        EXPECT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
        const pid_t pid = start(args, {}, terminal, master);
        close(terminal);
        std::string err;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(master, buffer, sizeof buffer)) > 0)
            err.append(buffer, static_cast<size_t>(n));
        close(master);
        Result result = finish(pid);
        result.err = err;
        return result;
    }

    // Waits until a render has made its temporary output file ("NAME.tmp-"),
    // then stops it (SIGSTOP); false when it ended first.
    bool stopWhileRendering(pid_t pid, const std::string& output) const
    {
        return stopWhen(pid, [&] { return temporaryFileOf(output); });
    }

    // Waits until `reached` holds for a child that start() made, then stops
    // it (SIGSTOP), and checks again once it is stopped; false when it ended
    // first.
    bool stopWhen(pid_t pid, const std::function<bool()>& reached) const
    {
        while (true)
        {
            int status = 0;
            if (!reached())
            {
                if (waitpid(pid, &status, WNOHANG) != 0)
                    return false;
                usleep(200);
                continue;
            }
            kill(pid, SIGSTOP);
            if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
                return false;
            if (reached())
                return true;
            kill(pid, SIGCONT);
        }
    }

    // Whether a temporary file of the output ("NAME.tmp-") is there.
    bool temporaryFileOf(const std::string& output) const
    {
        for (const auto& name : files())
            if (name.rfind(output + ".tmp-", 0) == 0)
                return true;
        return false;
    }

    // The names of the files in the test's directory.
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(CommandLine, RenderGivesWhatTheHostsInstanceGives)
{
    const int channels = 2, frames = 3000, block = 256; // the last block is short
    const Audio input = noise(channels, frames, 11);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set", "Low Clean=100",
                               "--set", "mix=70", "--block", std::to_string(block)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const WavContents rendered = readAudio(path("out.wav"));
    EXPECT_EQ(rendered.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(rendered.info.samplerate, 48000);

    Host host;
    Audio expected(channels, std::vector<float>(frames));
    {
        HostSession session(host, kPlugin);
        ASSERT_EQ(session.startup(), 0);
        ASSERT_EQ(session.registerPlugin(), 0);
        PluginInstance instance(session, channels, 48000.0f);
        ASSERT_EQ(instance.initialize(), 0);
        ASSERT_EQ(instance.setFromText("lowClean", "100"), 0);
        ASSERT_EQ(instance.setFromText("mix", "70"), 0);
        for (int start = 0; start < frames; start += block)
        {
            const float* in[2] = {input[0].data() + start, input[1].data() + start};
            float* out[2] = {expected[0].data() + start, expected[1].data() + start};
            instance.process(in, out, std::min(block, frames - start));
        }
    }
    ASSERT_NE(expected, input) << "the settings change the audio";
    EXPECT_EQ(rendered.audio, expected);
}

// Bypassed, every kind gives its samples back; rendered with settings, the
// same samples in every header and byte order give the same samples.
TEST_F(CommandLine, EveryUncompressedKindComesOutAsItWentIn)
{
    const struct
    {
        const char* what;
        int subtype;
    } kinds[] = {
        {"8-bit PCM", SF_FORMAT_PCM_U8},   {"16-bit PCM", SF_FORMAT_PCM_16},
        {"24-bit PCM", SF_FORMAT_PCM_24},  {"32-bit PCM", SF_FORMAT_PCM_32},
        {"32-bit float", SF_FORMAT_FLOAT}, {"64-bit float", SF_FORMAT_DOUBLE},
    };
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
    uint32_t seed = 0;
    for (const auto& kind : kinds)
        for (const int channels : {1, 2})
            for (const int rate : {44100, 96000})
            {
                const std::vector<double> samples = rawNoise(kind.subtype, 1500 * channels, ++seed);
                std::vector<double> wetSamples; // the first container's, for the others
                for (const auto& container : containers)
                {
                    const std::string what = std::string(kind.what) + container.what + ", " +
                                             std::to_string(channels) + " channels, " + std::to_string(rate) +
                                             " Hz";
                    RawWav input;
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
                    input = readRaw(path("in.wav"));
                    ASSERT_EQ(input.info.format, container.format | kind.subtype) << what;
                    ASSERT_EQ(input.tags.size(), kTags.size()) << what;
                    ASSERT_EQ(input.samples, samples) << what;

                    Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    EXPECT_EQ(result.err, "") << what;
                    const RawWav rendered = readRaw(path("out.wav"));
                    EXPECT_EQ(rendered.info.format, container.rendered | kind.subtype) << what;
                    EXPECT_EQ(rendered.info.samplerate, rate) << what;
                    EXPECT_EQ(rendered.info.channels, channels) << what;
                    EXPECT_EQ(rendered.info.frames, input.info.frames) << what;
                    EXPECT_EQ(rendered.tags, input.tags) << what;
                    std::vector<double> expected = input.samples;
                    for (auto& sample : expected)
                        sample = throughFloat(input.info.format, sample);
                    if (kind.subtype == SF_FORMAT_PCM_32 || kind.subtype == SF_FORMAT_DOUBLE)
                    {
                        EXPECT_NE(expected, input.samples)
                            << what << ": the noise has finer steps than floats";
                    }
                    EXPECT_EQ(rendered.samples, expected) << what;

                    result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set",
                                  "Low Clean=100", "--set", "mix=40"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    const RawWav wet = readRaw(path("out.wav"));
                    EXPECT_EQ(wet.info.format, container.rendered | kind.subtype) << what;
                    if (wetSamples.empty())
                    {
                        wetSamples = wet.samples;
                        EXPECT_NE(wetSamples, expected) << what << ": the settings change the audio";
                    }
                    EXPECT_EQ(wet.samples, wetSamples) << what;
                }
            }
}

TEST_F(CommandLine, AWavOfUnknownSizeReadsToTheEnd)
{
    // Streaming writers leave the sizes at 0xFFFFFFFF: the data reach to the
    // end of the file, and a last frame cut short is left out.
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
                             SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_24})
    {
        RawWav input;
        input.info.format = format;
        input.info.channels = 2;
        input.info.samplerate = 48000;
        input.samples = rawNoise(format, 2 * 1234, 8);
        input.tags = kTags;
        writeRaw(path("in.wav"), input);
        input = readRaw(path("in.wav"));

        writeText(path("in.wav"), asStreamed(readText(path("in.wav"))) + "\x01\x02\x03"); // less than a frame

        const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
        ASSERT_EQ(result.status, 0) << format << ": " << result.err;
        const RawWav rendered = readRaw(path("out.wav"));
        EXPECT_EQ(rendered.info.format, format);
        EXPECT_EQ(rendered.info.frames, 1234);
        EXPECT_EQ(rendered.tags, input.tags);
        EXPECT_EQ(rendered.samples, input.samples);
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

TEST_F(CommandLine, PcmOutputIsClippedAndSaysSo)
{
    // With every band at 100 and no wet signal, the make-up gain (0.45 dB)
    // lifts a full-scale signal over full scale.
    Audio input(1, std::vector<float>(4800, 1.0f - 1.0f / 32768.0f));
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set", "lowClean=100",
                               "--set", "midClean=100", "--set", "highClean=100", "--set", "mix=0"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("samples clipped to the range of 16-bit PCM"), std::string::npos) << result.err;
    const WavContents rendered = readAudio(path("out.wav"));
    ASSERT_EQ(rendered.audio.size(), 1u);
    EXPECT_EQ(*std::max_element(rendered.audio[0].begin(), rendered.audio[0].end()), 32767.0f / 32768.0f);
}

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

TEST_F(CommandLine, BadInputIsOneLineAndLeavesTheOutputAsItWas)
{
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
    writeText(path("cut.wav"), whole.substr(0, whole.size() - 1000));
    writeAudio(path("x.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE);
    const std::string wholeExtensible = readText(path("x.wav"));
    fs::remove(path("x.wav"));
    writeText(path("cutx.wav"), wholeExtensible.substr(0, wholeExtensible.size() - 1));
    writeAudio(path("x.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_24);
    const std::string wholeRifx = readText(path("x.wav"));
    fs::remove(path("x.wav"));
    writeText(path("cutrifx.wav"), wholeRifx.substr(0, wholeRifx.size() - 1000));
    // Streamed stereo files whose audio (sparse: it takes no disk) runs past
    // the 0xFFFFFFFF bytes a data chunk can hold, and one that stops short of
    // them by less than its tags take, which its output cannot hold.
    const uint64_t maxData = 0xFFFFFFFF;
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
    writeStreamed("huge.wav", SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_16, {}, maxData + 1);
    writeStreamed("full.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kTags, maxData - 128);
    // A RIFF size left unknown says nothing of the data chunk's size.
    writeText(path("cutriff.wav"), "RIFF\xFF\xFF\xFF\xFF" + whole.substr(8, whole.size() - 1008));
    writeText(path("header.wav"), whole.substr(0, 20));
    writeText(path("empty.wav"), "");
    writeText(path("text.aaxdll"), "not a library");
    writeText(path("cut.state"),
              std::string("CRVS\x01\0\0\0\x02\0\0\0", 12)); // two chunks announced, none there
    StateFile refused;
    refused.chunks.push_back({0x7A7A7A7A, 1, {1, 2, 3}, ""});
    const auto refusedBytes = serializeStateFile(refused);
    writeText(path("zzzz.state"), std::string(refusedBytes.begin(), refusedBytes.end()));
    StateFile damaged;
    damaged.chunks.push_back({0x656C636B, 1, std::vector<uint8_t>(40, 7), ""});
    auto damagedBytes = serializeStateFile(damaged);
    damagedBytes[30] ^= 0x40;
    writeText(path("damaged.state"), std::string(damagedBytes.begin(), damagedBytes.end()));
    writeText(path("out.wav"), "precious");
    // Other names of the input, a folder, and a plug-in library of the test's own.
    fs::create_hard_link(path("in.wav"), path("hard.wav"));
    fs::create_symlink("in.wav", path("sym.wav"));
    fs::create_directory(path("folder"));
    fs::copy_file(kPlugin, path("copy.aaxdll"));
    const std::set<std::string> before = files();

    const std::string in = path("in.wav"), out = path("out.wav"), copy = path("copy.aaxdll"),
                      shot = path("shot.png");
    const std::string range = "it takes a number from 0 to 100 %";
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
        {{"render", kPlugin, path("header.wav"), out}, 1, "header.wav: not a readable WAV file"},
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
         "end of the file, more than the 4294967295 bytes (4 GiB) a data chunk can hold",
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
         "cannot write " + out + ": System error : File too large",
         {4096}},
        {{"screenshot", kPlugin, shot}, 1, "cannot write " + shot + ": File too large", {4096}},
        {{"render", kPlugin, in, out, "--load", in}, 1, "in.wav: not a Corvale state file"},
        {{"render", kPlugin, in, out, "--load", path("cut.state")}, 1, "truncated state file"},
        {{"render", kPlugin, in, out, "--load", path("missing.state")}, 1, "missing.state: No such file"},
        {{"render", kPlugin, in, out, "--load", path("damaged.state")},
         1,
         "damaged.state: state file is damaged: its checksum does not match"},
        {{"render", kPlugin, in, out, "--load", dir.string()}, 1, "not a state file (not a regular file)"},
        {{"render", kPlugin, dir.string(), out}, 1, "not a readable WAV file"},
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
        {{"describe", "--xml", kPlugin}, 2, "unknown option --xml"},
        {{"describe"}, 2, "usage: corvale-host describe [--json] PLUGIN"},
        {{"play", kPlugin}, 2, "unknown command \"play\""},
        {{}, 2, "usage: corvale-host COMMAND"},
    };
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
        EXPECT_EQ(readText(out), "precious") << what;
        EXPECT_EQ(readText(in), whole) << what;
        EXPECT_EQ(files(), before) << what;
    }
    EXPECT_EQ(fs::file_size(copy), fs::file_size(kPlugin));
}

// An interrupt removes the temporary files and ends the render as the signal
// does; a hang-up that was ignored when the render started (nohup) stays
// ignored, and the render completes. The render is stopped while it runs,
// so the signal always arrives mid-render.
TEST_F(CommandLine, InterruptsEndARenderCleanlyUnlessTheyWereIgnored)
{
    // One frame a block makes the render last long enough to be stopped.
    const int frames = 96000 * 2;
    writeAudio(path("in.wav"), noise(2, frames, 2), 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const struct
    {
        int signal;
        bool hangupIgnored;
        bool completes;
    } cases[] = {
        {SIGTERM, false, false}, {SIGINT, false, false}, {SIGHUP, false, false}, {SIGHUP, true, true}};
    for (const auto& c : cases)
    {
        const std::string what =
            std::string(strsignal(c.signal)) + (c.hangupIgnored ? ", hang-up ignored" : "");
        writeText(path("out.wav"), "precious");
        fs::remove(path("s.state"));
        const std::set<std::string> before = files();

        const pid_t pid = start(
            {"render", kPlugin, path("in.wav"), path("out.wav"), "--block", "1", "--save", path("s.state")},
            {RLIM_INFINITY, c.hangupIgnored});
        ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << what << ": the render ended before it was stopped";
        kill(pid, c.signal);
        kill(pid, SIGCONT);
        const Result result = finish(pid);
        if (c.completes)
        {
            EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
            EXPECT_EQ(readAudio(path("out.wav")).info.frames, frames) << what;
            EXPECT_TRUE(fs::exists(path("s.state"))) << what;
        }
        else
        {
            EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
            EXPECT_EQ(files(), before) << what;
            EXPECT_EQ(readText(path("out.wav")), "precious") << what;
        }
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << what << ": " << name;
    }
}

TEST_F(CommandLine, AReplacedFileKeepsItsPermissionsAndALinkIsWrittenThrough)
{
    const Audio input = noise(1, 1000, 4);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::vector<std::string> unchanged{"--bypass", "--set", "mix=0"};
    const auto render = [&](const std::string& out, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"render", kPlugin, path("in.wav"), out};
        args.insert(args.end(), unchanged.begin(), unchanged.end());
        args.insert(args.end(), more.begin(), more.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, 0) << result.err;
    };
    const auto permissions = [&](const std::string& name)
    { return fs::status(path(name)).permissions() & fs::perms::all; };
    using fs::perms;

    writeText(path("out.wav"), "old");
    fs::permissions(path("out.wav"), perms::owner_read | perms::owner_write | perms::group_read);
    render(path("out.wav"));
    EXPECT_EQ(readAudio(path("out.wav")).audio, input);
    EXPECT_EQ(permissions("out.wav"), perms::owner_read | perms::owner_write | perms::group_read);

    // A new file gets what the umask leaves.
    const mode_t mask = umask(0);
    umask(mask);
    render(path("new.wav"));
    EXPECT_EQ(permissions("new.wav"), static_cast<perms>(0666 & ~mask));

    fs::create_directory(path("elsewhere"));
    writeText(path("elsewhere/target.wav"), "old");
    fs::permissions(path("elsewhere/target.wav"), perms::owner_read | perms::owner_write);
    fs::create_symlink("elsewhere/target.wav", path("link.wav"));
    render(path("link.wav"), {"--save", path("s.state")});
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    EXPECT_EQ(fs::read_symlink(path("link.wav")), "elsewhere/target.wav");
    EXPECT_EQ(readAudio(path("elsewhere/target.wav")).audio, input);
    EXPECT_EQ(permissions("elsewhere/target.wav"), perms::owner_read | perms::owner_write);

    // --load and --save may name one file: it is read first and written at the end.
    const std::string saved = readText(path("s.state"));
    render(path("out.wav"), {"--load", path("s.state"), "--save", path("s.state")});
    EXPECT_EQ(readText(path("s.state")), saved);

    EXPECT_EQ(files(),
              (std::set<std::string>{"elsewhere", "in.wav", "link.wav", "new.wav", "out.wav", "s.state"}));
    EXPECT_EQ(fs::directory_iterator(path("elsewhere"))->path().filename(), "target.wav");
}

// When the second of two results cannot be moved into place, the message
// says that the first was written; when the first cannot, that nothing was.
// The render is stopped while it runs, and the place taken by a folder.
TEST_F(CommandLine, AFailedMoveSaysWhichFileWasWritten)
{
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
        const pid_t pid = start({"render", kPlugin, path("in.wav"), out, "--block", "1", "--save", state});
        ASSERT_TRUE(stopWhileRendering(pid, "out.wav")) << "the render ended before it was stopped";
        fs::create_directory(c.taken);
        kill(pid, SIGCONT);
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, "corvale-host render: " + c.message + "\n");
        EXPECT_EQ(fs::exists(out) && !fs::is_directory(out), c.taken == state) << c.message;
        if (c.taken == state)
            EXPECT_EQ(readAudio(out).info.frames, frames);
        else
            EXPECT_FALSE(fs::exists(state));
        for (const auto& name : files())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput)
{
    const struct
    {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"render", "--help"},
         {"usage: corvale-host render PLUGIN IN.wav OUT.wav", "--set NAME=TEXT", "--bypass", "--block N",
          "--load FILE", "--save FILE", "--help", "Exit status"}},
        {{"render", kPlugin, "in.wav", "--set", "mix=1", "-h"}, {"usage: corvale-host render"}},
        {{"describe", "--help"}, {"usage: corvale-host describe [--json] PLUGIN", "--json", "Exit status"}},
        {{"screenshot", "--help"},
         {"usage: corvale-host screenshot PLUGIN OUT.png", "--set NAME=TEXT", "--hover NAME", "Exit status"}},
        {{"--help"}, {"usage: corvale-host COMMAND", "render PLUGIN IN.wav OUT.wav"}},
        {{"--version"}, {std::string("corvale-host ") + CORVALE_VERSION + "\n"}},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 0) << what;
        EXPECT_EQ(result.err, "") << what;
        for (const auto& expected : c.expected)
            EXPECT_NE(result.out.find(expected), std::string::npos) << what << ": " << expected << "\n"
                                                                    << result.out;
    }
}

TEST_F(CommandLine, DescribeGivesTheRegisteredDescriptionAndTheParameters)
{
    const Result json = run({"describe", "--json", kPlugin});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto description = nlohmann::json::parse(json.out);
    EXPECT_EQ(description["manufacturer"], "Tarnwell");
    EXPECT_EQ(description["package_version"], 0x10200);
    EXPECT_FALSE(description["package_names"].empty());
    ASSERT_EQ(description["effects"].size(), 1u);
    const auto& effect = description["effects"][0];
    EXPECT_EQ(effect["id"], "com.Tarnwell.Corvale");
    EXPECT_EQ(effect["names"][0], "Corvale");
    EXPECT_EQ(effect["category"], 0x2040);
    ASSERT_EQ(effect["components"].size(), 2u);
    const int stems[] = {0x00001, 0x10002}; // mono, then stereo
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& component = effect["components"][i];
        EXPECT_EQ(component["input_stem"], stems[i]);
        EXPECT_EQ(component["output_stem"], stems[i]);
        EXPECT_EQ(component["properties"]["11"], 0x54726E77); // manufacturer 'Trnw'
        EXPECT_EQ(component["properties"]["12"], 0x4372766C); // product 'Crvl'
        EXPECT_EQ(component["properties"]["51"], stems[i]);
    }
    std::vector<std::string> ids, names;
    for (const auto& parameter : description["parameters"])
    {
        ids.push_back(parameter["id"]);
        names.push_back(parameter["name"]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"lowClean", "midClean", "highClean", "mix", "MasterBypassID"}));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Low Clean", "Mid Clean", "High Clean", "Mix", "Master Bypass"}));
    EXPECT_EQ(description["parameters"][3]["default"], 1.0);
    EXPECT_EQ(description["parameters"][3]["default_text"], "100.00");
    EXPECT_EQ(description["parameters"][4]["steps"], 2);

    // Names and texts beside the numbers.
    EXPECT_EQ(effect["category_names"], nlohmann::json({"Harmonic", "Effect"}));
    const auto& stereo = effect["components"][1];
    EXPECT_EQ(stereo["input_stem_name"], "stereo");
    EXPECT_EQ(stereo["property_names"]["11"], "ManufacturerID");
    EXPECT_EQ(stereo["property_texts"]["11"], "'Trnw'");
    EXPECT_EQ(stereo["property_texts"]["12"], "'Crvl'");
    EXPECT_EQ(stereo["property_texts"]["52"], "stereo");
    EXPECT_EQ(stereo["property_texts"]["60"], "yes");
    const auto& mix = description["parameters"][3];
    EXPECT_EQ(mix["min_text"], "0");
    EXPECT_EQ(mix["max_text"], "100.00");
    EXPECT_EQ(mix["unit"], "");
    EXPECT_FALSE(mix.contains("step_texts"));
    EXPECT_EQ(description["parameters"][4]["step_texts"], nlohmann::json({"Off", "On"}));

    const Result text = run({"describe", kPlugin});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* expected :
         {"com.Tarnwell.Corvale", "category 0x2040 (Harmonic, Effect)", "component 2: stereo in, stereo out"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    // Each property by name, then its number and its value as it reads; the
    // columns' runs of spaces squeezed to one.
    std::string squeezed;
    for (const char c : text.out)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    for (const char* expected :
         {"ManufacturerID 11 'Trnw'\n", "ProductID 12 'Crvl'\n", "PlugInID_Native 13 'jccc'\n",
          "InputStemFormat 51 mono\n", "OutputStemFormat 52 stereo\n", "CanBypass 60 yes\n",
          // id, name, range, unit (none), default, steps
          " lowClean Low Clean 0 to 100.00 - 0 2048\n", " mix Mix 0 to 100.00 - 100.00 2048\n",
          " MasterBypassID Master Bypass Off, On - Off 2\n"})
        EXPECT_NE(squeezed.find(expected), std::string::npos) << expected << "\n" << text.out;
}

TEST_F(CommandLine, ProgressShowsOnATerminalForLongFilesOnly)
{
    writeAudio(path("long.wav"), Audio(1, std::vector<float>(44100 * 12)), 44100,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio(path("short.wav"), Audio(1, std::vector<float>(44100)), 44100,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    Result result = runOnTerminal({"render", kPlugin, path("long.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("100%"), std::string::npos) << result.err;
    result = run({"render", kPlugin, path("long.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    result = runOnTerminal({"render", kPlugin, path("short.wav"), path("out.wav")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// Standard output that cannot be written fails the command with one line
// that says why, also when the command did its work (the screenshot stays).
// A command that prints nothing does not fail, and a closed pipe ends the
// command by SIGPIPE, as it ends other tools.
TEST_F(CommandLine, StandardOutputThatCannotBeWrittenIsAFailure)
{
    writeAudio(path("in.wav"), noise(1, 1000, 5), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    close(pipeEnds[0]);
    const int closedPipe = pipeEnds[1];
    const std::string fullLine = "corvale-host: cannot write standard output: No space left on device\n";
    const struct
    {
        std::vector<std::string> args;
        int standardOutput;
        int status;
        std::string err;
        bool noDisplay = false;
    } cases[] = {
        {{"describe", kPlugin}, full, 1, fullLine},
        {{"describe", "--json", kPlugin}, full, 1, fullLine},
        {{"--help"}, full, 1, fullLine},
        {{"help"}, full, 1, fullLine},
        {{"--version"}, full, 1, fullLine},
        {{"describe", "--help"}, full, 1, fullLine},
        {{"render", "--help"}, full, 1, fullLine},
        {{"screenshot", "--help"}, full, 1, fullLine},
        {{"screenshot", kPlugin, path("shot.png")}, full, 1, fullLine, true},
        {{"render", kPlugin, path("in.wav"), path("out.wav")}, full, 0, ""},
        {{"describe", kPlugin}, closedPipe, 128 + SIGPIPE, ""},
    };
    for (const auto& c : cases)
    {
        const std::string what =
            ::testing::PrintToString(c.args) + (c.standardOutput == full ? "" : " | closed");
        Inherited inherited;
        inherited.standardOutput = c.standardOutput;
        inherited.noDisplay = c.noDisplay;
        const Result result = run(c.args, inherited);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        EXPECT_EQ(result.err, c.err) << what;
    }
    close(full);
    close(closedPipe);
    EXPECT_EQ(readPng(path("shot.png")).width, 700);
    EXPECT_EQ(readAudio(path("out.wav")).info.frames, 1000);
}

namespace
{
// A file of /proc, which is gone, or cannot be read, when its process is.
std::string procText(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return n < 0 ? std::string() : text;
}

// A process as /proc shows it.
struct ProcessEntry
{
    pid_t pid;
    char state;
    std::string name;
};

// The processes, zombies included, in a session.
std::vector<ProcessEntry> sessionProcesses(pid_t session)
{
    std::vector<ProcessEntry> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error))
    {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = procText(entry.path() / "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue; // gone meanwhile
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long parent = 0, group = 0, inSession = 0;
        fields >> state >> parent >> group >> inSession;
        if (inSession == session)
            found.push_back({std::stoi(pid), state, stat.substr(open + 1, close - open - 1)});
    }
    return found;
}

std::string listed(const std::vector<ProcessEntry>& processes)
{
    std::string text;
    for (const auto& process : processes)
        text += " " + process.name + " (" + std::to_string(process.pid) + ", " + process.state + ")";
    return text;
}

// The X server among a session's processes, or 0.
pid_t xServerIn(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            return process.pid;
    return 0;
}

// The threads of a process.
std::vector<pid_t> threadsOf(pid_t pid)
{
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        threads.push_back(std::stoi(entry.path().filename().string()));
    return threads;
}

// The inodes of the sockets a process holds open.
std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// The bound Unix sockets of the system that are in the file system: path by
// socket inode.
std::map<std::string, std::string> unixSocketPaths()
{
    std::map<std::string, std::string> paths;
    std::istringstream table(procText("/proc/net/unix"));
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path;
        if (!path.empty() && path.front() == '/')
            paths[inode] = path;
    }
    return paths;
}

// Waits until a process that need not be the test's child has ended; a
// minute only keeps a test from hanging.
bool waitUntilEnded(pid_t pid)
{
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return errno == ESRCH;
    pollfd readable{ended, POLLIN, 0};
    const bool done = poll(&readable, 1, 60000) == 1;
    close(ended);
    return done;
}

// What remains of a session whose first process has ended: an X server, even
// one that has ended and is not waited for (the command waits for its own),
// and any process still running once those that end by themselves have (the
// plug-in's framework asks gsettings for the desktop's theme). A process
// that has ended is waited for by the system's init, or not at all in some
// containers.
std::vector<ProcessEntry> leftOfSession(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name != "Xvfb" && process.state != 'Z')
            waitUntilEnded(process.pid);
    std::vector<ProcessEntry> left;
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb" || process.state != 'Z')
            left.push_back(process);
    return left;
}

// A file as it is now: another file made at its path since is not the same.
struct FileIdentity
{
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};

    static std::optional<FileIdentity> of(const std::string& path)
    {
        struct stat status
        {
        };
        if (::stat(path.c_str(), &status) != 0)
            return std::nullopt;
        return FileIdentity{path, status.st_dev, status.st_ino, status.st_ctim};
    }
    bool stillThere() const
    {
        const auto now = of(path);
        return now && now->device == device && now->inode == inode && now->changed.tv_sec == changed.tv_sec &&
               now->changed.tv_nsec == changed.tv_nsec;
    }
};

// The files of the displays that the X servers in a session serve: their
// sockets, and their lock files (/tmp/.X<n>-lock) where a server makes one.
std::vector<FileIdentity> displayFiles(pid_t session)
{
    const auto bound = unixSocketPaths();
    std::vector<FileIdentity> files;
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            for (const auto& inode : socketsOf(process.pid))
                if (const auto found = bound.find(inode); found != bound.end())
                {
                    const std::string& socket = found->second;
                    const std::string lock = "/tmp/.X" + socket.substr(socket.rfind('X') + 1) + "-lock";
                    for (const auto& path : {socket, lock})
                        if (auto identity = FileIdentity::of(path))
                            files.push_back(*identity);
                }
    return files;
}

// The display files that are still there: a server ended by force leaves
// them.
std::vector<std::string> stillThere(const std::vector<FileIdentity>& files)
{
    std::vector<std::string> paths;
    for (const auto& file : files)
        if (file.stillThere())
            paths.push_back(file.path);
    return paths;
}
} // namespace

// A screenshot without a display, in a session of its own, where all it
// starts can be found.
class ScreenshotWithoutDisplay : public CommandLine
{
protected:
    static Inherited inOwnSession(bool hangupIgnored = false)
    {
        Inherited inherited;
        inherited.noDisplay = true;
        inherited.ownSession = true;
        inherited.hangupIgnored = hangupIgnored;
        return inherited;
    }

    // Started, then stopped once it is connected to the display it started.
    pid_t startConnected(bool hangupIgnored = false) const
    {
        const pid_t pid = start({"screenshot", kPlugin, path("out.png")}, inOwnSession(hangupIgnored));
        EXPECT_TRUE(stopWhen(pid, [&] { return !socketsOf(pid).empty(); }))
            << "the screenshot ended before it was stopped";
        return pid;
    }
};

// An interrupt at any moment of a screenshot without a display removes the
// temporary PNG, ends the display the command started and waits for it, and
// ends the command as the signal does; so does one that a thread other than
// the main thread takes. The command runs in a session of its own, where
// anything it leaves running would be found.
TEST_F(ScreenshotWithoutDisplay, InterruptsEndItAndTheDisplayItStarted)
{
    const std::set<std::string> before = files();
    const Inherited inherited = inOwnSession();
    const struct
    {
        const char* what;
        std::function<bool(pid_t)> reached;
    } moments[] = {
        {"once the temporary PNG exists", [&](pid_t) { return temporaryFileOf("out.png"); }},
        {"once Xvfb runs", [](pid_t pid) { return xServerIn(pid) != 0; }},
        {"once connected to the display", [](pid_t pid) { return !socketsOf(pid).empty(); }},
        {"once the window is open (the plug-in runs a thread)",
         [](pid_t pid) { return threadsOf(pid).size() > 1; }},
    };
    struct Case
    {
        size_t moment;
        int signal;
        bool toAnotherThread;
    };
    std::vector<Case> cases;
    for (size_t moment = 0; moment < std::size(moments); ++moment)
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            cases.push_back({moment, signal, false});
    cases.push_back({std::size(moments) - 1, SIGTERM, true});

    for (const auto& c : cases)
    {
        const std::string what = std::string(strsignal(c.signal)) + " " + moments[c.moment].what +
                                 (c.toAnotherThread ? ", to another thread" : "");
        const pid_t pid = start({"screenshot", kPlugin, path("out.png")}, inherited);
        ASSERT_TRUE(stopWhen(pid, [&] { return moments[c.moment].reached(pid); }))
            << what << ": the screenshot ended before it was stopped";
        const std::vector<FileIdentity> display = displayFiles(pid);
        if (c.toAnotherThread)
        {
            const auto threads = threadsOf(pid);
            const auto other =
                std::find_if(threads.begin(), threads.end(), [&](pid_t tid) { return tid != pid; });
            ASSERT_NE(other, threads.end()) << what;
            EXPECT_EQ(tgkill(pid, *other, c.signal), 0) << what;
        }
        else
            kill(pid, c.signal);
        kill(pid, SIGCONT);
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 128 + c.signal) << what << "\n" << result.err;
        EXPECT_EQ(files(), before) << what;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        EXPECT_EQ(stillThere(display), std::vector<std::string>{}) << what;
    }
}

// A screenshot that fails after its display started ends the display too.
TEST_F(ScreenshotWithoutDisplay, AFailureEndsTheDisplayItStarted)
{
    writeText(path("text.aaxdll"), "not a library");
    const std::set<std::string> before = files();
    const Inherited inherited = inOwnSession();
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"screenshot", kPlugin, path("out.png"), "--set", "Volume=5"}, "unknown parameter \"Volume\""},
        {{"screenshot", kPlugin, path("out.png"), "--set", "Mix=loud"}, "Mix cannot be set to \"loud\""},
        {{"screenshot", path("text.aaxdll"), path("out.png")}, "cannot load"},
    };
    for (const auto& c : cases)
    {
        const std::string what = ::testing::PrintToString(c.args);
        const pid_t pid = start(c.args, inherited);
        const Result result = finish(pid);
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
        const auto left = leftOfSession(pid);
        EXPECT_TRUE(left.empty()) << what << ", left:" << listed(left);
        EXPECT_EQ(files(), before) << what;
    }
}

// Killed outright (SIGKILL, or a crash), the command cannot clean up, but
// the display it started ends by itself once the command's connections to
// it are gone. (Its temporary PNG stays.)
TEST_F(ScreenshotWithoutDisplay, TheDisplayOfAKilledScreenshotEndsByItself)
{
    const pid_t pid = startConnected();
    const pid_t server = xServerIn(pid);
    ASSERT_NE(server, 0) << listed(sessionProcesses(pid));
    const std::vector<FileIdentity> display = displayFiles(pid);
    kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid).status, 128 + SIGKILL);
    EXPECT_TRUE(waitUntilEnded(server)) << "Xvfb still runs after the command was killed";
    EXPECT_EQ(stillThere(display), std::vector<std::string>{});
}

// Under nohup a hang-up of the terminal, which reaches the command's whole
// process group, leaves the screenshot running: the display it started is
// in a group of its own, and is ended by the command when it is done.
TEST_F(ScreenshotWithoutDisplay, AHangUpLeavesItRunningUnderNohup)
{
    const pid_t pid = startConnected(true);
    kill(-pid, SIGHUP);
    kill(pid, SIGCONT);
    const Result result = finish(pid);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readPng(path("out.png")).width, 700);
    const auto left = leftOfSession(pid);
    EXPECT_TRUE(left.empty()) << "left:" << listed(left);
}

// A display that goes while the screenshot uses it ends the command through
// Xlib's exit(), past the objects that own its files: exit status 1, and its
// temporary PNG is removed all the same.
TEST_F(ScreenshotWithoutDisplay, ADisplayThatGoesLeavesNoTemporaryFile)
{
    const std::set<std::string> before = files();
    const pid_t pid = startConnected();
    const pid_t server = xServerIn(pid);
    ASSERT_NE(server, 0) << listed(sessionProcesses(pid));
    kill(server, SIGKILL);
    kill(pid, SIGCONT);
    const Result result = finish(pid);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(files(), before);
    const auto left = leftOfSession(pid);
    EXPECT_TRUE(left.empty()) << "left:" << listed(left);
}
