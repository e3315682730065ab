/*
 * Answers the plug-in's tempo, meter, position, loop, selection, time-code and key-signature
 * queries, and passes transport start and stop requests on. Six holders, all asked of the
 * instance's controller at construction, are the only state, and each is filled or empty on its
 * own. Every operation is const, including the start and stop requests. This is possible because a
 * holder's const operator-> still yields a callable host interface.
 */
#pragma once
// Transport backed by the host's transport versions 1 to 5 and its transport
// control, all answered by the instance's controller.

#include "ACFPtr.h"
#include "AAX_IACFTransport.h"
#include "AAX_ITransport.h"

class AAX_VTransport : public AAX_ITransport
{
public:
    // Asks inController (may be null) for every transport version and the
    // transport control.
    explicit AAX_VTransport(IACFUnknown* inController);
    // Interfaces the destructor body does not release go as the holders are destroyed, the
    // transport control first and version 1 last.
    ~AAX_VTransport() override;
    AAX_VTransport(const AAX_VTransport&) = delete;
    AAX_VTransport& operator=(const AAX_VTransport&) = delete;

    // Version 1; AAX_ERROR_NULL_OBJECT without it.
    AAX_Result GetCurrentTempo(double* TempoBPM) const override;
    AAX_Result GetCurrentMeter(int32_t* MeterNumerator, int32_t* MeterDenominator) const override;
    AAX_Result IsTransportPlaying(bool* isPlaying) const override;
    AAX_Result GetCurrentTickPosition(int64_t* TickPosition) const override;
    AAX_Result GetCurrentLoopPosition(bool* bLooping, int64_t* LoopStartTick,
                                      int64_t* LoopEndTick) const override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* SampleLocation) const override;
    // Unlike the current-position calls, these two work from a sample location the caller
    // supplies. GetCustomTickPosition takes it after its output, and GetBarBeatPosition takes it
    // as its last argument.
    AAX_Result GetCustomTickPosition(int64_t* oTickPosition, int64_t iSampleLocation) const override;
    AAX_Result GetBarBeatPosition(int32_t* Bars, int32_t* Beats, int64_t* DisplayTicks,
                                  int64_t SampleLocation) const override;
    AAX_Result GetTicksPerQuarter(uint32_t* ticks) const override;
    AAX_Result GetCurrentTicksPerBeat(uint32_t* ticks) const override;
    // Later versions and the transport control; AAX_ERROR_UNIMPLEMENTED without them.
    AAX_Result GetTimelineSelectionStartPosition(int64_t* oSampleLocation) const override;
    AAX_Result GetTimeCodeInfo(AAX_EFrameRate* oFrameRate, int32_t* oOffset) const override;
    AAX_Result GetFeetFramesInfo(AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) const override;
    AAX_Result IsMetronomeEnabled(int32_t* isEnabled) const override;
    AAX_Result GetHDTimeCodeInfo(AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) const override;
    AAX_Result RequestTransportStart() const override;
    AAX_Result RequestTransportStop() const override;
    AAX_Result GetTimelineSelectionEndPosition(int64_t* oSampleLocation) const override;
    AAX_Result GetKeySignature(int64_t iSampleLocation, uint32_t* oKeySignature) const override;

private:
    // Each version holder is filled by its own query, so a newer version may be held while an
    // older one is empty. Calling through an empty holder throws ACF_E_POINTER instead of
    // answering a result code.
    ACFPtr<AAX_IACFTransport> mITransport;
    ACFPtr<AAX_IACFTransport_V2> mITransportV2;
    ACFPtr<AAX_IACFTransport_V3> mITransportV3;
    ACFPtr<AAX_IACFTransport_V4> mITransportV4;
    ACFPtr<AAX_IACFTransport_V5> mITransportV5;
    // The transport control is held apart from the versioned transports. It can be present while
    // every version holder is empty, and the reverse.
    ACFPtr<AAX_IACFTransportControl> mITransportControl;
};
