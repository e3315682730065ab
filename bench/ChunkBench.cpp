// Saving and restoring the controls chunk of an instance with n float
// parameters. The look-ups of a restore resume after the last hit, so a
// chunk written in parameter order restores in time linear in n: the
// figures per parameter should stay flat as n grows.

#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// An instance with n parameters and no host: values are stored at once.
class BenchEffect : public AAX_CEffectParameters
{
public:
    explicit BenchEffect(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const std::string id = "param" + std::to_string(i);
            mParameterManager.AddParameter(new AAX_CParameter<float>(
                id.c_str(), AAX_CString(id.c_str()), 0.5f, AAX_CLinearTaperDelegate<float, 0>(),
                AAX_CNumberDisplayDelegate<float, 3>(), true));
        }
    }
};

// The object is destroyed through its reference count, as the host does.
struct Instance
{
    explicit Instance(int32_t n) : effect(new BenchEffect(n)) { effect->AddRef(); }
    ~Instance() { effect->Release(); }
    BenchEffect* effect;
};

std::vector<unsigned char> chunkBuffer(AAX_CEffectParameters& effect)
{
    uint32_t size = 0;
    effect.GetChunkSize(AAX_ControlsChunkID, &size);
    std::vector<unsigned char> buffer(AAX_SPlugInChunkHeaderSize + size + sizeof(AAX_SPlugInChunk));
    effect.GetChunk(AAX_ControlsChunkID, reinterpret_cast<AAX_SPlugInChunk*>(buffer.data()));
    return buffer;
}

void BM_SaveControlsChunk(benchmark::State& state)
{
    Instance instance(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(chunkBuffer(*instance.effect));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RestoreControlsChunk(benchmark::State& state)
{
    Instance instance(static_cast<int32_t>(state.range(0)));
    const auto buffer = chunkBuffer(*instance.effect);
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(buffer.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(instance.effect->SetChunk(AAX_ControlsChunkID, chunk));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

// Items are parameters: the ns per item is the cost per parameter.
BENCHMARK(BM_SaveControlsChunk)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(BM_RestoreControlsChunk)->Arg(4)->Arg(64)->Arg(1024);
