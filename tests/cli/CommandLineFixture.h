#pragma once
// What the command-line tests share: corvale-host started as a user starts
// it, in a folder of the test's own, and WAV files written and read around
// it with libsndfile.

#include <sndfile.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline const std::string kPlugin = CORVALE_PLUGIN_AAXDLL;

struct Result
{
    int status = -1;
    std::string out, err;
};

std::string readText(const fs::path& path);

void writeText(const fs::path& path, const std::string& text);

// Planar audio.
using Audio = std::vector<std::vector<float>>;

Audio noise(int channels, int frames, uint32_t seed, float amplitude = 0.5f);

// Writes audio in a libsndfile format; PCM samples are whole steps of the
// format so that they read back exactly.
void writeAudio(const fs::path& path, const Audio& audio, int rate, int format);

struct WavContents
{
    SF_INFO info{};
    Audio audio;
};

WavContents readAudio(const fs::path& path);

// A WAV file's samples as libsndfile gives them unconverted: PCM as its
// 32-bit integers (the sample in the top bits), floats as doubles;
// interleaved. Tags by libsndfile's string id.
struct RawWav
{
    SF_INFO info{};
    std::vector<double> samples;
    std::map<int, std::string> tags;
};

bool isFloatFormat(int format);

void writeRaw(const fs::path& path, const RawWav& wav);

RawWav readRaw(const fs::path& path);

// Every text tag libsndfile keeps in a WAV file (it has no place for a
// licence there).
extern const std::map<int, std::string> kTags;

// Random samples of a libsndfile format as RawWav holds them, the lowest and
// highest values first.
std::vector<double> rawNoise(int format, size_t count, uint32_t seed);

// A sample as it comes out of a bypassed render: 32-bit PCM and 64-bit
// float pass through the plug-in's 32-bit floats; the other kinds are exact.
double throughFloat(int format, double sample);

// A WAV file's field of `width` bytes at `at`, in the file's byte order
// (RIFX: big-endian).
uint32_t fieldAt(const std::string& bytes, size_t at, size_t width = 4);

// A 16- or 32-bit big-endian field.
std::string bigEndian(uint32_t value, int bytes);

// Where a WAV file's data chunk starts (its "data" id).
size_t dataChunkAt(const std::string& bytes);

// A 32-bit size field in a WAV file's byte order (big-endian for RIFX).
std::string sizeField(uint64_t value, bool big);

// A chunk as a WAV file holds it, with the pad byte after a body of odd size.
std::string chunk(const std::string& id, const std::string& body, bool big = false);

// A WAV file's bytes with its RIFF size made right.
std::string withRiffSize(std::string bytes);

// A chunk of a WAV file as the tests' own walk finds it.
struct FileChunk
{
    std::string id;
    std::string body;

    bool operator==(const FileChunk& other) const { return id == other.id && body == other.body; }
};

std::ostream& operator<<(std::ostream& out, const FileChunk& chunk);

// The chunks of a whole WAV file, walked here rather than by the tool or
// libsndfile. Checks, as test failures that name `what`, that the file is
// RIFF or RIFX WAVE, that its RIFF size counts all after its first 8 bytes,
// that each chunk's body lies within the file and one of odd size is
// followed by a zero pad byte, and that the last chunk ends the file.
std::vector<FileChunk> walkWav(const std::string& bytes, const std::string& what = "");

// A WAV file as streaming writers leave it: its RIFF and data sizes say
// "unknown" (0xFFFFFFFF).
std::string asStreamed(std::string bytes);

// libsndfile writes RIFX with a plain header only, and reads it with an
// extensible one: a RIFX file it wrote, its fmt chunk (the first) made
// WAVE_FORMAT_EXTENSIBLE.
std::string asRifxExtensible(const std::string& bytes);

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
    // With fileSizeLimit: SIGXFSZ at its default instead of ignored, as a
    // shell leaves it.
    bool fileSizeSignalAtDefault = false;
    // $DISPLAY set to this in place of ours, when not empty.
    std::string display = {};
};

class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { fs::remove_all(dir); }

    // Starts corvale-host with the arguments; standard output and error go
    // to files, or standard error to the terminal `terminal` when given.
    pid_t start(const std::vector<std::string>& args, const Inherited& inherited = {}, int terminal = -1,
                int closedInChild = -1) const;

    // Waits for a child that start() made and takes what it wrote.
    Result finish(pid_t pid) const;

    // As finish(), for `limit` at most: after that, a failure that says
    // what the child was doing (`what`), and the child is killed (SIGKILL).
    Result finishWithin(pid_t pid, std::chrono::seconds limit, const std::string& what) const;

    // Runs corvale-host with the arguments to its end.
    Result run(const std::vector<std::string>& args, const Inherited& inherited = {}) const;

    // As run(), with standard error on a terminal.
    Result runOnTerminal(const std::vector<std::string>& args) const;

    // Waits until a render has made its temporary output file ("NAME.tmp-"),
    // then stops it (SIGSTOP); false when it ended first.
    bool stopWhileRendering(pid_t pid, const std::string& output) const;

    // Waits until `reached` holds for a child that start() made, then stops
    // it (SIGSTOP), and checks again once it is stopped; false when it ended
    // first, or when kStopDeadline passed first: a failure that names
    // `what`, the moment waited for, and the child is killed (SIGKILL) for
    // finish() to wait for.
    bool stopWhen(pid_t pid, const std::function<bool()>& reached,
                  const std::string& what = "the moment to stop it") const;
    static constexpr std::chrono::seconds kStopDeadline{60};

    // Whether a temporary file of the output ("NAME.tmp-") is there.
    bool temporaryFileOf(const std::string& output) const;

    // The names of the files in the test's directory.
    std::set<std::string> files() const;

    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// Tests whose screenshots open the plug-in's window on the display the tests
// share: CTest runs them one at a time with the other window suites, as a
// window another test puts over theirs would be in their pixels.
class CommandLineOnDisplay : public CommandLine
{
};
