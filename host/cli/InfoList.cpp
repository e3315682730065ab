/*
 * Reads and writes the INFO list of a RIFF WAV file, limited to the nine text tags libsndfile has
 * string ids for. readInfoTags walks the entries of a LIST chunk's body through ChunkWalker and
 * fills a map keyed by libsndfile string id. infoChunk builds a whole LIST chunk from tags, and
 * longestTagText names the longest tag for error messages.
 */
#include "InfoList.h"

#include "RiffChunks.h"
#include "WavFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace corvale::host
{

namespace
{
// The text tags libsndfile has string ids for, with their INFO ids, in the
// order of the ids. It has none for the other INFO ids, and a WAV file has
// no place for its licence (SF_STR_LICENSE).
struct TagKind
{
    int kind;
    char id[5];
    const char* name;
};

constexpr TagKind kTagKinds[] = {
    {SF_STR_TITLE, "INAM", "title"},       {SF_STR_COPYRIGHT, "ICOP", "copyright"},
    {SF_STR_SOFTWARE, "ISFT", "software"}, {SF_STR_ARTIST, "IART", "artist"},
    {SF_STR_COMMENT, "ICMT", "comment"},   {SF_STR_DATE, "ICRD", "date"},
    {SF_STR_ALBUM, "IPRD", "album"},       {SF_STR_TRACKNUMBER, "ITRK", "track number"},
    {SF_STR_GENRE, "IGNR", "genre"},
};

// libsndfile reads no INFO text of this many characters or more (with its
// zero byte, an entry of more than 2046 bytes), nor any text after it.
constexpr size_t kLongTagCharacters = 2046;

// Searches the table linearly by libsndfile string id; gives null for a kind the table lacks.
const TagKind* tagKindOf(int kind) noexcept
{
    const auto* found = std::find_if(std::begin(kTagKinds), std::end(kTagKinds),
                                     [&](const TagKind& each) { return each.kind == kind; });
    return found == std::end(kTagKinds) ? nullptr : found;
}

const TagKind* tagKindOfId(const unsigned char* id) noexcept
{
    const auto* found = std::find_if(std::begin(kTagKinds), std::end(kTagKinds),
                                     [&](const TagKind& each) { return std::memcmp(each.id, id, 4) == 0; });
    return found == std::end(kTagKinds) ? nullptr : found;
}

} // namespace

void readInfoTags(int fd, uint64_t body, uint64_t end, bool bigEndian, std::map<int, std::string>& tags)
{
    unsigned char list[4];
    // Returns without touching tags unless the list body holds at least 4 bytes and they are INFO,
    // so LIST chunks of other kinds are skipped.
    if (body + 4 > end || readFully(fd, list, 4, body) != 4 || std::memcmp(list, "INFO", 4) != 0)
        return;
    ChunkWalker entries(fd, body + 4, end, bigEndian);
    while (const auto entry = entries.next())
        if (const TagKind* kind = tagKindOfId(entry->id))
        {
            // Reads no further than the list's end even when an entry declares more, keeps only
            // the bytes actually read, and cuts at the first zero byte. A repeated id replaces the
            // earlier text, and ids not in the table are skipped.
            std::string text(static_cast<size_t>(std::min<uint64_t>(entry->size, end - entry->body())), '\0');
            text.resize(readFully(fd, text.data(), text.size(), entry->body()));
            if (const size_t zero = text.find('\0'); zero != std::string::npos)
                text.resize(zero);
            tags[kind->kind] = std::move(text);
        }
}

std::string infoChunk(const std::vector<WavTag>& tags, bool bigEndian, const std::string& path)
{
    // No tags means no chunk at all, given as an empty string.
    if (tags.empty())
        return {};
    std::vector<std::pair<const TagKind*, const WavTag*>> order;
    for (const auto& tag : tags)
    {
        const TagKind* kind = tagKindOf(tag.kind);
        if (kind == nullptr)
            throw std::runtime_error("cannot write " + path +
                                     ": a WAV file has no place for its tag of kind " +
                                     std::to_string(tag.kind));
        if (tag.text.find('\0') != std::string::npos)
            throw std::runtime_error("cannot write " + path + ": its " + kind->name +
                                     " tag holds a zero byte, which ends a WAV file's text");
        order.emplace_back(kind, &tag);
    }
    // Moves tags of kLongTagCharacters or more after the shorter ones, keeping the order within
    // each group, so a long text cannot hide the tags that follow it from libsndfile.
    std::stable_partition(order.begin(), order.end(),
                          [](const auto& entry) { return entry.second->text.size() < kLongTagCharacters; });
    std::string body = "INFO";
    for (const auto& [kind, tag] : order)
    {
        // The size counts the terminating zero, and an odd size gets one more zero as padding:
        // "ab" has size 3 and takes 4 bytes, while "abc" has size 4 and takes its terminator only.
        const uint64_t size = uint64_t{tag->text.size()} + 1;
        // Checked before appending, so the body with this entry's header, text and padding never
        // exceeds kMaxChunkSize.
        if (size + (size & 1) + 8 > kMaxChunkSize - body.size())
            throw std::runtime_error("cannot write " + path + ": its " + kind->name + " tag of " +
                                     std::to_string(tag->text.size()) +
                                     " characters, with the tags before it, is more than the " +
                                     std::to_string(kMaxChunkSize) + " bytes a WAV chunk can hold");
        body.append(kind->id, 4);
        appendSize32(body, size, bigEndian);
        body += tag->text;
        body.append(size & 1 ? 2 : 1, '\0');
    }
    std::string chunk = "LIST";
    appendSize32(chunk, body.size(), bigEndian);
    return chunk + body;
}

// Needs a non-empty list whose kinds are all in the table; when several tags tie for longest, the
// first of them is named.
std::string longestTagText(const std::vector<WavTag>& tags)
{
    const auto longest =
        std::max_element(tags.begin(), tags.end(),
                         [](const WavTag& a, const WavTag& b) { return a.text.size() < b.text.size(); });
    return std::string(tagKindOf(longest->kind)->name) + " tag of " + std::to_string(longest->text.size()) +
           " characters";
}

} // namespace corvale::host
