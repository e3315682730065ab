#pragma once
// WAV files as the tests write and read them around the WAV reader and
// writer: audio through libsndfile, and a file's bytes, chunk by chunk,
// walked here rather than by the code under test.

#include "WavBytes.h"

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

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

// A field of `width` bytes (8 at most), little-endian as in RIFF, or
// big-endian (`big`) as in RIFX.
std::string fieldOf(uint64_t value, int width, bool big = false);

// Where a WAV file's data chunk starts (its "data" id).
size_t dataChunkAt(const std::string& bytes);

// A fmt chunk's body at 48 kHz: the encoding's tag (1 for PCM), then what
// every WAV file gives, then `more`; big-endian (`big`) as in RIFX.
std::string fmtBody(uint16_t tag, int channels, int bits, const std::string& more = "", bool big = false);

// A chunk as a WAV file holds it, with the pad byte after a body of odd size.
std::string chunk(const std::string& id, const std::string& body, bool big = false);

// A chunk as a writer that forgets the pad byte after a body of odd size
// writes it: without one.
std::string unpaddedChunk(const std::string& id, const std::string& body, bool big = false);

// A WAV file's bytes: its RIFF header (RIFX: `big`), then `chunks` as they
// are given, counted in its RIFF size.
std::string riffOf(const std::string& chunks, bool big = false);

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
