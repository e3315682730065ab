// The state file of `corvale-host render --save/--load`, read from any bytes.
//
// Invariants:
// - a refused input gets a one-line reason and nothing else;
// - an accepted one stays inside the format's limits, and writing it again
//   gives back exactly the bytes read (the format has one encoding for each
//   state), which read once more give the same state.
//
// Seeds: state files that `corvale-host render --save` wrote for a mono and a
// stereo instance, at the default settings and at others.

#include "FuzzSupport.h"

#include "StateFile.h"

#include <string>

using corvale::fuzz::Bytes;
using corvale::fuzz::require;
using namespace corvale::host;

namespace
{
bool sameState(const StateFile& a, const StateFile& b)
{
    if (a.chunks.size() != b.chunks.size())
        return false;
    for (size_t i = 0; i < a.chunks.size(); ++i)
    {
        const auto& x = a.chunks[i];
        const auto& y = b.chunks[i];
        if (x.id != y.id || x.version != y.version || x.name != y.name || x.data != y.data)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto state = parseStateFile(data, size, error);
    if (!state)
    {
        require(!error.empty() && error.find('\n') == std::string::npos,
                "a refused state file has a one-line reason");
        return 0;
    }

    require(state->chunks.size() <= kMaxStateChunks, "no more chunks than the format allows");
    for (const auto& chunk : state->chunks)
        require(chunk.name.size() <= kMaxStateChunkName && chunk.name.find('\0') == std::string::npos &&
                    chunk.data.size() <= kMaxStateChunkData,
                "every chunk inside the format's limits");

    const Bytes written = serializeStateFile(*state);
    require(written == Bytes(data, data + size), "writing an accepted state file gives its own bytes");
    std::string again;
    const auto reread = parseStateFile(written.data(), written.size(), again);
    require(reread && sameState(*reread, *state), "a written state file reads back the same");
    return 0;
}
