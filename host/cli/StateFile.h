#pragma once
// The state file of `corvale-host render --save/--load`: the chunks of one
// instance, each with its id, version, display name and bytes.
//
// Layout, every integer little-endian:
//   "CRVS"                 magic
//   uint32 format version  (kStateFileVersion)
//   uint32 chunk count     (at most kMaxStateChunks)
//   per chunk: uint32 id, int32 version, uint32 name length (at most
//   kMaxStateChunkName), the name's bytes, uint32 data size (at most
//   kMaxStateChunkData), the data bytes.
//   uint32 CRC-32 (the zlib and PNG one) of every byte before it.
// Nothing may follow the checksum. The plug-in may take damaged chunk bytes
// without a word, so the checksum is what tells a damaged file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvale::host
{

constexpr uint32_t kStateFileVersion = 1;
constexpr uint32_t kMaxStateChunks = 64;
constexpr uint32_t kMaxStateChunkName = 31; // a chunk record's name holds 31 characters and a zero
constexpr uint32_t kMaxStateChunkData = 16u << 20;

struct StateChunk
{
    uint32_t id = 0;
    int32_t version = 0;
    std::vector<uint8_t> data;
    std::string name; // may be empty
};

struct StateFile
{
    std::vector<StateChunk> chunks;
};

// Parses a state file's bytes; answers nothing and sets `error` (one line) when they are not one.
std::optional<StateFile> parseStateFile(const uint8_t* bytes, size_t size, std::string& error);
// The bytes of a state file; names longer than kMaxStateChunkName are cut there.
std::vector<uint8_t> serializeStateFile(const StateFile& state);

} // namespace corvale::host
