#pragma once
// A WAV file's text tags in its LIST/INFO chunks, read and written here
// rather than by libsndfile, which drops a text of 2046 characters or more
// and every text after it, and cuts long texts short or drops them when it
// writes them.

#include "WavInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvale::host
{

// The texts of a LIST chunk's INFO entries between `body` and `end` that
// libsndfile has string ids for, each up to its first zero byte; a later
// entry of a kind replaces an earlier one, as libsndfile has it. A LIST
// chunk of another kind adds none.
void readInfoTags(int fd, uint64_t body, uint64_t end, bool bigEndian, std::map<int, std::string>& tags);

// The tags as a LIST chunk of INFO entries in the byte order, none when
// there are no tags. The texts libsndfile does not read go last, so that it
// keeps the others. Throws std::runtime_error ("cannot write PATH: ...") for
// a tag a WAV file has no place for, one that holds a zero byte, or tags
// more than a chunk holds.
std::string infoChunk(const std::vector<WavTag>& tags, bool bigEndian, const std::string& path);

// "comment tag of 70000 characters": the longest of the tags, for a message.
std::string longestTagText(const std::vector<WavTag>& tags);

} // namespace corvale::host
