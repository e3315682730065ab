#pragma once
// WAV files as the command-line host reads and writes them, through
// libsndfile: mono or stereo, uncompressed (8-, 16-, 24- or 32-bit PCM or
// 32- or 64-bit float) in a plain or an extensible (WAVE_FORMAT_EXTENSIBLE)
// header, little-endian (RIFF) or big-endian (RIFX), streamed in blocks of
// planar 32-bit float samples. A WAV file's sizes are 32-bit: its data and
// the whole file after the first 8 bytes hold at most 0xFFFFFFFF bytes.
//
// PCM samples become floats as sample / 2^(bits-1) and floats become PCM by
// rounding to the nearest step and clipping to the format's range. Up to 24
// bits and for 32-bit float this is exact, so a file read and written
// unchanged keeps its samples; 32-bit PCM and 64-bit float samples are
// rounded to the nearest 32-bit float on the way in (a 64-bit sample beyond
// the 32-bit range to an infinity). A sample that is NaN or infinite is
// written as 0, in every format. Bytes that end a data chunk in part of a
// frame are not read.
//
// The text tags are read from the file's LIST/INFO chunks by the reader
// itself (a stream is first kept whole in a file and read as one), not by
// libsndfile, which drops a text of 2046 characters or more and every text
// after it; the writer writes them itself too, in a LIST/INFO chunk after
// the audio, as libsndfile cuts long texts short or drops them.
//
// The parts: WavInfo.h (what a file holds besides its audio), WavFormat.h
// (sample encodings and a WAV file's limits), RiffChunks.h (the chunk
// walker), InfoList.h (the INFO texts), WavLayout.h (a file's chunks as the
// reader checks them), SpooledStream.h (a stream kept in a file),
// WavSource.h (the file as libsndfile reads it), WavReader.h, WavWriter.h.

#include "WavReader.h"
#include "WavWriter.h"
