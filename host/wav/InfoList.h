#pragma once
// A WAV file's INFO list (a LIST chunk of type INFO: the title, artist,
// comment, ... as items of their own ids), read and written here rather than
// by libsndfile, which reads only the nine ids it has string ids for, keeps
// one item of each, cuts a text at its first zero byte and drops an item of
// more than 2046 bytes and every item after it, and cuts long texts short or
// drops them when it writes them.

#include "WavInfo.h"

#include <string>
#include <vector>

namespace corvale::host
{

// Appends the items of a LIST chunk's body, byte for byte, when it is an INFO
// list made of whole items: each lies within the list and is a whole chunk
// as ChunkWalker takes one (so none of an id of four zero bytes, which no
// written list would read back as one), and the last ends at its end (its
// pad byte may be left out). Answers whether it is; appends none when not.
bool readInfoItems(const std::string& list, bool bigEndian, std::vector<InfoItem>& items);

// The items as a LIST chunk of type INFO in the byte order, with its pad
// byte; none when there are no items. Items of more than 2046 bytes go last,
// so that libsndfile keeps the others. Throws std::runtime_error ("cannot
// write PATH: ...") for an item whose id is not four bytes, or items more
// than a chunk holds.
std::string infoChunk(const std::vector<InfoItem>& items, bool bigEndian, const std::string& path);

} // namespace corvale::host
