/*
 * The queries are const and fill pointer out-parameters, so callers check the AAX_Result before
 * using them. Positions come as ticks, samples, bars and beats, or time code. Several queries
 * convert a given sample location instead of using the current position.
 */
#pragma once
// Read access to the host's transport, and requests to start and stop it.
// Every operation answers AAX_SUCCESS when its outputs were written.

#include "AAX.h"
#include "AAX_Enums.h"

class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() {}

    virtual AAX_Result GetCurrentTempo(double* TempoBPM) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* MeterNumerator, int32_t* MeterDenominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* isPlaying) const = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* TickPosition) const = 0;
    // Fills three outputs at once: whether looping is on, and the loop's start and end in ticks.
    virtual AAX_Result GetCurrentLoopPosition(bool* bLooping, int64_t* LoopStartTick,
                                              int64_t* LoopEndTick) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* SampleLocation) const = 0;
    // Converts the given sample location rather than the current one; the output comes first and
    // the input second here, while GetBarBeatPosition puts its sample location last.
    virtual AAX_Result GetCustomTickPosition(int64_t* oTickPosition, int64_t iSampleLocation) const = 0;
    virtual AAX_Result GetBarBeatPosition(int32_t* Bars, int32_t* Beats, int64_t* DisplayTicks,
                                          int64_t SampleLocation) const = 0;
    virtual AAX_Result GetTicksPerQuarter(uint32_t* ticks) const = 0;
    virtual AAX_Result GetCurrentTicksPerBeat(uint32_t* ticks) const = 0;
    virtual AAX_Result GetTimelineSelectionStartPosition(int64_t* oSampleLocation) const = 0;
    virtual AAX_Result GetTimeCodeInfo(AAX_EFrameRate* oFrameRate, int32_t* oOffset) const = 0;
    virtual AAX_Result GetFeetFramesInfo(AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) const = 0;
    virtual AAX_Result IsMetronomeEnabled(int32_t* isEnabled) const = 0;
    virtual AAX_Result GetHDTimeCodeInfo(AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) const = 0;
    // Both take no arguments and ask the host to change the transport's state instead of reading
    // it.
    virtual AAX_Result RequestTransportStart() const = 0;
    virtual AAX_Result RequestTransportStop() const = 0;
    virtual AAX_Result GetTimelineSelectionEndPosition(int64_t* oSampleLocation) const = 0;
    virtual AAX_Result GetKeySignature(int64_t iSampleLocation, uint32_t* oKeySignature) const = 0;
};
