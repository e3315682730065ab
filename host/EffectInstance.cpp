/*
 * Implements the host's holder of one plug-in effect-parameters object and the chunk buffers it
 * saves and restores. The holder keeps the object's version 4 interface and a controller it
 * creates itself. Set-value requests collected by that controller are handed back to the object as
 * parameter updates.
 */
#include "EffectInstance.h"

#include "Host.h"

#include <algorithm>
#include <string>

namespace corvale::host
{

// The buffer always covers at least a whole AAX_SPlugInChunk, so record() can be written even for
// zero data. For example, dataSize 0 gives sizeof(AAX_SPlugInChunk) bytes, and a large dataSize
// gives the header plus dataSize.
SavedChunk::SavedChunk(size_t dataSize)
    : mBytes(std::max(sizeof(AAX_SPlugInChunk), AAX_SPlugInChunkHeaderSize + dataSize), 0)
{
}

std::vector<unsigned char> SavedChunk::data() const
{
    const int32_t size = record()->fSize;
    const auto* begin = mBytes.data() + AAX_SPlugInChunkHeaderSize;
    // The plug-in writes fSize, so it is clamped. Zero or a negative value gives no bytes, and
    // fSize 100 with a capacity of 16 gives 16 bytes.
    const size_t count = size > 0 ? std::min(static_cast<size_t>(size), capacity()) : 0;
    return std::vector<unsigned char>(begin, begin + count);
}

EffectInstance::EffectInstance(Host& host, IACFUnknown* object)
    : mHost(host), mController(new Controller(host))
{
    mController->AddRef();
    // A failed query still releases whatever the out-parameter holds, so operator bool reports
    // false for an object without the version 4 interface.
    if (object != nullptr && object->QueryInterface(IID_IAAXEffectParametersV4, mEffect.OutParam()) != ACF_OK)
        mEffect.Release();
}

EffectInstance::~EffectInstance()
{
    if (mInitialized)
        uninitialize();
    mEffect.Release();
    mController->Release();
}

AAX_Result EffectInstance::initialize()
{
    // The flag is set before Initialize runs, so the destructor uninitialises even an object whose
    // Initialize failed.
    mInitialized = true;
    return mEffect->Initialize(mController->asUnknown());
}

AAX_Result EffectInstance::uninitialize()
{
    mInitialized = false;
    return mEffect->Uninitialize();
}

size_t EffectInstance::answerSetValueRequests()
{
    const auto requests = mController->takeSetValueRequests();
    for (const auto& request : requests)
        mEffect->UpdateParameterNormalizedValue(request.id.c_str(), request.value,
                                                AAX_eUpdateSource_Parameter);
    return requests.size();
}

void EffectInstance::clearCallLog()
{
    mHost.log().clear();
}

SavedChunk EffectInstance::saveChunk(AAX_CTypeID chunkID) const
{
    uint32_t size = 0;
    const AAX_Result sizeResult = mEffect->GetChunkSize(chunkID, &size);
    // When GetChunkSize fails, a chunk with no data room is built and GetChunk is skipped, leaving
    // the size failure as the result.
    SavedChunk chunk(sizeResult == AAX_SUCCESS ? size : 0);
    chunk.record()->fChunkID = chunkID;
    chunk.result = sizeResult != AAX_SUCCESS ? sizeResult : mEffect->GetChunk(chunkID, chunk.record());
    return chunk;
}

AAX_Result EffectInstance::restoreChunk(AAX_CTypeID chunkID, const SavedChunk& chunk)
{
    const AAX_Result result = mEffect->SetChunk(chunkID, chunk.record());
    // Requests are answered whatever SetChunk returned.
    answerSetValueRequests();
    return result;
}

} // namespace corvale::host
