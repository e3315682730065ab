// The controls-chunk parser alone, at the speed a parser can be fuzzed: the
// input is the data of a controls chunk, as for library_chunks, whose seeds
// and dictionary this target shares.
//
// Invariants checked for every input: every entry's name is found again by
// the parser's look-up, and entries of known types write out into data that
// reads back into the same entries.

#include "ControlsParserCheck.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using corvale::fuzz::require;
    const auto chunk = corvale::fuzz::controlsChunkOf(data, size);
    AAX_CChunkDataParser parser;
    parser.LoadChunk(chunk.record());
    require(parser.NumberOfEntries() <= static_cast<int32_t>(size / 4), "at most one entry per 4 bytes");
    for (int32_t i = 0; i < parser.NumberOfEntries(); ++i)
    {
        const AAX_CString name = parser.Entry(i).mDataName;
        const int32_t found = parser.FindName(name);
        require(found >= 0 && parser.Entry(found).mDataName == name,
                "entry " + std::to_string(i) + " is found by its name");
    }
    corvale::fuzz::checkParserRoundTrip(chunk);
    return 0;
}
