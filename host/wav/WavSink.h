#pragma once
// The file libsndfile writes through its virtual I/O, laid out for the WAV
// writer: libsndfile's header, up to where its audio begins, is kept here
// for the writer to write with chunks of its own added; its audio and what
// it writes after it go to the descriptor, moved on by what the writer adds.

#include "VirtualFile.h"

#include <cstdint>
#include <string>

namespace corvale::host
{

struct WavSink : VirtualFile
{
    // Writes to the descriptor (which stays open) from `start` on.
    WavSink(int fd, int64_t start) noexcept;

    // From here on, what libsndfile writes from `audioAt` on goes to the
    // file, `shift` bytes further on; what it writes before stays in
    // `header`, which ends at `audioAt`, as does its file for now.
    void placeAudio(int64_t audioAt, int64_t shift) noexcept;

    int fd = -1;
    int64_t start = 0;  // where the file begins in the descriptor's file
    std::string header; // what libsndfile wrote before its audio
    int64_t audioAt = INT64_MAX;
    int64_t shift = 0;
    int error = 0; // of a write that failed
};

} // namespace corvale::host
