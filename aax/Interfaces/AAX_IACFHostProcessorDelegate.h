#pragma once
// The host's delegate of an offline processing object, versions 1 to 3 (each
// extends the one before); the host implements it, AAX_VHostProcessorDelegate
// calls it.

#include "AAX.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFHostProcessorDelegate : public IACFUnknown
{
public:
    // Slots 3 and 4: audio of the track around a location, into the caller's
    // buffers; the number of side-chain inputs.
    virtual AAX_Result GetAudio(const float* const inAudioIns[], int32_t inAudioInCount, int64_t inLocation,
                                int32_t* ioNumSamples) = 0;
    virtual int32_t GetSideChainInputNum() = 0;

protected:
    ~AAX_IACFHostProcessorDelegate() = default;
};

class AAX_IACFHostProcessorDelegate_V2 : public AAX_IACFHostProcessorDelegate
{
public:
    // Slot 5.
    virtual AAX_Result ForceAnalyze() = 0;

protected:
    ~AAX_IACFHostProcessorDelegate_V2() = default;
};

class AAX_IACFHostProcessorDelegate_V3 : public AAX_IACFHostProcessorDelegate_V2
{
public:
    // Slot 6.
    virtual AAX_Result ForceProcess() = 0;

protected:
    ~AAX_IACFHostProcessorDelegate_V3() = default;
};
