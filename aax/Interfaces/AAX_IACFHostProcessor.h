/*
 * Pure interfaces whose slot numbers follow declaration order, so inserting or moving a method
 * shifts every later slot. Version 2 derives from version 1 so that its one method lands after
 * slot 12. The protected non-virtual destructors mean no caller can delete an object through these
 * pointers.
 */
#pragma once
// The host's view of an offline processing object, versions 1 and 2 (version
// 2 extends version 1); the plug-in implements it, the host calls it.

#include "AAX.h"
#include "AAX_IString.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFHostProcessor : public IACFUnknown
{
public:
    // Slots 3 to 12.
    virtual AAX_Result Initialize(IACFUnknown* iController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // Maps a source sample range to a destination range, written through both out pointers.
    virtual AAX_Result InitOutputBounds(int64_t iSrcStart, int64_t iSrcEnd, int64_t* oDstStart,
                                        int64_t* oDstEnd) = 0;
    virtual AAX_Result SetLocation(int64_t iSample) = 0;
    // The window size is in-out: the callee reads it and may write back another value.
    virtual AAX_Result RenderAudio(const float* const inAudioIns[], int32_t inAudioInCount,
                                   float* const iAudioOuts[], int32_t iAudioOutCount,
                                   int32_t* ioWindowSize) = 0;
    virtual AAX_Result PreRender(int32_t inAudioInCount, int32_t iAudioOutCount, int32_t iWindowSize) = 0;
    virtual AAX_Result PostRender() = 0;
    virtual AAX_Result AnalyzeAudio(const float* const inAudioIns[], int32_t inAudioInCount,
                                    int32_t* ioWindowSize) = 0;
    virtual AAX_Result PreAnalyze(int32_t inAudioInCount, int32_t iWindowSize) = 0;
    virtual AAX_Result PostAnalyze() = 0;

protected:
    ~AAX_IACFHostProcessor() = default;
};

class AAX_IACFHostProcessor_V2 : public AAX_IACFHostProcessor
{
public:
    // Slot 13.
    virtual AAX_Result GetClipNameSuffix(int32_t inMaxLength, AAX_IString* outString) const = 0;

protected:
    ~AAX_IACFHostProcessor_V2() = default;
};
