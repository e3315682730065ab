// Walking a WAV file of a million chunks as the reader does (scanLayout):
// each chunk of odd size with its pad byte, and each without, which the
// walker finds from the chunks that follow. The walk is linear in the
// chunks: the figure per chunk should stay flat as their number grows.

#include "RiffChunks.h"
#include "WavLayout.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
using namespace corvale::host;

// A WAV file's bytes: a fmt chunk, `count` chunks of 37 bytes (odd) before
// a data chunk and as many after it, each with its pad byte or without.
std::string fileOf(int64_t count, bool padded)
{
    std::string chunks;
    const auto add = [&](const std::string& id, const std::string& body)
    {
        chunks += id;
        appendSize32(chunks, body.size(), false);
        chunks += body;
        if (padded && body.size() % 2 == 1)
            chunks += '\0';
    };
    add("fmt ", std::string("\1\0\1\0\x80\xBB\0\0\0\x77\1\0\2\0\x10\0", 16));
    const std::string body(37, 'x');
    for (int64_t i = 0; i < count; ++i)
        add("n" + std::to_string(100 + i % 900), body);
    add("data", "abcd");
    for (int64_t i = 0; i < count; ++i)
        add("a" + std::to_string(100 + i % 900), body);
    std::string file = "RIFF....WAVE" + chunks;
    std::string size;
    appendSize32(size, file.size() - 8, false);
    return file.replace(4, 4, size);
}

void BM_WalkChunks(benchmark::State& state)
{
    const int64_t count = state.range(0) / 2;
    const std::string file = fileOf(count, state.range(1) != 0);
    const RiffBytes bytes(file);
    for (auto _ : state)
    {
        const WavLayout layout = scanLayout(bytes);
        benchmark::DoNotOptimize(layout.kept.data());
        if (layout.kept.size() != static_cast<size_t>(2 * count))
            state.SkipWithError("not every chunk was found");
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
} // namespace

// Items are chunks: the ns per item is the cost of walking one. The second
// argument: 1 with pad bytes, 0 without.
BENCHMARK(BM_WalkChunks)
    ->ArgsProduct({{10000, 1000000}, {1, 0}})
    ->ArgNames({"chunks", "padded"})
    ->Unit(benchmark::kMillisecond);
