#pragma once
// What an offline processing object asks of the host.

#include "AAX.h"

class AAX_IHostProcessorDelegate
{
public:
    virtual ~AAX_IHostProcessorDelegate() {}

    virtual AAX_Result GetAudio(const float* const inAudioIns[], int32_t inAudioInCount, int64_t inLocation,
                                int32_t* ioNumSamples) = 0;
    virtual int32_t GetSideChainInputNum() = 0;
    virtual AAX_Result ForceAnalyze() = 0;
    virtual AAX_Result ForceProcess() = 0;
};
