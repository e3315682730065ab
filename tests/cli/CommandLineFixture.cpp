#include "CommandLineFixture.h"

#include "OutputFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

Audio noise(int channels, int frames, uint32_t seed, float amplitude)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    Audio audio(channels, std::vector<float>(frames));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = sample(random);
    return audio;
}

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

const std::map<int, std::string> kTags{{SF_STR_TITLE, "Take 3"},
                                       {SF_STR_COPYRIGHT, "(c) 2024 Someone"},
                                       {SF_STR_SOFTWARE, "Recorder 2"},
                                       {SF_STR_ARTIST, "Someone"},
                                       {SF_STR_COMMENT, "rough mix, für später"},
                                       {SF_STR_DATE, "2024-05-01"},
                                       {SF_STR_ALBUM, "Sessions"},
                                       {SF_STR_TRACKNUMBER, "7"},
                                       {SF_STR_GENRE, "Speech"}};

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

uint32_t fieldAt(const std::string& bytes, size_t at, size_t width)
{
    const bool big = bytes.compare(0, 4, "RIFX") == 0;
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << 8 * (big ? width - 1 - i : i);
    return value;
}

std::string fieldOf(uint64_t value, int width, bool big)
{
    std::string field;
    for (int i = 0; i < width; ++i)
        field += static_cast<char>(value >> 8 * (big ? width - 1 - i : i) & 0xFF);
    return field;
}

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

std::string sizeField(uint64_t value, bool big)
{
    return fieldOf(value, 4, big);
}

std::string chunk(const std::string& id, const std::string& body, bool big)
{
    return id + sizeField(body.size(), big) + body + (body.size() % 2 == 1 ? std::string(1, '\0') : "");
}

std::string withRiffSize(std::string bytes)
{
    return bytes.replace(4, 4, sizeField(bytes.size() - 8, bytes.compare(0, 4, "RIFX") == 0));
}

std::ostream& operator<<(std::ostream& out, const FileChunk& chunk)
{
    out << "'" << chunk.id << "' of " << chunk.body.size() << " bytes";
    if (chunk.body.size() <= 64)
        out << ": " << ::testing::PrintToString(chunk.body);
    return out;
}

std::vector<FileChunk> walkWav(const std::string& bytes, const std::string& what)
{
    std::vector<FileChunk> chunks;
    const bool riff = bytes.compare(0, 4, "RIFF") == 0, rifx = bytes.compare(0, 4, "RIFX") == 0;
    if (bytes.size() < 12 || !(riff || rifx) || bytes.compare(8, 4, "WAVE") != 0)
    {
        ADD_FAILURE() << what << ": not a RIFF or RIFX WAVE file";
        return chunks;
    }
    EXPECT_EQ(fieldAt(bytes, 4), bytes.size() - 8) << what << ": the RIFF size";
    size_t at = 12;
    while (at < bytes.size())
    {
        if (at + 8 > bytes.size())
        {
            ADD_FAILURE() << what << ": " << bytes.size() - at << " bytes after the last chunk";
            break;
        }
        const std::string id = bytes.substr(at, 4);
        const uint64_t size = fieldAt(bytes, at + 4);
        if (size > bytes.size() - at - 8)
        {
            ADD_FAILURE() << what << ": its '" << id << "' chunk at " << at << " claims " << size
                          << " bytes, the file holds " << bytes.size() - at - 8;
            break;
        }
        chunks.push_back({id, bytes.substr(at + 8, size)});
        at += 8 + size;
        if (size % 2 == 1)
        {
            EXPECT_LT(at, bytes.size()) << what << ": the '" << id << "' chunk's pad byte is missing";
            if (at < bytes.size())
            {
                EXPECT_EQ(bytes[at], '\0') << what << ": the '" << id << "' chunk's pad byte";
            }
            ++at;
        }
    }
    return chunks;
}

std::string asStreamed(std::string bytes)
{
    bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
    bytes.replace(dataChunkAt(bytes) + 4, 4, "\xFF\xFF\xFF\xFF");
    return bytes;
}

