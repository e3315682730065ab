#pragma once
// Host-processor delegate backed by the host's delegate, versions 1 to 3.

#include "ACFPtr.h"
#include "AAX_IACFHostProcessorDelegate.h"
#include "AAX_IHostProcessorDelegate.h"

class AAX_VHostProcessorDelegate : public AAX_IHostProcessorDelegate
{
public:
    // Asks inUnknown (may be null) for the newest version first; the object
    // that answers serves every older version too.
    explicit AAX_VHostProcessorDelegate(IACFUnknown* inUnknown);
    ~AAX_VHostProcessorDelegate() override;
    AAX_VHostProcessorDelegate(const AAX_VHostProcessorDelegate&) = delete;
    AAX_VHostProcessorDelegate& operator=(const AAX_VHostProcessorDelegate&) = delete;

    // AAX_ERROR_NULL_OBJECT without version 1.
    AAX_Result GetAudio(const float* const inAudioIns[], int32_t inAudioInCount, int64_t inLocation,
                        int32_t* ioNumSamples) override;
    // 0 without version 1.
    int32_t GetSideChainInputNum() override;
    // AAX_ERROR_UNIMPLEMENTED without version 2 or 3.
    AAX_Result ForceAnalyze() override;
    AAX_Result ForceProcess() override;

private:
    ACFPtr<AAX_IACFHostProcessorDelegate> mIHostProcessorDelegate;
    ACFPtr<AAX_IACFHostProcessorDelegate_V2> mIHostProcessorDelegateV2;
    ACFPtr<AAX_IACFHostProcessorDelegate_V3> mIHostProcessorDelegateV3;
};
