// The effect-parameters base beside the framework's names, derived from and
// called the way the framework's adapter does: every operation it replaces,
// with its signature, and the members and accessors it reaches.

#include <juce_audio_processors/juce_audio_processors.h>

using namespace juce;

#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_Errors.h"
#include "AAX_ITransport.h"
#include "AAX_IController.h"

// Derives as the adapter does: parameter handling from the AAX base, and the play head from JUCE,
// read through Transport().
class AdapterLikeProcessor : public AAX_CEffectParameters, public AudioPlayHead
{
public:
    // The qualified call writes the base's chunk count into chunkIndex. GetNumberOfChunks then
    // answers one more, so a base count of n becomes n + 1.
    AdapterLikeProcessor() { AAX_CEffectParameters::GetNumberOfChunks(&chunkIndex); }
    ~AdapterLikeProcessor() override = default;

    // Static creation function matching the pointer type checked at the end of the file.
    static AAX_CEffectParameters* AAX_CALLBACK Create() { return new AdapterLikeProcessor(); }

    AAX_Result Uninitialize() override { return AAX_CEffectParameters::Uninitialize(); }
    // Adds the bypass parameter to the manager, with default 0.0, a linear taper and a number
    // display of precision 3, and registers its packet at field index 3.
    AAX_Result EffectInit() override
    {
        AAX_CSampleRate sampleRate = 0;
        // The sample rate is fetched through the controller before the parameter is built.
        Controller()->GetSampleRate(&sampleRate);
        auto* parameter = new AAX_CParameter<float>("MasterBypassID", AAX_CString("Master Bypass"), 0.0f,
                                                    AAX_CLinearTaperDelegate<float, 0>(),
                                                    AAX_CNumberDisplayDelegate<float, 3>(), true);
        mParameterManager.AddParameter(parameter);
        mPacketDispatcher.RegisterPacket("MasterBypassID", 3);
        return AAX_SUCCESS;
    }
    AAX_Result GetNumberOfChunks(int32_t* numChunks) const override
    {
        *numChunks = chunkIndex + 1;
        return AAX_SUCCESS;
    }
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override
    {
        return AAX_CEffectParameters::GetChunkIDFromIndex(index, chunkID);
    }
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* oSize) const override
    {
        return AAX_CEffectParameters::GetChunkSize(chunkID, oSize);
    }
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* oChunk) const override
    {
        return AAX_CEffectParameters::GetChunk(chunkID, oChunk);
    }
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override
    {
        // The bypass is zeroed first, and then the base restores the chunk. Before EffectInit adds
        // the parameter, only the base call runs.
        if (auto* p = mParameterManager.GetParameterByID("MasterBypassID"))
            p->SetValueWithFloat(0.0f);
        return AAX_CEffectParameters::SetChunk(chunkID, chunk);
    }
    // Leaves the field data untouched and reports success.
    AAX_Result ResetFieldData(AAX_CFieldIndex, void*, uint32_t) const override { return AAX_SUCCESS; }
    AAX_Result GetNumberOfChanges(int32_t* numChanges) const override
    {
        return AAX_CEffectParameters::GetNumberOfChanges(numChanges);
    }
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID paramID, double value,
                                              AAX_EUpdateSource source) override
    {
        return AAX_CEffectParameters::UpdateParameterNormalizedValue(paramID, value, source);
    }
    AAX_Result GetParameterValueFromString(AAX_CParamID paramID, double* result,
                                           const AAX_IString& text) const override
    {
        return AAX_CEffectParameters::GetParameterValueFromString(paramID, result, text);
    }
    // Stub answers: every value reads as the string "0" and as the normalized value 0.0.
    AAX_Result GetParameterStringFromValue(AAX_CParamID, double, AAX_IString* result, int32_t) const override
    {
        result->Set(String("0").toRawUTF8());
        return AAX_SUCCESS;
    }
    AAX_Result GetParameterNormalizedValue(AAX_CParamID, double* result) const override
    {
        *result = 0.0;
        return AAX_SUCCESS;
    }
    AAX_Result SetParameterNormalizedValue(AAX_CParamID, double) override { return AAX_SUCCESS; }
    AAX_Result SetParameterNormalizedRelative(AAX_CParamID, double) override { return AAX_SUCCESS; }
    // The name getters report success without writing anything to the string.
    AAX_Result GetParameterNameOfLength(AAX_CParamID, AAX_IString*, int32_t) const override
    {
        return AAX_SUCCESS;
    }
    AAX_Result GetParameterName(AAX_CParamID, AAX_IString*) const override { return AAX_SUCCESS; }
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID, double*) const override
    {
        return AAX_SUCCESS;
    }
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override
    {
        // Counts each notification before the base handles it, whatever the base answers.
        ++mNumPlugInChanges;
        return AAX_CEffectParameters::NotificationReceived(type, data, size);
    }
    // The curve-data queries answer 0 and write no output.
    AAX_Result GetCurveData(AAX_CTypeID, const float*, uint32_t, float*) const override { return 0; }
    AAX_Result GetCurveDataMeterIds(AAX_CTypeID, uint32_t*, uint32_t*) const override { return 0; }
    AAX_Result GetCurveDataDisplayRange(AAX_CTypeID, float*, float*, float*, float*) const override
    {
        return 0;
    }

    // Only the tempo is filled in; if the transport call fails, bpm keeps 0.0.
    Optional<PositionInfo> getPosition() const override
    {
        const AAX_ITransport& transport = *Transport();
        double bpm = 0.0;
        transport.GetCurrentTempo(&bpm);
        PositionInfo info;
        info.setBpm(bpm);
        return info;
    }

private:
    // Set once, in the constructor, from the base's count.
    int32_t chunkIndex = 0;
};

// Proves that Create converts to a plain creation-function pointer; maybe_unused silences the
// unused-variable warning.
[[maybe_unused]] AAX_CEffectParameters* (*const adapterLikeCreate)() = &AdapterLikeProcessor::Create;