std::string asRifxExtensible(const std::string& bytes)
{
    EXPECT_EQ(bytes.compare(0, 4, "RIFX"), 0);
    EXPECT_EQ(bytes.compare(12, 4, "fmt "), 0);
    const uint32_t size = fieldAt(bytes, 16);
    const uint32_t tag = fieldAt(bytes, 20, 2), channels = fieldAt(bytes, 22, 2),
                   bits = fieldAt(bytes, 34, 2);
    // The tag, then channels, rate, bytes a second, block and bits as they were;
    // valid bits, the speakers, and the encoding's GUID (its tag first).
    const std::string fmt = fieldOf(0xFFFE, 2, true) + bytes.substr(22, 14) + fieldOf(22, 2, true) +
                            fieldOf(bits, 2, true) + fieldOf(channels == 1 ? 0x4 : 0x3, 4, true) +
                            fieldOf(tag, 4, true) + fieldOf(0, 2, true) + fieldOf(0x10, 2, true) +
                            std::string("\x80\0\0\xAA\0\x38\x9B\x71", 8);
    return withRiffSize(bytes.substr(0, 12) + chunk("fmt ", fmt, true) +
                        bytes.substr(20 + size + (size & 1)));
}

Inherited withPreloaded(const std::string& library, Inherited inherited)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    inherited.environment.push_back("LD_PRELOAD=" + library);
    inherited.environment.push_back(
        "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string()) +
        "verify_asan_link_order=0");
    return inherited;
}

void CommandLine::SetUp()
{
    dir = fs::temp_directory_path() / ("corvale-cli-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
}

pid_t CommandLine::start(const std::vector<std::string>& args, const Inherited& inherited, int terminal,
                         int closedInChild) const
{
    std::vector<std::string> argv{CORVALE_HOST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inherited.standardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, inherited.standardInput, STDIN_FILENO);
    if (inherited.standardOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, inherited.standardOutput, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / ".stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Signals as a shell leaves them for a command in the foreground,
    // whatever the test runner has: none blocked, and SIGPIPE (so that a
    // closed pipe tests the tool, not the runner) and the interrupts at
    // their default, but for one Inherited ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, byDefault;
    sigemptyset(&none);
    sigemptyset(&byDefault);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        if (signal != SIGHUP || !inherited.hangupIgnored)
            sigaddset(&byDefault, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &byDefault);
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                (inherited.ownSession ? POSIX_SPAWN_SETSID : 0)));
    std::vector<char*> environment;
    const bool ownDisplay = !inherited.noDisplay && inherited.display.empty();
    // Ours of a name that Inherited sets; an entry without '=' names none.
    const auto replaced = [&inherited](const char* variable)
    {
        for (const auto& own : inherited.environment)
            if (const size_t equals = own.find('=');
                equals != std::string::npos && std::strncmp(variable, own.c_str(), equals + 1) == 0)
                return true;
        return false;
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
        if ((ownDisplay || std::strncmp(*variable, "DISPLAY=", 8) != 0) && !replaced(*variable))
            environment.push_back(*variable);
    std::vector<std::string> own = inherited.environment;
    for (auto& variable : own)
        environment.push_back(variable.data());
    std::string display = "DISPLAY=" + inherited.display;
    if (!inherited.display.empty())
        environment.push_back(display.data());
    environment.push_back(nullptr);
    for (const auto& file : inherited.openFiles)
        posix_spawn_file_actions_addopen(&actions, file.fd, file.path.c_str(), file.flags, 0644);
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
    }, hangup{}, ignore{}, atDefault{};
    ignore.sa_handler = SIG_IGN;
    atDefault.sa_handler = SIG_DFL;
    if (inherited.fileSizeLimit != RLIM_INFINITY)
    {
        limit.rlim_cur = inherited.fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        sigaction(SIGXFSZ, inherited.fileSizeSignalAtDefault ? &atDefault : &ignore, &fileSize);
    }
    if (inherited.hangupIgnored)
        sigaction(SIGHUP, &ignore, &hangup);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environment.data()),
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

namespace
{
// Whether a child has ended; it is left for waitpid to take its status. A
// child that cannot be waited for counts as ended.
bool hasEnded(pid_t pid)
{
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           ended.si_pid != 0;
}

// Waits until a child is stopped or has ended; true when it is stopped. An
// end is left for waitpid to take its status.
bool waitUntilStopped(pid_t pid)
{
    siginfo_t stopped{};
    int waited = 0;
    do
        waited = waitid(P_PID, static_cast<id_t>(pid), &stopped, WSTOPPED | WEXITED | WNOWAIT);
    while (waited != 0 && errno == EINTR);
    return waited == 0 && stopped.si_code == CLD_STOPPED;
}
} // namespace

