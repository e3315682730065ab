/*
 * Serves as the base host processor: Initialize wraps the host's controller, builds the processor
 * delegate and asks the host for its effect parameters interface, and ReleaseHostObjects drops all
 * three again. The destructor, Uninitialize and each Initialize all release through that one
 * method. InitOutputBounds stores the source bounds and the destination bounds that
 * TranslateOutputBounds derives from them, inside the exception barrier. SetLocation stores the
 * current sample. The render, analyze and clip name calls answer fixed codes. GetAudio and
 * GetSideChainInputNum forward to the delegate, which exists only after an Initialize that was
 * given a non-null controller.
 */
#include "AAX_CHostProcessor.h"

#include "AAX_Errors.h"
#include "AAX_HostCallBarrier.h"
#include "AAX_VController.h"
#include "AAX_VHostProcessorDelegate.h"

AAX_CHostProcessor::~AAX_CHostProcessor()
{
    ReleaseHostObjects();
}

void AAX_CHostProcessor::ReleaseHostObjects() noexcept
{
    mEffectParameters.Release();
    delete mHostProcessorDelegate;
    // Nulling each pointer lets the destructor run this again after Uninitialize without a second
    // delete. It also makes GetAudio answer AAX_ERROR_NULL_OBJECT.
    mHostProcessorDelegate = nullptr;
    delete mController;
    mController = nullptr;
}

ACFRESULT AAX_CHostProcessor::InternalQueryInterface(const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_INVALIDARG;
    // Both interface versions return the same object. Each successful query adds one reference,
    // which the caller must release.
    if (iid == IID_IAAXHostProcessorV1 || iid == IID_IAAXHostProcessorV2)
    {
        // Converting to AAX_IACFHostProcessor_V2 first makes *out that base's address.
        AAX_IACFHostProcessor_V2* const primary = this;
        primary->AddRef();
        *out = primary;
        return ACF_OK;
    }
    // Any other interface is left to the base class's lookup.
    return CACFUnknown::InternalQueryInterface(iid, out);
}

AAX_Result AAX_CHostProcessor::Initialize(IACFUnknown* iController)
{
    // A repeated Initialize does not leak what the previous one made.
    ReleaseHostObjects();
    mController = new AAX_VController(iController);
    // With a null controller, the wrapper exists but the delegate and the effect parameters do
    // not. GetAudio then answers AAX_ERROR_NULL_OBJECT and GetSideChainInputNum answers 0.
    if (iController == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    mHostProcessorDelegate = new AAX_VHostProcessorDelegate(iController);
    // Initialize succeeds whether or not the host supplies this interface.
    ACFQueryHostInterface(iController, IID_IAAXEffectParametersV1, mEffectParameters);
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::Uninitialize()
{
    ReleaseHostObjects();
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::InitOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t* oDstStart,
                                                int64_t* oDstEnd)
{
    if (oDstStart == nullptr || oDstEnd == nullptr)
        return AAX_ERROR_PLUGIN_NULL_PARAMETER;
    return AAX::GuardHostCall("AAX_CHostProcessor::InitOutputBounds",
                              [&]
                              {
                                  // If the translation throws, the source bounds are already
                                  // stored while the destination bounds keep their earlier values.
                                  mSrcStart = iSrcStart;
                                  mSrcEnd = iSrcEnd;
                                  TranslateOutputBounds(iSrcStart, iSrcEnd, *oDstStart, *oDstEnd);
                                  mDstStart = *oDstStart;
                                  mDstEnd = *oDstEnd;
                                  return AAX_Result{AAX_SUCCESS};
                              });
}

AAX_Result AAX_CHostProcessor::SetLocation(int64_t iSample)
{
    mLocation = iSample;
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::RenderAudio(const float* const[], int32_t, float* const[], int32_t, int32_t*)
{
    // A processor that renders must override this.
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CHostProcessor::PreRender(int32_t, int32_t, int32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::PostRender()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::AnalyzeAudio(const float* const[], int32_t, int32_t*)
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CHostProcessor::PreAnalyze(int32_t, int32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::PostAnalyze()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::GetClipNameSuffix(int32_t, AAX_IString*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CHostProcessor::TranslateOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t& oDstStart,
                                                     int64_t& oDstEnd)
{
    // The default keeps the bounds unchanged: source 100 to 200 gives destination 100 to 200.
    oDstStart = iSrcStart;
    oDstEnd = iSrcEnd;
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::GetAudio(const float* const inAudioIns[], int32_t inAudioInCount,
                                        int64_t inLocation, int32_t* ioNumSamples)
{
    // The delegate is null before Initialize, after Uninitialize, or when Initialize got no
    // controller.
    if (mHostProcessorDelegate == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mHostProcessorDelegate->GetAudio(inAudioIns, inAudioInCount, inLocation, ioNumSamples);
}

int32_t AAX_CHostProcessor::GetSideChainInputNum()
{
    if (mHostProcessorDelegate == nullptr)
        return 0;
    return mHostProcessorDelegate->GetSideChainInputNum();
}
