// corvale-host as users run it: the built binary on WAV and state files the
// tests write. Rendering gives what the host stand-in's instance gives,
// formats and rates keep their samples, state round-trips, and every bad
// input ends with one line on standard error, a non-zero exit and the
// output file as it was.

#include "HostFixture.h"

#include "HostSession.h"
#include "PluginInstance.h"
#include "StateFile.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <random>
#include <set>
#include <csignal>
#include <spawn.h>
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

// Steps of a PCM format: whole multiples of 2^-(bits-1).
Audio quantised(Audio audio, int bits)
{
    const float scale = static_cast<float>(1 << (bits - 1));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = std::nearbyint(s * scale) / scale;
    return audio;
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
} // namespace

// What a child inherits beside its arguments.
struct Inherited
{
    // A limit on the size of files it writes; with SIGXFSZ ignored, a
    // write past it fails with EFBIG, as a write to a full disk fails.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // SIGHUP ignored, as under nohup.
    bool hangupIgnored = false;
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
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / ".stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
        EXPECT_EQ(posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ), 0);
        if (inherited.fileSizeLimit != RLIM_INFINITY)
        {
            setrlimit(RLIMIT_FSIZE, &ours);
            sigaction(SIGXFSZ, &fileSize, nullptr);
        }
        if (inherited.hangupIgnored)
            sigaction(SIGHUP, &hangup, nullptr);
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
        const auto rendering = [&]
        {
            for (const auto& name : files())
                if (name.rfind(output + ".tmp-", 0) == 0)
                    return true;
            return false;
        };
        while (!rendering())
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != 0)
                return false;
            usleep(1000);
        }
        kill(pid, SIGSTOP);
        int status = 0;
        return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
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

TEST_F(CommandLine, EveryFormatRateAndLayoutKeepsItsSamplesWhenBypassed)
{
    const struct
    {
        int subtype, bits;
    } formats[] = {{SF_FORMAT_PCM_16, 16}, {SF_FORMAT_PCM_24, 24}, {SF_FORMAT_FLOAT, 0}};
    for (const auto& format : formats)
        for (const int channels : {1, 2})
            for (const int rate : {44100, 96000})
            {
                const std::string what = std::to_string(format.bits) + " bits, " + std::to_string(channels) +
                                         " channels, " + std::to_string(rate) + " Hz";
                Audio input = noise(channels, 1500, 5, 0.99f);
                input[0][7] = -1.0f; // the lowest PCM step
                if (format.bits != 0)
                    input = quantised(input, format.bits);
                writeAudio(path("in.wav"), input, rate, SF_FORMAT_WAV | format.subtype);

                const Result result =
                    run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass", "--set", "mix=0"});
                ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                const WavContents rendered = readAudio(path("out.wav"));
                EXPECT_EQ(rendered.info.format, SF_FORMAT_WAV | format.subtype) << what;
                EXPECT_EQ(rendered.info.samplerate, rate) << what;
                EXPECT_EQ(rendered.info.channels, channels) << what;
                EXPECT_EQ(rendered.audio, input) << what;
            }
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

TEST_F(CommandLine, BadInputIsOneLineAndLeavesTheOutputAsItWas)
{
    writeAudio(path("in.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    writeAudio(path("8bit.wav"), noise(1, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    writeAudio(path("double.wav"), noise(1, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    writeAudio(path("aiff.wav"), noise(1, 100, 1), 48000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    writeAudio(path("three.wav"), noise(3, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio(path("22k.wav"), noise(1, 100, 1), 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string whole = readText(path("in.wav"));
    writeText(path("cut.wav"), whole.substr(0, whole.size() - 1000));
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
        {{"render", kPlugin, path("header.wav"), out}, 1, "header.wav: not a readable WAV file"},
        {{"render", kPlugin, path("empty.wav"), out}, 1, "empty.wav: not a readable WAV file"},
        {{"render", kPlugin, path("8bit.wav"), out}, 1, "8-bit PCM is not supported"},
        {{"render", kPlugin, path("double.wav"), out}, 1, "64-bit float is not supported"},
        {{"render", kPlugin, path("aiff.wav"), out}, 1, "aiff.wav: not a WAV file"},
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

    const Result text = run({"describe", kPlugin});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* expected :
         {"com.Tarnwell.Corvale", "category 0x2040", "component 2: stereo in, stereo out", "Master Bypass"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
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