Result CommandLine::finish(pid_t pid) const
{
    Result result;
    int status = 0;
    pid_t waited = -1;
    int error = ECHILD;
    if (pid > 0)
    {
        do
            waited = waitpid(pid, &status, 0);
        while (waited < 0 && errno == EINTR);
        error = errno;
    }
    if (waited == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
        ADD_FAILURE() << "the exit status of the command (process " << pid
                      << ") was not observed: " << std::strerror(error);
    result.out = readText(dir / ".stdout");
    result.err = readText(dir / ".stderr");
    fs::remove(dir / ".stdout");
    fs::remove(dir / ".stderr");
    return result;
}

Result CommandLine::finishWithin(pid_t pid, std::chrono::seconds limit, const std::string& what) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!hasEnded(pid))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "the command did not end within " << limit.count() << " s " << what;
            kill(pid, SIGKILL);
            break;
        }
        usleep(1000);
    }
    return finish(pid);
}

Result CommandLine::run(const std::vector<std::string>& args, const Inherited& inherited) const
{
    return finish(start(args, inherited));
}

Result CommandLine::runOnTerminal(const std::vector<std::string>& args) const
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

Result CommandLine::runFeedingFifo(const std::string& fifo, const std::string& bytes,
                                   const std::vector<std::string>& args) const
{
    if (mkfifo(fifo.c_str(), 0600) != 0)
    {
        ADD_FAILURE() << "cannot make the named pipe " << fifo << ": " << std::strerror(errno);
        return {};
    }
    std::thread feeder(
        [&]
        {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0)
            {
                corvale::host::writeFully(fd, bytes.data(), bytes.size());
                ::close(fd);
            }
        });
    const Result result = run(args);
    // A command that did not open the pipe leaves the feeder waiting for a reader.
    const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    feeder.join();
    ::close(unblock);
    return result;
}

bool CommandLine::stopWhileRendering(pid_t pid, const std::string& output) const
{
    return stopWhen(
        pid, [&] { return writingOutput(pid, output); }, "a temporary file of " + output);
}

bool CommandLine::stopWhen(pid_t pid, const std::function<bool()>& reached, const std::string& what) const
{
    const auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
    while (true)
    {
        if (!reached())
        {
            if (hasEnded(pid))
                return false;
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "waited " << kStopDeadline.count() << " s for " << what << " in vain";
                kill(pid, SIGKILL);
                return false;
            }
            usleep(200);
            continue;
        }
        kill(pid, SIGSTOP);
        if (!waitUntilStopped(pid))
            return false;
        if (reached())
            return true;
        kill(pid, SIGCONT);
    }
}

bool CommandLine::temporaryFileOf(const std::string& output) const
{
    for (const auto& name : files())
        if (name.rfind(output + ".tmp-", 0) == 0)
            return true;
    return false;
}

bool CommandLine::writingOutput(pid_t pid, const std::string& output) const
{
    if (temporaryFileOf(output))
        return true;
    const std::vector<std::string> open = openFilesOf(pid);
    return std::any_of(open.begin(), open.end(),
                       [unnamed = (dir / "#").string()](const std::string& file)
                       { return isDeletedFile(file, unnamed); });
}

std::set<std::string> CommandLine::files() const
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string CommandLine::programs() const
{
    const fs::path folder = dir / "bin";
    fs::create_directories(folder);
    return folder.string();
}

void CommandLine::writeProgram(const std::string& name, const std::string& script) const
{
    const fs::path program = fs::path(programs()) / name;
    writeText(program, script);
    fs::permissions(program, fs::perms::owner_all);
}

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

pid_t xServerIn(pid_t session)
{
    for (const auto& process : sessionProcesses(session))
        if (process.name == "Xvfb")
            return process.pid;
    return 0;
}

