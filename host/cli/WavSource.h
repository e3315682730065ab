#pragma once
// A regular file as libsndfile reads it through its virtual I/O, where the
// 4-byte size fields at `unknownSizes` read as 0xFFFFFFFF ("unknown"), and
// the chunk ids at `hiddenIds` as "skip", an id libsndfile does not know,
// so that it skips the chunks the reader reads itself: it misreads some (a
// RIFX file's cue chunk makes it read the samples little-endian), refuses
// files for others (a PEAK chunk it finds bad), and reads padding (JUNK)
// into memory.

#include "VirtualFile.h"

#include <cstdint>
#include <vector>

namespace corvale::host
{

struct WavSource : VirtualFile
{
    // Takes the descriptor, which it closes.
    WavSource(int fd, int64_t size) noexcept;
    ~WavSource();
    WavSource(const WavSource&) = delete;
    WavSource& operator=(const WavSource&) = delete;

    int fd = -1;
    // Where the fields begin, each list in ascending order.
    std::vector<uint64_t> unknownSizes;
    std::vector<uint64_t> hiddenIds;
    int error = 0; // of a read that failed
};

} // namespace corvale::host
