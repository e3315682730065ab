#pragma once
// The controls-chunk parser's round trip, shared by the targets that feed it.

#include "FuzzSupport.h"

#include "AAX_CChunkDataParser.h"
#include "AAX_CEffectParameters.h"
#include "EffectInstance.h"

#include <cstring>

namespace corvale::fuzz
{

// A controls chunk record holding the bytes as its data.
inline corvale::host::SavedChunk controlsChunkOf(const std::uint8_t* data, std::size_t size)
{
    corvale::host::SavedChunk chunk(size);
    chunk.record()->fSize = static_cast<int32_t>(size);
    chunk.record()->fChunkID = AAX_ControlsChunkID;
    if (size > 0)
        std::memcpy(chunk.record()->fData, data, size);
    return chunk;
}

inline bool sameEntries(const AAX_CChunkDataParser& a, const AAX_CChunkDataParser& b)
{
    if (a.NumberOfEntries() != b.NumberOfEntries())
        return false;
    for (int32_t i = 0; i < a.NumberOfEntries(); ++i)
    {
        const auto& x = a.Entry(i);
        const auto& y = b.Entry(i);
        if (x.mDataType != y.mDataType || !(x.mDataName == y.mDataName) || x.mValue != y.mValue ||
            !(x.mStringValue == y.mStringValue))
            return false;
    }
    return true;
}

// The data the parser writes of its entries; none when it cannot write them.
inline Bytes entriesWritten(const AAX_CChunkDataParser& entries)
{
    const int32_t size = entries.GetChunkDataSize();
    if (size < 0)
        return {};
    corvale::host::SavedChunk written(static_cast<std::size_t>(size));
    if (entries.GetChunkData(written.record()) != AAX_SUCCESS || written.record()->fSize != size)
        return {};
    return written.data();
}

// The parser alone: what it reads, it writes back the same.
inline void checkParserRoundTrip(const corvale::host::SavedChunk& chunk)
{
    AAX_CChunkDataParser read;
    read.LoadChunk(chunk.record());
    require(read.Version() == chunk.record()->fVersion, "the parser keeps the chunk's version");
    for (int32_t i = 0; i < read.NumberOfEntries(); ++i)
        if (read.Entry(i).mDataType == AAX_CChunkDataParser::eDataType_Unknown)
            return; // entries without a type are not written back as read

    const Bytes written = entriesWritten(read);
    require(written.size() >= 4, "entries read are written");
    AAX_CChunkDataParser again;
    again.LoadChunk(controlsChunkOf(written.data(), written.size()).record());
    require(sameEntries(read, again), "entries written read back the same");
    require(again.LoadedChunkIsWellFormed(), "entries written load well-formed");
    if (read.LoadedChunkIsWellFormed())
        require(written == chunk.data(), "a well-formed chunk writes back byte for byte");
}

} // namespace corvale::fuzz