std::vector<pid_t> pluginThreadsOf(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    const std::string name = procText(tasks + std::to_string(pid) + "/comm");
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(tasks, error))
        if (const std::string comm = procText(entry.path() / "comm"); !comm.empty() && comm != name)
            threads.push_back(std::stoi(entry.path().filename().string()));
    return threads;
}

std::vector<std::string> openFilesOf(pid_t pid)
{
    std::vector<std::string> targets;
    std::error_code error;
    for (fs::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        std::error_code unread;
        if (const fs::path target = fs::read_symlink(entry->path(), unread); !unread)
            targets.push_back(target.string());
    }
    return targets;
}

bool isDeletedFile(const std::string& open, const std::string& prefix)
{
    const std::string deleted = " (deleted)";
    return open.rfind(prefix, 0) == 0 && open.size() >= prefix.size() + deleted.size() &&
           open.compare(open.size() - deleted.size(), deleted.size(), deleted) == 0;
}

std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    for (const std::string& target : openFilesOf(pid))
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    return inodes;
}

bool waitUntilEnded(pid_t pid, std::chrono::seconds limit)
{
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return errno == ESRCH;
    pollfd readable{ended, POLLIN, 0};
    const bool done = poll(&readable, 1, static_cast<int>(limit.count() * 1000)) == 1;
    close(ended);
    return done;
}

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

bool waitFor(const std::function<bool()>& reached, const std::string& what, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reached())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "waited " << limit.count() << " s for " << what << " in vain";
            return false;
        }
        usleep(1000);
    }
    return true;
}

std::map<std::string, std::string> unixSocketNames()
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
        if (!path.empty())
            paths[inode] = path;
    }
    return paths;
}

std::optional<SocketFile> socketFileAt(const std::string& path)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return SocketFile{path, status.st_ino, status.st_ctim};
}

std::vector<std::string> socketNamesOf(pid_t pid)
{
    const auto bound = unixSocketNames();
    std::vector<std::string> names;
    for (const auto& inode : socketsOf(pid))
        if (const auto found = bound.find(inode); found != bound.end())
            names.push_back(found->second);
    return names;
}

std::vector<SocketFile> socketFilesOf(pid_t server)
{
    std::vector<SocketFile> files;
    for (const auto& name : socketNamesOf(server))
        if (name.front() == '/')
            if (const auto file = socketFileAt(name))
                files.push_back(*file);
    return files;
}

std::vector<std::string> leftSockets(const std::vector<SocketFile>& files)
{
    std::set<std::string> bound;
    for (const auto& [inode, name] : unixSocketNames())
        bound.insert(name);
    std::vector<std::string> left;
    for (const auto& file : files)
        if (socketFileAt(file.path) == file && bound.count(file.path) == 0)
            left.push_back(file.path);
    return left;
}

std::string displayIn(pid_t session)
{
    const std::string sockets = "/tmp/.X11-unix/X";
    if (const pid_t server = xServerIn(session); server != 0)
        for (const auto& name : socketNamesOf(server))
            if (const size_t at = name.find(sockets); at <= 1)
                return ":" + name.substr(at + sockets.size());
    return {};
}

ProgramsFirst::ProgramsFirst(const std::string& folder)
{
    if (const char* path = std::getenv("PATH"); path != nullptr)
        mPrevious = path;
    setenv("PATH", (folder + ":" + mPrevious).c_str(), 1);
}

ProgramsFirst::~ProgramsFirst()
{
    setenv("PATH", mPrevious.c_str(), 1);
}

InFolder::InFolder(const fs::path& folder) : mPrevious(fs::current_path())
{
    fs::current_path(folder);
}

InFolder::~InFolder()
{
    std::error_code ignored;
    fs::current_path(mPrevious, ignored);
}

SessionEnder::~SessionEnder()
{
    const auto processes = sessionProcesses(mSession);
    std::vector<SocketFile> sockets;
    for (const auto& process : processes)
        if (process.name == "Xvfb")
            for (const auto& file : socketFilesOf(process.pid))
                sockets.push_back(file);
    for (const auto& process : processes)
        kill(process.pid, SIGKILL);
    for (const auto& process : processes)
        if (process.pid == mSession)
            waitpid(mSession, nullptr, 0);
        else
            waitUntilEnded(process.pid);
    for (const auto& path : leftSockets(sockets))
        fs::remove(path);
}
