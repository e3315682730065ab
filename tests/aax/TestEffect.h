#pragma once
// An effect-parameters object as a plug-in derives it: the object publishes
// its parameters in EffectInit, as the framework's adapter does (four float
// parameters and the master bypass on packet field 3). Parameters of the
// other value kinds can be added for the chunk operations.

#include "AAX_CEffectParameters.h"
#include "AAX_Errors.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CString.h"
#include "AAX_IPageTable.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A float parameter on the taper 0 to 1 with the three-decimal display.
inline AAX_CParameter<float>* makeFloatParameter(const char* id, float defaultValue,
                                                 const char* name = nullptr)
{
    return new AAX_CParameter<float>(id, AAX_CString(name != nullptr ? name : id), defaultValue,
                                     AAX_CLinearTaperDelegate<float, 0>(),
                                     AAX_CNumberDisplayDelegate<float, 3>(), true);
}

// A parameter whose value is of another kind than float: it answers only
// that kind's getter and setter, and records what it was set with.
class KindParameter : public AAX_CParameter<float>
{
public:
    enum Kind
    {
        kInt32,
        kBool,
        kDouble,
        kString,
        kNone
    };

    KindParameter(const char* id, Kind kind)
        : AAX_CParameter<float>(id, AAX_CString(id), 0.0f, AAX_CLinearTaperDelegate<float, 0>(),
                                AAX_CNumberDisplayDelegate<float, 3>(), true),
          kind(kind)
    {
    }

    bool GetValueAsFloat(float*) const override { return false; }
    bool GetValueAsInt32(int32_t* value) const override { return answer(kInt32, value, int32Value); }
    bool GetValueAsBool(bool* value) const override { return answer(kBool, value, boolValue); }
    bool GetValueAsDouble(double* value) const override { return answer(kDouble, value, doubleValue); }
    bool GetValueAsString(AAX_IString* value) const override
    {
        if (kind != kString || value == nullptr)
            return false;
        value->Set(stringValue.c_str());
        return true;
    }
    bool SetValueWithInt32(int32_t value) override { return store(kInt32, int32Value, value, "int32"); }
    bool SetValueWithBool(bool value) override { return store(kBool, boolValue, value, "bool"); }
    bool SetValueWithDouble(double value) override { return store(kDouble, doubleValue, value, "double"); }
    bool SetValueWithFloat(float) override
    {
        sets.push_back("float");
        return false;
    }
    bool SetValueWithString(const AAX_IString& value) override
    {
        return store(kString, stringValue, std::string(value.Get()), "string");
    }

    Kind kind;
    int32_t int32Value = 0;
    bool boolValue = false;
    double doubleValue = 0.0;
    std::string stringValue;
    std::vector<std::string> sets; // the setters called, in order

private:
    template <typename T>
    bool answer(Kind which, T* out, T value) const
    {
        if (kind != which)
            return false;
        *out = value;
        return true;
    }
    template <typename T>
    bool store(Kind which, T& field, T value, const char* name)
    {
        sets.push_back(name);
        if (kind != which)
            return false;
        field = value;
        return true;
    }
};

// The plug-in's effect-parameters object.
class TestEffect : public AAX_CEffectParameters
{
public:
    AAX_Result EffectInit() override
    {
        ++effectInits;
        for (const auto& [id, defaultValue] : floats)
            mParameterManager.AddParameter(makeFloatParameter(id.c_str(), defaultValue));
        if (withBypass)
        {
            mParameterManager.AddParameter(makeFloatParameter(AAX_MasterBypassParameterID, 0.0f));
            mPacketDispatcher.RegisterPacket(AAX_MasterBypassParameterID, 3);
        }
        for (auto* parameter : extra)
            mParameterManager.AddParameter(parameter);
        extra.clear();
        hook("EffectInit"); // half-way, as a failing set-up throws
        return effectInitResult;
    }

    // Scripted parameter count: a failing answer, or a count of its own.
    AAX_Result GetNumberOfParameters(int32_t* count) const override
    {
        hook("GetNumberOfParameters");
        if (countResult != AAX_SUCCESS)
            return countResult;
        if (countOverride >= 0)
        {
            *count = countOverride;
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetNumberOfParameters(count);
    }

    AAX_Result UpdatePageTable(uint32_t type, int32_t pageSize, AAX_IPageTable& table) const override
    {
        hook("UpdatePageTable");
        pageTableHooks.push_back({type, pageSize});
        int32_t pages = -1;
        table.GetNumPages(&pages);
        return AAX_ERROR_PLUGIN_BEGIN;
    }
    using AAX_CEffectParameters::UpdatePageTable;

    AAX_Result Uninitialize() override
    {
        ++uninitializes;
        return AAX_CEffectParameters::Uninitialize();
    }
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override
    {
        hook("GetParameterNormalizedValue");
        return AAX_CEffectParameters::GetParameterNormalizedValue(id, value);
    }
    AAX_Result GetParameter(AAX_CParamID id, AAX_IParameter** parameter) override
    {
        hook("GetParameter");
        return AAX_CEffectParameters::GetParameter(id, parameter);
    }

    AAX_IParameter* parameter(const char* id) { return mParameterManager.GetParameterByID(id); }
    float value(const char* id)
    {
        float value = -1.0f;
        parameter(id)->GetValueAsFloat(&value);
        return value;
    }
    int32_t numChunkedParameters() const { return mNumChunkedParameters; }
    bool hasHostWrappers() const { return Controller() != nullptr && Transport() != nullptr; }
    void filter(AAX_CParamID id) { FilterParameterIDOnSave(id); }
    AAX_CChunkDataParser& parser() { return mChunkParser; }
    // Stands for a long session's changes, without making them.
    void setChangeCount(int32_t count) { mNumPlugInChanges = count; }

    std::vector<std::pair<std::string, float>> floats = {
        {"lowClean", 0.0f}, {"midClean", 0.0f}, {"highClean", 0.0f}, {"mix", 1.0f}};
    bool withBypass = true;
    std::vector<AAX_IParameter*> extra; // added, and owned, by the next EffectInit
    AAX_Result effectInitResult = AAX_SUCCESS;
    // Called with the name of each hook of this class as it runs; a test
    // makes a hook throw through it. EffectInit calls it after adding the
    // parameters and packets.
    std::function<void(const std::string&)> hook = [](const std::string&) {};
    int uninitializes = 0;
    AAX_Result countResult = AAX_SUCCESS;
    int32_t countOverride = -1;
    int effectInits = 0;
    mutable std::vector<std::pair<uint32_t, int32_t>> pageTableHooks;
};
