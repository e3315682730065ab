// The per-instance host wrappers beside the framework's names, called the
// way the framework's adapter calls them.

#include <juce_audio_processors/juce_audio_processors.h>

using namespace juce;

#include "AAX_CEffectDirectData.h"
#include "AAX_CHostProcessor.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"
#include "AAX_IPageTable.h"
#include "AAX_ITransport.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VHostProcessorDelegate.h"
#include "AAX_VPageTable.h"
#include "AAX_VPrivateDataAccess.h"
#include "AAX_VTransport.h"

// The adapter reads the play head through a const transport and the
// instance's context through the controller.
double readLikeTheAdapter(const AAX_ITransport& transport, AAX_IController& controller)
{
    double bpm = 0.0;
    // The meter defaults to 4/4 and stays so if the host's call fails.
    int32_t num = 4, den = 4;
    bool isPlaying = false, isLooping = false;
    int64_t timeInSamples = 0, ticks = 0, loopStart = 0, loopEnd = 0, displayTicks = 0;
    int32_t bars = 0, beats = 0, offset = 0;
    AAX_EFrameRate frameRate;
    std::underlying_type_t<AAX_EFrameRate> rateValue = 0;
    transport.GetCurrentTempo(&bpm);
    transport.GetCurrentMeter(&num, &den);
    transport.IsTransportPlaying(&isPlaying);
    transport.GetTimelineSelectionStartPosition(&timeInSamples);
    // Overwrites the selection start just read, so the later calls use the native sample location
    // unless this call fails.
    transport.GetCurrentNativeSampleLocation(&timeInSamples);
    transport.GetCustomTickPosition(&ticks, timeInSamples);
    transport.GetCurrentTickPosition(&ticks);
    transport.GetCurrentLoopPosition(&isLooping, &loopStart, &loopEnd);
    // frameRate starts unset and is read only when the call returns 0.
    if (transport.GetTimeCodeInfo(&frameRate, &offset) == 0)
        rateValue = frameRate;
    transport.GetBarBeatPosition(&bars, &beats, &displayTicks, timeInSamples);

    AAX_CSampleRate sampleRate = 0;
    AAX_EStemFormat input = AAX_eStemFormat_None, output = AAX_eStemFormat_None;
    AAX_CBoolean audioSuite = 0;
    controller.GetSampleRate(&sampleRate);
    // The stem formats start as none and keep that value if the controller does not write them.
    controller.GetInputStemFormat(&input);
    controller.GetOutputStemFormat(&output);
    // Reports zero samples of latency to the host.
    controller.SetSignalLatency(0);
    controller.GetIsAudioSuite(&audioSuite);
    // Folds the answers into one value so each is used: 120 bpm, 48000 Hz, rate 0 and AudioSuite
    // true give 48121.
    return bpm + sampleRate + rateValue + (audioSuite > 0 ? 1 : 0);
}
