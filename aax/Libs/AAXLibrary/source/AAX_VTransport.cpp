/*
 * Wraps the host transport, through which a plug-in reads tempo, meter, play state, tick and
 * sample positions, timeline selection, time code, metronome state and key signature, and asks the
 * host to start or stop playback. The constructor queries one controller object for five transport
 * versions and a separate control interface. Each method checks only the version that added its
 * call. Version 1 calls report a null object when missing, while later versions and the control
 * interface report unimplemented, so the two cases return different codes.
 */
#include "AAX_VTransport.h"

#include "AAX_Errors.h"

AAX_VTransport::AAX_VTransport(IACFUnknown* inController)
{
    // The queries are independent; a host may answer some versions and not others, so every method
    // checks its own holder.
    ACFQueryHostInterface(inController, IID_IAAXTransportV1, mITransport);
    ACFQueryHostInterface(inController, IID_IAAXTransportV2, mITransportV2);
    ACFQueryHostInterface(inController, IID_IAAXTransportV3, mITransportV3);
    ACFQueryHostInterface(inController, IID_IAAXTransportV4, mITransportV4);
    ACFQueryHostInterface(inController, IID_IAAXTransportV5, mITransportV5);
    ACFQueryHostInterface(inController, IID_IAAXTransportControlV1, mITransportControl);
}

AAX_VTransport::~AAX_VTransport()
{
    // Released in the reverse order of the queries.
    mITransportControl.Release();
    mITransportV5.Release();
    mITransportV4.Release();
    mITransportV3.Release();
    mITransportV2.Release();
    mITransport.Release();
}

AAX_Result AAX_VTransport::GetCurrentTempo(double* TempoBPM) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCurrentTempo(TempoBPM);
}

AAX_Result AAX_VTransport::GetCurrentMeter(int32_t* MeterNumerator, int32_t* MeterDenominator) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCurrentMeter(MeterNumerator, MeterDenominator);
}

AAX_Result AAX_VTransport::IsTransportPlaying(bool* isPlaying) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->IsTransportPlaying(isPlaying);
}

AAX_Result AAX_VTransport::GetCurrentTickPosition(int64_t* TickPosition) const
{
    // GetTicksPerQuarter and GetCurrentTicksPerBeat report the tick scale that this position is
    // counted in.
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCurrentTickPosition(TickPosition);
}

AAX_Result AAX_VTransport::GetCurrentLoopPosition(bool* bLooping, int64_t* LoopStartTick,
                                                  int64_t* LoopEndTick) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCurrentLoopPosition(bLooping, LoopStartTick, LoopEndTick);
}

AAX_Result AAX_VTransport::GetCurrentNativeSampleLocation(int64_t* SampleLocation) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCurrentNativeSampleLocation(SampleLocation);
}

AAX_Result AAX_VTransport::GetCustomTickPosition(int64_t* oTickPosition, int64_t iSampleLocation) const
{
    // Takes a sample location from the caller, where GetCurrentTickPosition uses the host's
    // current one.
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCustomTickPosition(oTickPosition, iSampleLocation);
}

AAX_Result AAX_VTransport::GetBarBeatPosition(int32_t* Bars, int32_t* Beats, int64_t* DisplayTicks,
                                              int64_t SampleLocation) const
{
    // The outputs come first and the sample location last, the reverse of GetKeySignature's
    // argument order.
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetBarBeatPosition(Bars, Beats, DisplayTicks, SampleLocation);
}

AAX_Result AAX_VTransport::GetTicksPerQuarter(uint32_t* ticks) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetTicksPerQuarter(ticks);
}

AAX_Result AAX_VTransport::GetCurrentTicksPerBeat(uint32_t* ticks) const
{
    if (!mITransport)
        return AAX_ERROR_NULL_OBJECT;
    return mITransport->GetCurrentTicksPerBeat(ticks);
}

AAX_Result AAX_VTransport::GetTimelineSelectionStartPosition(int64_t* oSampleLocation) const
{
    // The selection start arrived with version 2 and the end with version 4, so a version 2 or 3
    // host gives the start but reports unimplemented for the end.
    if (!mITransportV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportV2->GetTimelineSelectionStartPosition(oSampleLocation);
}

AAX_Result AAX_VTransport::GetTimeCodeInfo(AAX_EFrameRate* oFrameRate, int32_t* oOffset) const
{
    if (!mITransportV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportV2->GetTimeCodeInfo(oFrameRate, oOffset);
}

AAX_Result AAX_VTransport::GetFeetFramesInfo(AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) const
{
    if (!mITransportV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportV2->GetFeetFramesInfo(oFeetFramesRate, oOffset);
}

AAX_Result AAX_VTransport::IsMetronomeEnabled(int32_t* isEnabled) const
{
    if (!mITransportV2)
        return AAX_ERROR_UNIMPLEMENTED;
    // The flag is an int32_t, not a bool as in IsTransportPlaying.
    return mITransportV2->IsMetronomeEnabled(isEnabled);
}

AAX_Result AAX_VTransport::GetHDTimeCodeInfo(AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) const
{
    // Needs version 3; GetTimeCodeInfo is the version 2 call and returns a 32-bit offset where
    // this returns 64 bits.
    if (!mITransportV3)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportV3->GetHDTimeCodeInfo(oHDFrameRate, oHDOffset);
}

AAX_Result AAX_VTransport::RequestTransportStart() const
{
    // Playback control has its own interface outside the transport versions, so it can be present
    // or absent independently of them.
    if (!mITransportControl)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportControl->RequestTransportStart();
}

AAX_Result AAX_VTransport::RequestTransportStop() const
{
    if (!mITransportControl)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportControl->RequestTransportStop();
}

AAX_Result AAX_VTransport::GetTimelineSelectionEndPosition(int64_t* oSampleLocation) const
{
    if (!mITransportV4)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportV4->GetTimelineSelectionEndPosition(oSampleLocation);
}

AAX_Result AAX_VTransport::GetKeySignature(int64_t iSampleLocation, uint32_t* oKeySignature) const
{
    // Key signature needs version 5 and takes the sample location as its first argument.
    if (!mITransportV5)
        return AAX_ERROR_UNIMPLEMENTED;
    return mITransportV5->GetKeySignature(iSampleLocation, oKeySignature);
}
