/*
 * Wraps the host's processor delegate, through which a plug-in reads audio, counts side-chain
 * inputs and forces analysis or processing. The constructor asks for the newest interface first
 * and fills the older holders from it, so one host object serves every version it offers. Each
 * method then checks only the holder its call needs.
 */
#include "AAX_VHostProcessorDelegate.h"

#include "AAX_Errors.h"

AAX_VHostProcessorDelegate::AAX_VHostProcessorDelegate(IACFUnknown* inUnknown)
{
    if (inUnknown == nullptr)
        return;
    // Each assignment takes a reference of its own on the one host object.
    ACFQueryHostInterface(inUnknown, IID_IAAXHostProcessorDelegateV3, mIHostProcessorDelegateV3);
    // The version 3 object also serves as version 2 and version 1, so no further queries are made.
    if (mIHostProcessorDelegateV3)
    {
        mIHostProcessorDelegateV2 = mIHostProcessorDelegateV3.get();
        mIHostProcessorDelegate = mIHostProcessorDelegateV3.get();
        return;
    }
    // Reached only when version 3 is absent; ForceProcess will then report unimplemented.
    ACFQueryHostInterface(inUnknown, IID_IAAXHostProcessorDelegateV2, mIHostProcessorDelegateV2);
    if (mIHostProcessorDelegateV2)
    {
        mIHostProcessorDelegate = mIHostProcessorDelegateV2.get();
        return;
    }
    // Only a host without versions 2 and 3 gets here, which leaves ForceAnalyze and ForceProcess
    // unimplemented.
    ACFQueryHostInterface(inUnknown, IID_IAAXHostProcessorDelegateV1, mIHostProcessorDelegate);
}

AAX_VHostProcessorDelegate::~AAX_VHostProcessorDelegate()
{
    mIHostProcessorDelegateV3.Release();
    mIHostProcessorDelegateV2.Release();
    mIHostProcessorDelegate.Release();
}

AAX_Result AAX_VHostProcessorDelegate::GetAudio(const float* const inAudioIns[], int32_t inAudioInCount,
                                                int64_t inLocation, int32_t* ioNumSamples)
{
    if (!mIHostProcessorDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIHostProcessorDelegate->GetAudio(inAudioIns, inAudioInCount, inLocation, ioNumSamples);
}

int32_t AAX_VHostProcessorDelegate::GetSideChainInputNum()
{
    // With no delegate, zero is reported, the same value as a host with no side-chain inputs.
    if (!mIHostProcessorDelegate)
        return 0;
    return mIHostProcessorDelegate->GetSideChainInputNum();
}

AAX_Result AAX_VHostProcessorDelegate::ForceAnalyze()
{
    if (!mIHostProcessorDelegateV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIHostProcessorDelegateV2->ForceAnalyze();
}

AAX_Result AAX_VHostProcessorDelegate::ForceProcess()
{
    if (!mIHostProcessorDelegateV3)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIHostProcessorDelegateV3->ForceProcess();
}
