/*
 * Reads and writes the CRVS state file. serializeStateFile writes the magic, version, chunk count,
 * each chunk's record and then a CRC-32 of every byte before it. parseStateFile walks the same
 * fields through Reader, which never reads past the end, and checks each claimed count, name
 * length and data size against its limit before taking bytes. The checksum over all but the last
 * four bytes is checked last. Each failure goes through refuse, which sets the one-line error and
 * answers nothing.
 */
#include "StateFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace corvale::host
{

namespace
{
constexpr uint8_t kMagic[4] = {'C', 'R', 'V', 'S'};

// Reads from a byte range without ever going past its end.
class Reader
{
public:
    // A null range counts as empty, so every read from it fails rather than dereferencing null.
    Reader(const uint8_t* bytes, size_t size) : mBytes(bytes), mLeft(bytes != nullptr ? size : 0) {}

    size_t left() const noexcept { return mLeft; }

    bool u32(uint32_t& value) noexcept
    {
        if (mLeft < 4)
            return false;
        // Little-endian: the bytes 01 00 00 00 read as 1.
        value = static_cast<uint32_t>(mBytes[0]) | static_cast<uint32_t>(mBytes[1]) << 8 |
                static_cast<uint32_t>(mBytes[2]) << 16 | static_cast<uint32_t>(mBytes[3]) << 24;
        skip(4);
        return true;
    }

    const uint8_t* take(size_t count) noexcept
    {
        // A count of 0 answers the current position, not null, so an empty name or empty data is
        // not taken for a cut-short file.
        if (mLeft < count)
            return nullptr;
        const uint8_t* at = mBytes;
        skip(count);
        return at;
    }

private:
    void skip(size_t count) noexcept
    {
        mBytes += count;
        mLeft -= count;
    }

    const uint8_t* mBytes;
    size_t mLeft;
};

uint32_t checksumOf(const uint8_t* bytes, size_t size) noexcept
{
    // crc32_z(0, nullptr, 0) gives zlib's starting value, so the result is the plain CRC-32 of the
    // bytes.
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes, size));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first: 0x01020304 goes out as 04 03 02 01, as Reader::u32 reads it.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

std::optional<StateFile> refuse(std::string& error, std::string message)
{
    error = std::move(message);
    return std::nullopt;
}
} // namespace

std::optional<StateFile> parseStateFile(const uint8_t* bytes, size_t size, std::string& error)
{
    Reader reader(bytes, size);
    const uint8_t* magic = reader.take(sizeof kMagic);
    if (magic == nullptr || !std::equal(magic, magic + sizeof kMagic, kMagic))
        return refuse(error, "not a Corvale state file (no CRVS magic)");
    uint32_t version = 0, count = 0;
    if (!reader.u32(version) || !reader.u32(count))
        return refuse(error, "truncated state file header");
    if (version != kStateFileVersion)
        return refuse(error, "state file version " + std::to_string(version) + " is not supported (only " +
                                 std::to_string(kStateFileVersion) + ")");
    // Checked before reserve, so a damaged count cannot ask for a huge allocation.
    if (count > kMaxStateChunks)
        return refuse(error, "state file claims " + std::to_string(count) + " chunks (at most " +
                                 std::to_string(kMaxStateChunks) + ")");

    StateFile state;
    state.chunks.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Chunks are numbered from 1 in messages, such as "chunk 1 of 3".
        const std::string which = "chunk " + std::to_string(i + 1) + " of " + std::to_string(count);
        StateChunk chunk;
        uint32_t version32 = 0, nameLength = 0, dataSize = 0;
        if (!reader.u32(chunk.id) || !reader.u32(version32) || !reader.u32(nameLength))
            return refuse(error, "truncated state file: " + which + " is cut short");
        // The version is stored as the bits of an int32, so a negative version survives the round
        // trip.
        chunk.version = static_cast<int32_t>(version32);
        if (nameLength > kMaxStateChunkName)
            return refuse(error, "state file " + which + " has a name of " + std::to_string(nameLength) +
                                     " bytes (at most " + std::to_string(kMaxStateChunkName) + ")");
        // The length was checked against the limit first, so a name too long is reported as such
        // even when the bytes are also short.
        const uint8_t* name = reader.take(nameLength);
        if (name == nullptr || !reader.u32(dataSize))
            return refuse(error, "truncated state file: " + which + " is cut short");
        // A zero byte is refused because serializeStateFile cuts a name at its first zero, and
        // such a name could not be written back.
        if (std::find(name, name + nameLength, uint8_t{0}) != name + nameLength)
            return refuse(error, "state file " + which + " has a zero byte in its name");
        chunk.name.assign(reinterpret_cast<const char*>(name), nameLength);
        if (dataSize > kMaxStateChunkData)
            return refuse(error, "state file " + which + " claims " + std::to_string(dataSize) +
                                     " bytes (at most " + std::to_string(kMaxStateChunkData) + ")");
        const uint8_t* data = reader.take(dataSize);
        if (data == nullptr)
            return refuse(error, "truncated state file: " + which + " claims " + std::to_string(dataSize) +
                                     " bytes, " + std::to_string(reader.left()) + " remain");
        chunk.data.assign(data, data + dataSize);
        state.chunks.push_back(std::move(chunk));
    }
    uint32_t checksum = 0;
    // Exactly 4 bytes left is the checksum; with 6 left, 2 bytes lie after the last chunk; fewer
    // than 4 fails just below as cut short.
    if (reader.left() > sizeof checksum)
        return refuse(error, "state file has " + std::to_string(reader.left() - sizeof checksum) +
                                 " bytes after its last chunk");
    if (!reader.u32(checksum))
        return refuse(error, "truncated state file: its checksum is cut short");
    // At least 16 bytes were read by now, so size - 4 cannot wrap.
    if (checksum != checksumOf(bytes, size - sizeof checksum))
        return refuse(error, "state file is damaged: its checksum does not match");
    return state;
}

std::vector<uint8_t> serializeStateFile(const StateFile& state)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    putU32(out, kStateFileVersion);
    putU32(out, static_cast<uint32_t>(state.chunks.size()));
    for (const auto& chunk : state.chunks)
    {
        putU32(out, chunk.id);
        putU32(out, static_cast<uint32_t>(chunk.version));
        // find answers npos when there is no zero byte, and npos is larger than any other bound:
        // "Preset\0x" gives 6, and a 40-character name gives 31.
        const size_t nameLength =
            std::min<size_t>({chunk.name.size(), kMaxStateChunkName, chunk.name.find('\0')});
        putU32(out, static_cast<uint32_t>(nameLength));
        out.insert(out.end(), chunk.name.begin(),
                   chunk.name.begin() + static_cast<std::ptrdiff_t>(nameLength));
        putU32(out, static_cast<uint32_t>(chunk.data.size()));
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    // Covers every byte appended so far, the same span that parseStateFile checks.
    putU32(out, checksumOf(out.data(), out.size()));
    return out;
}

} // namespace corvale::host
