/*
 * Reads a LIST chunk's INFO items by walking its subchunks with ChunkWalker and keeps them only
 * when the whole list checks out; writes items back as one LIST chunk, with the long ones moved
 * last.
 */
#include "InfoList.h"

#include "RiffChunks.h"
#include "ShownPath.h"
#include "WavFormat.h"

#include <algorithm>
#include <stdexcept>

namespace corvale::host
{

namespace
{
// libsndfile reads no INFO item of more than this many bytes (a text of 2046
// characters or more with its zero byte), nor any item after it.
constexpr size_t kLongItemBytes = 2046;
} // namespace

bool readInfoItems(const std::string& list, bool bigEndian, std::vector<InfoItem>& items)
{
    // The four-byte list type comes first; the walk starts after it, at offset 4.
    if (list.compare(0, 4, "INFO") != 0)
        return false;
    std::vector<InfoItem> found;
    const RiffBytes bytes(list);
    ChunkWalker walker(bytes, 4, bigEndian);
    while (const auto item = walker.next())
    {
        // Any such item makes the whole list rejected, and nothing collected in `found` is kept.
        if (item->size > list.size() - item->body() || item->is("\0\0\0\0") || !walker.wholeChunkAt(item->at))
            return false;
        found.push_back({std::string(reinterpret_cast<const char*>(item->id), 4),
                         list.substr(static_cast<size_t>(item->body()), item->size)});
    }
    // next() stops when fewer than 8 bytes remain, so trailing bytes such as 3 stray ones leave
    // the position short of the end and the list is not whole.
    if (walker.position() < list.size())
        return false;
    items.insert(items.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

std::string infoChunk(const std::vector<InfoItem>& items, bool bigEndian, const std::string& path)
{
    if (items.empty())
        return {};
    std::vector<const InfoItem*> order;
    for (const auto& item : items)
    {
        if (item.id.size() != 4)
            throw std::runtime_error("cannot write " + shownPath(path) + ": its INFO item id \"" + item.id +
                                     "\" is not four bytes");
        order.push_back(&item);
    }
    // Each group keeps its order: items of 10, 3000 and 20 bytes go out as 10, 20, 3000.
    std::stable_partition(order.begin(), order.end(),
                          [](const InfoItem* item) { return item->bytes.size() <= kLongItemBytes; });
    std::string body = "INFO";
    for (const InfoItem* item : order)
    {
        const uint64_t size = item->bytes.size();
        // The item's chunk takes its 8-byte header, its body and a pad byte when odd (a 5-byte
        // item takes 14); it must fit in what is left below kMaxChunkSize.
        if (size + (size & 1) + 8 > kMaxChunkSize - body.size())
            throw std::runtime_error("cannot write " + shownPath(path) + ": its INFO item " +
                                     chunkIdText(item->id) + " of " + std::to_string(size) +
                                     " bytes, with the items before it, is more than the " +
                                     std::to_string(kMaxChunkSize) + " bytes a WAV chunk can hold");
        appendChunk(body, item->id, item->bytes, bigEndian);
    }
    std::string chunk;
    // The body begins with "INFO", which becomes the LIST chunk's type.
    appendChunk(chunk, "LIST", body, bigEndian);
    return chunk;
}

} // namespace corvale::host
