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
// The file's chunks other than its header, audio and padding (bext, iXML,
// cue , LIST/adtl, smpl, id3 , ...) and its INFO lists' items are read by the
// reader itself, byte for byte (a stream is first kept whole in a file and
// read as one), and written back by the writer itself, each on its side of
// the audio and the INFO items in one list after it: libsndfile reads the
// INFO items it knows only, and drops an item of more than 2046 bytes and
// every item after it, and its sf_set_chunk rounds a chunk's size up to a
// multiple of 4. libsndfile writes the header and the audio.
//
// A message names a file by the path it was given, as shownPath
// (ShownPath.h) shows it, so that a name that holds a line break keeps the
// message on one line: callers pass the path as it is.
//
// The parts: WavInfo.h (what a file holds besides its audio), WavFormat.h
// (sample encodings and a WAV file's limits), RiffChunks.h (the chunk
// walker), InfoList.h (the INFO list), WavLayout.h (a file's chunks as the
// reader finds them), SpooledStream.h (a stream kept in a file),
// VirtualFile.h (a file as libsndfile's virtual I/O sees it), WavSource.h
// (the file as libsndfile reads it), WavSink.h (the file as libsndfile
// writes it), WavReader.h, WavWriter.h.

#include "WavReader.h"
#include "WavWriter.h"
