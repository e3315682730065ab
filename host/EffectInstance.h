#pragma once
// The host's side of one plug-in instance's effect-parameters object: it
// holds the object's interface, initialises it with a controller of its own,
// answers the plug-in's set-value requests the way a host does (by reporting
// the value back through UpdateParameterNormalizedValue), and saves,
// restores and compares chunks with buffers it sizes itself.

#include "InstanceObjects.h"

#include "AAX_Errors.h"
#include "AAX_IACFEffectParameters.h"
#include "ACFPtr.h"

#include <cstddef>
#include <vector>

namespace corvale::host
{

// A chunk record with its data, as the host keeps it.
class SavedChunk
{
public:
    // A record with room for dataSize bytes of data, all zero.
    explicit SavedChunk(size_t dataSize = 0);

    AAX_SPlugInChunk* record() noexcept { return reinterpret_cast<AAX_SPlugInChunk*>(mBytes.data()); }
    const AAX_SPlugInChunk* record() const noexcept
    {
        return reinterpret_cast<const AAX_SPlugInChunk*>(mBytes.data());
    }
    // The data bytes the record says it holds (fSize, within the buffer).
    std::vector<unsigned char> data() const;
    // The room for data that the buffer has.
    size_t capacity() const noexcept { return mBytes.size() - AAX_SPlugInChunkHeaderSize; }

    AAX_Result result = AAX_SUCCESS;

private:
    std::vector<unsigned char> mBytes;
};

class EffectInstance
{
public:
    // Asks the object for the effect-parameters interface, version 4; the
    // instance holds one reference while it lives.
    EffectInstance(Host& host, IACFUnknown* object);
    // Uninitialises the object when it is still initialised, then releases
    // the object and the controller.
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    explicit operator bool() const noexcept { return static_cast<bool>(mEffect); }
    AAX_IACFEffectParameters_V4* operator->() const noexcept { return mEffect.get(); }
    AAX_IACFEffectParameters_V4* get() const noexcept { return mEffect.get(); }
    Controller& controller() noexcept { return *mController; }

    AAX_Result initialize();
    AAX_Result uninitialize();

    // Reports every set-value request that this instance's automation
    // delegate received since the last call back to the object, in order, as
    // UpdateParameterNormalizedValue with the value asked for. Answers the
    // number of requests.
    size_t answerSetValueRequests();
    // Empties the host's call log; a host that runs for long (a fuzz target)
    // keeps the log small this way.
    void clearCallLog();

    // GetChunkSize, then GetChunk into a buffer of that size. The record's
    // result is the first failing answer, or success.
    SavedChunk saveChunk(AAX_CTypeID chunkID) const;
    // SetChunk, then answers the set-value requests it posted, also when it
    // was refused, as a host services requests as they come.
    AAX_Result restoreChunk(AAX_CTypeID chunkID, const SavedChunk& chunk);

private:
    Host& mHost;
    Controller* mController;
    ACFPtr<AAX_IACFEffectParameters_V4> mEffect;
    bool mInitialized = false;
};

} // namespace corvale::host
