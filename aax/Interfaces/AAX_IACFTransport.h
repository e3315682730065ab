/*
 * The transport versions report the host's musical and timeline state through out pointers, and
 * each method returns an AAX_Result. Slot numbers follow declaration order, and each version
 * appends after the last slot of the one it derives from, so methods may not be reordered.
 * Positions are 64-bit ticks or sample locations. AAX_IACFTransportControl derives straight from
 * IACFUnknown, so its slots restart at 3.
 */
#pragma once
// The host's transport, versions 1 to 5, and its transport control; the host
// implements them (its controller answers them), AAX_VTransport calls them.
// Each transport version extends the one before.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFTransport : public IACFUnknown
{
public:
    // Slots 3 to 12.
    virtual AAX_Result GetCurrentTempo(double* outTempo) = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* outNumerator, int32_t* outDenominator) = 0;
    virtual AAX_Result IsTransportPlaying(bool* outIsPlaying) = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* outTickPosition) = 0;
    // The loop bounds are ticks, written together with the looping flag.
    virtual AAX_Result GetCurrentLoopPosition(bool* outLooping, int64_t* outLoopStartTick,
                                              int64_t* outLoopEndTick) = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* outSampleLocation) = 0;
    // Unlike GetCurrentTickPosition, this converts a sample location given by the caller, which is
    // passed after the out pointer.
    virtual AAX_Result GetCustomTickPosition(int64_t* outTickPosition, int64_t inSampleLocation) = 0;
    virtual AAX_Result GetBarBeatPosition(int32_t* outBars, int32_t* outBeats, int64_t* outDisplayTicks,
                                          int64_t inSampleLocation) = 0;
    virtual AAX_Result GetTicksPerQuarter(uint32_t* outTicks) = 0;
    virtual AAX_Result GetCurrentTicksPerBeat(uint32_t* outTicks) = 0;

protected:
    ~AAX_IACFTransport() = default;
};

class AAX_IACFTransport_V2 : public AAX_IACFTransport
{
public:
    // Slots 13 to 16.
    virtual AAX_Result GetTimelineSelectionStartPosition(int64_t* outSampleLocation) = 0;
    // The offset here is 32-bit; GetHDTimeCodeInfo in version 3 reports it as 64-bit.
    virtual AAX_Result GetTimeCodeInfo(AAX_EFrameRate* outFrameRate, int32_t* outOffset) = 0;
    virtual AAX_Result GetFeetFramesInfo(AAX_EFeetFramesRate* outFeetFramesRate, int64_t* outOffset) = 0;
    // Reports through an int32_t, not a bool like IsTransportPlaying.
    virtual AAX_Result IsMetronomeEnabled(int32_t* outIsEnabled) = 0;

protected:
    ~AAX_IACFTransport_V2() = default;
};

class AAX_IACFTransport_V3 : public AAX_IACFTransport_V2
{
public:
    // Slot 17.
    virtual AAX_Result GetHDTimeCodeInfo(AAX_EFrameRate* outFrameRate, int64_t* outOffset) = 0;

protected:
    ~AAX_IACFTransport_V3() = default;
};

class AAX_IACFTransport_V4 : public AAX_IACFTransport_V3
{
public:
    // Slot 18.
    virtual AAX_Result GetTimelineSelectionEndPosition(int64_t* outSampleLocation) = 0;

protected:
    ~AAX_IACFTransport_V4() = default;
};

class AAX_IACFTransport_V5 : public AAX_IACFTransport_V4
{
public:
    // Slot 19.
    virtual AAX_Result GetKeySignature(int64_t inSampleLocation, uint32_t* outKeySignature) = 0;

protected:
    ~AAX_IACFTransport_V5() = default;
};

// Sits outside the transport chain: it requests that the host start or stop, rather than reading
// state.
class AAX_IACFTransportControl : public IACFUnknown
{
public:
    // Slots 3 and 4.
    virtual AAX_Result RequestTransportStart() = 0;
    virtual AAX_Result RequestTransportStop() = 0;

protected:
    ~AAX_IACFTransportControl() = default;
};
