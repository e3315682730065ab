#pragma once
// A regular file as libsndfile reads it through its virtual I/O: from where
// it begins in its descriptor's file (standard input from where it
// stands), with a zero byte put back where its writer left out a pad byte,
// and some 4-byte fields read otherwise: a data chunk's size as 0xFFFFFFFF
// ("unknown"), and a run of chunks the reader reads itself as one chunk of
// id "skip", an id libsndfile does not know, so that it skips them: it
// misreads some (a RIFX file's cue chunk makes it read the samples
// little-endian), refuses files for others (a PEAK chunk it finds bad, or
// small chunks by the hundred), and reads padding (JUNK) into memory.

#include "RiffChunks.h"
#include "VirtualFile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvale::host
{

struct WavSource : VirtualFile
{
    // Takes the descriptor, which it closes; the file is its `size` bytes
    // from `start` on.
    WavSource(int fd, uint64_t start, uint64_t size) noexcept;
    ~WavSource();
    WavSource(const WavSource&) = delete;
    WavSource& operator=(const WavSource&) = delete;

    // A 4-byte field of the file as libsndfile reads it and what it reads as.
    struct Field
    {
        uint64_t at;
        std::array<unsigned char, 4> bytes;
        bool operator<(const Field& other) const noexcept { return at < other.at; }
    };

    // Puts a zero byte before each of these positions of the file (in
    // ascending order, each before its end); the length grows to match.
    void putBackPads(std::vector<uint64_t> at);

    int fd = -1;
    RiffBytes file;               // the descriptor's bytes from `start` on, as the file holds them
    std::vector<uint64_t> padsAt; // as put back
    std::vector<Field> replaced;  // in ascending order, none overlapping
    int error = 0;                // of a read that failed
};

} // namespace corvale::host
