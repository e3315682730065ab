#pragma once
// Base of an offline processing object that the host drives over a stretch
// of audio. A derived processor replaces the render and analysis operations;
// the base answers them as not implemented.

#include "ACFPtr.h"
#include "AAX_IHostProcessor.h"
#include "AAX_IHostProcessorDelegate.h"
#include "AAX_IController.h"
#include "CACFUnknown.h"

class AAX_CHostProcessor : public AAX_IHostProcessor, public CACFUnknown
{
public:
    AAX_CHostProcessor() = default;
    ~AAX_CHostProcessor() override;

    ACF_DECLARE_STANDARD_UNKNOWN()
    // Answers both host-processor versions; other ids as CACFUnknown does.
    ACFRESULT InternalQueryInterface(const acfIID& iid, void** out) override;

    // Keeps a controller wrapper even for a null controller, then answers
    // AAX_ERROR_NOT_INITIALIZED for it.
    AAX_Result Initialize(IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    // Stores the source bounds and the destination bounds that
    // TranslateOutputBounds gives; AAX_ERROR_PLUGIN_NULL_PARAMETER and
    // nothing stored for a null output.
    AAX_Result InitOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t* oDstStart,
                                int64_t* oDstEnd) override;
    AAX_Result SetLocation(int64_t iSample) override;
    AAX_Result RenderAudio(const float* const inAudioIns[], int32_t inAudioInCount, float* const iAudioOuts[],
                           int32_t iAudioOutCount, int32_t* ioWindowSize) override;
    AAX_Result PreRender(int32_t inAudioInCount, int32_t iAudioOutCount, int32_t iWindowSize) override;
    AAX_Result PostRender() override;
    AAX_Result AnalyzeAudio(const float* const inAudioIns[], int32_t inAudioInCount,
                            int32_t* ioWindowSize) override;
    AAX_Result PreAnalyze(int32_t inAudioInCount, int32_t iWindowSize) override;
    AAX_Result PostAnalyze() override;
    AAX_Result GetClipNameSuffix(int32_t inMaxLength, AAX_IString* outString) const override;
    // The destination is the source.
    AAX_Result TranslateOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t& oDstStart,
                                     int64_t& oDstEnd) override;
    // Without a delegate (outside Initialize ... Uninitialize) these answer
    // AAX_ERROR_NULL_OBJECT and 0.
    AAX_Result GetAudio(const float* const inAudioIns[], int32_t inAudioInCount, int64_t inLocation,
                        int32_t* ioNumSamples) override;
    int32_t GetSideChainInputNum() override;

    // For derived processors.
    AAX_IController* Controller() const { return mController; }
    AAX_IHostProcessorDelegate* HostProcessorDelegate() const { return mHostProcessorDelegate; }
    IACFUnknown* EffectParameters() const { return mEffectParameters.get(); }
    int64_t GetSrcStart() const { return mSrcStart; }
    int64_t GetSrcEnd() const { return mSrcEnd; }
    int64_t GetDstStart() const { return mDstStart; }
    int64_t GetDstEnd() const { return mDstEnd; }
    int64_t GetLocation() const { return mLocation; }

private:
    void ReleaseHostObjects() noexcept;

    AAX_IController* mController = nullptr;
    AAX_IHostProcessorDelegate* mHostProcessorDelegate = nullptr;
    // The instance's effect-parameters interface, when the controller answers it.
    ACFPtr<IACFUnknown> mEffectParameters;
    int64_t mSrcStart = 0;
    int64_t mSrcEnd = 0;
    int64_t mDstStart = 0;
    int64_t mDstEnd = 0;
    int64_t mLocation = 0;
};
