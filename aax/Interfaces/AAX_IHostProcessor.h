#pragma once
// An offline processing object: the host's interface and the hooks a derived
// processor uses.

#include "AAX_IACFHostProcessor.h"

class AAX_IHostProcessor : public AAX_IACFHostProcessor_V2
{
public:
    // Slot 14: the destination bounds for a source range.
    virtual AAX_Result TranslateOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t& oDstStart,
                                             int64_t& oDstEnd) = 0;
    // Slots 15 and 16: through the host's delegate.
    virtual AAX_Result GetAudio(const float* const inAudioIns[], int32_t inAudioInCount, int64_t inLocation,
                                int32_t* ioNumSamples) = 0;
    virtual int32_t GetSideChainInputNum() = 0;

protected:
    ~AAX_IHostProcessor() = default;
};
