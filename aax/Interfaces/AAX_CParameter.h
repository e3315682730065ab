#pragma once
// The library's parameter object and its value snapshot. A parameter keeps
// its value as a real number and converts it to the host's normalized
// position through its taper delegate and to text through its display
// delegate, both private clones. While an automation delegate is attached, a
// change made on the plug-in side goes to the host as a touch, a set-value
// request and a release; the value changes when the host reports it back
// through UpdateNormalizedValue. Without one, changes apply at once.
//
// Only the float instances are offered. Out pointers that are null are
// refused: the operation answers false.

#include "AAX.h"
#include "AAX_Assert.h"
#include "AAX_CString.h"
#include "AAX_CStringAbbreviations.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IDisplayDelegate.h"
#include "AAX_IParameter.h"
#include "AAX_IParameterValue.h"
#include "AAX_ITaperDelegate.h"

#include <cstring>
#include <memory>
#include <type_traits>

enum AAX_EParameterDefaults : int32_t
{
    // Bytes of a parameter identifier, its terminating zero included.
    eParameterDefaultMaxIdentifierSize = 32,
    // Steps of a new parameter, as for a continuous control.
    eParameterDefaultNumStepsContinuous = 128
};

template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue
{
    static_assert(std::is_same<T, float>::value, "only float parameter values are offered");

public:
    // An identifier of 32 or more characters is reported through the host
    // and its first 31 characters are kept. A null identifier is empty.
    AAX_CParameterValue(AAX_CParamID identifier, const T& value) : mValue(value)
    {
        if (identifier == nullptr)
            identifier = "";
        const int32_t len = static_cast<int32_t>(
            ::strnlen(identifier, static_cast<size_t>(eParameterDefaultMaxIdentifierSize)));
        AAX_ASSERT_AT("AAX_CParameter", 204, len < eParameterDefaultMaxIdentifierSize);
        const int32_t kept =
            len < eParameterDefaultMaxIdentifierSize ? len : eParameterDefaultMaxIdentifierSize - 1;
        std::memcpy(mIdentifier, identifier, static_cast<size_t>(kept));
        mIdentifier[kept] = '\0';
    }

    AAX_CParameterValue* Clone() const override { return new AAX_CParameterValue(mIdentifier, mValue); }
    AAX_CParamID Identifier() const override { return mIdentifier; }

    bool GetValueAsBool(bool*) const override { return false; }
    bool GetValueAsInt32(int32_t*) const override { return false; }
    bool GetValueAsFloat(float* value) const override
    {
        if (value == nullptr)
            return false;
        *value = mValue;
        return true;
    }
    bool GetValueAsDouble(double*) const override { return false; }
    bool GetValueAsString(AAX_IString*) const override { return false; }

    const T& Get() const { return mValue; }
    void Set(const T& value) { mValue = value; }

private:
    char mIdentifier[eParameterDefaultMaxIdentifierSize];
    T mValue;
};

template <typename T>
class AAX_CParameter : public AAX_IParameter
{
    static_assert(std::is_same<T, float>::value, "only float parameters are offered");

public:
    AAX_CParameter(AAX_CParamID identifier, const AAX_IString& name, T defaultValue,
                   const AAX_ITaperDelegate<T>& taperDelegate, const AAX_IDisplayDelegate<T>& displayDelegate,
                   bool automatable)
        : mNames(AAX_CString(name.Get())), mAutomatable(automatable), mTaperDelegate(taperDelegate.Clone()),
          mDisplayDelegate(displayDelegate.Clone()), mValue(identifier, T()), mDefaultValue(defaultValue)
    {
        SetNumberOfSteps(eParameterDefaultNumStepsContinuous);
        SetValue(mDefaultValue);
    }

    AAX_CParameter(const AAX_CParameter&) = delete;
    AAX_CParameter& operator=(const AAX_CParameter&) = delete;

    ~AAX_CParameter() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter(Identifier());
        mAutomationDelegate = nullptr;
        mTaperDelegate.reset();
        mDisplayDelegate.reset();
    }

    AAX_IParameterValue* CloneValue() const override { return mValue.Clone(); }

    AAX_CParamID Identifier() const override { return mValue.Identifier(); }

    void SetName(const AAX_CString& name) override
    {
        mNames.SetPrimary(name);
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->ParameterNameChanged(Identifier());
    }
    const AAX_CString& Name() const override { return mNames.Primary(); }
    void AddShortenedName(const AAX_CString& name) override { mNames.Add(name); }
    const AAX_CString& ShortenedName(int32_t iNumCharacters) const override
    {
        return mNames.Get(iNumCharacters);
    }
    void ClearShortenedNames() override { mNames.Clear(); }

    bool Automatable() const override { return mAutomatable; }

    void SetAutomationDelegate(AAX_IAutomationDelegate* iAutomationDelegate) override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter(Identifier());
        mAutomationDelegate = iAutomationDelegate;
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->RegisterParameter(Identifier());
    }
    void Touch() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostTouchRequest(Identifier());
    }
    void Release() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostReleaseRequest(Identifier());
    }

    void SetNormalizedValue(double newNormalizedValue) override
    {
        SetValue(mTaperDelegate->NormalizedToReal(newNormalizedValue));
    }
    double GetNormalizedValue() const override { return mTaperDelegate->RealToNormalized(mValue.Get()); }
    // Only the default changes; the current value stays.
    void SetNormalizedDefaultValue(double normalizedDefault) override
    {
        mDefaultValue =
            mTaperDelegate->ConstrainRealValue(mTaperDelegate->NormalizedToReal(normalizedDefault));
    }
    double GetNormalizedDefaultValue() const override
    {
        return mTaperDelegate->RealToNormalized(mDefaultValue);
    }
    void SetToDefaultValue() override { SetValue(mDefaultValue); }

    // A count of 0 is reported through the host and leaves the count as it is.
    void SetNumberOfSteps(uint32_t numSteps) override
    {
        AAX_ASSERT_AT("AAX_CParameter", 847, 0 < numSteps);
        if (numSteps > 0)
            mNumSteps = numSteps;
    }
    uint32_t GetNumberOfSteps() const override { return mNumSteps; }
    uint32_t GetStepValue() const override { return GetStepValueFromNormalizedValue(GetNormalizedValue()); }
    // Fewer than two steps have no width: every step is at 0.
    double GetNormalizedValueFromStep(uint32_t iStep) const override
    {
        const double numSteps = static_cast<double>(GetNumberOfSteps());
        if (numSteps < 2.0)
            return 0.0;
        const double position = (1.0 / (numSteps - 1.0)) * static_cast<double>(iStep);
        if (position < 0.0)
            return 0.0;
        if (position > 1.0)
            return 1.0;
        return position;
    }
    // The nearest step; a position outside 0 to 1 (or NaN) gives the first
    // or last step.
    uint32_t GetStepValueFromNormalizedValue(double normalizedValue) const override
    {
        const double numSteps = static_cast<double>(GetNumberOfSteps());
        if (numSteps < 2.0)
            return 0;
        double step = normalizedValue / (1.0 / (numSteps - 1.0)) + 0.5;
        if (!(step > 0.0))
            step = 0.0;
        if (step > numSteps - 1.0)
            step = numSteps - 1.0;
        return static_cast<uint32_t>(step);
    }
    void SetStepValue(uint32_t iStep) override
    {
        if (GetNumberOfSteps() < 2)
            return;
        SetNormalizedValue(GetNormalizedValueFromStep(iStep));
    }

    // The maximum is not applied: the full text of the value is written.
    bool GetValueString(int32_t, AAX_CString* valueString) const override
    {
        return mDisplayDelegate->ValueToString(mValue.Get(), valueString);
    }
    bool GetValueString(AAX_CString* valueString) const override
    {
        return mDisplayDelegate->ValueToString(mValue.Get(), valueString);
    }
    bool GetNormalizedValueFromBool(bool, double*) const override { return false; }
    bool GetNormalizedValueFromInt32(int32_t, double*) const override { return false; }
    bool GetNormalizedValueFromFloat(float value, double* normalizedValue) const override
    {
        if (normalizedValue == nullptr)
            return false;
        *normalizedValue = mTaperDelegate->RealToNormalized(value);
        return true;
    }
    bool GetNormalizedValueFromDouble(double, double*) const override { return false; }
    bool GetNormalizedValueFromString(const AAX_CString& valueString, double* normalizedValue) const override
    {
        T value;
        if (normalizedValue == nullptr || !mDisplayDelegate->StringToValue(valueString, &value))
            return false;
        *normalizedValue = mTaperDelegate->RealToNormalized(value);
        return true;
    }
    bool GetBoolFromNormalizedValue(double, bool*) const override { return false; }
    bool GetInt32FromNormalizedValue(double, int32_t*) const override { return false; }
    bool GetFloatFromNormalizedValue(double normalizedValue, float* value) const override
    {
        if (value == nullptr)
            return false;
        *value = mTaperDelegate->NormalizedToReal(normalizedValue);
        return true;
    }
    bool GetDoubleFromNormalizedValue(double, double*) const override { return false; }
    // True only when the value lies within the taper's minimum and maximum.
    bool GetStringFromNormalizedValue(double normalizedValue, int32_t iMaxNumChars,
                                      AAX_CString& valueString) const override
    {
        const T real = mTaperDelegate->NormalizedToReal(normalizedValue);
        const bool written = mDisplayDelegate->ValueToString(real, iMaxNumChars, &valueString);
        return written && IsWithinTaperBounds(real);
    }
    bool GetStringFromNormalizedValue(double normalizedValue, AAX_CString& valueString) const override
    {
        const T real = mTaperDelegate->NormalizedToReal(normalizedValue);
        const bool written = mDisplayDelegate->ValueToString(real, &valueString);
        return written && IsWithinTaperBounds(real);
    }
    bool SetValueFromString(const AAX_CString& newValueString) override
    {
        T value;
        if (!mDisplayDelegate->StringToValue(newValueString, &value))
            return false;
        SetValue(value);
        return true;
    }

    bool GetValueAsBool(bool* value) const override { return mValue.GetValueAsBool(value); }
    bool GetValueAsInt32(int32_t* value) const override { return mValue.GetValueAsInt32(value); }
    bool GetValueAsFloat(float* value) const override { return mValue.GetValueAsFloat(value); }
    bool GetValueAsDouble(double* value) const override { return mValue.GetValueAsDouble(value); }
    bool GetValueAsString(AAX_IString* value) const override
    {
        if (value == nullptr)
            return false;
        AAX_CString text;
        const bool written = GetValueString(&text);
        if (written)
            *value = text;
        return written;
    }
    bool SetValueWithBool(bool) override { return false; }
    bool SetValueWithInt32(int32_t) override { return false; }
    bool SetValueWithFloat(float value) override
    {
        SetValue(value);
        return true;
    }
    bool SetValueWithDouble(double) override { return false; }
    bool SetValueWithString(const AAX_IString& value) override
    {
        return SetValueFromString(AAX_CString(value.Get()));
    }

    void SetType(AAX_EParameterType iControlType) override { mType = iControlType; }
    AAX_EParameterType GetType() const override { return mType; }
    void SetOrientation(AAX_EParameterOrientation iOrientation) override { mOrientation = iOrientation; }
    AAX_EParameterOrientation GetOrientation() const override { return mOrientation; }

    // With inPreserveValue the real value stays and its position follows the
    // new taper; without it the position stays and the real value follows.
    // A taper for another value type is refused and nothing changes.
    void SetTaperDelegate(AAX_ITaperDelegateBase& inTaperDelegate, bool inPreserveValue) override
    {
        const auto* taper = dynamic_cast<const AAX_ITaperDelegate<T>*>(&inTaperDelegate);
        if (taper == nullptr)
            return;
        const double oldPosition = GetNormalizedValue();
        mTaperDelegate.reset(taper->Clone());
        mNeedNotify = true;
        if (inPreserveValue)
            SetValue(mValue.Get());
        else
            UpdateNormalizedValue(oldPosition);
    }
    // The host is told the current position so that it asks for the new
    // text. A display for another value type is refused and nothing changes.
    void SetDisplayDelegate(AAX_IDisplayDelegateBase& inDisplayDelegate) override
    {
        const auto* display = dynamic_cast<const AAX_IDisplayDelegate<T>*>(&inDisplayDelegate);
        if (display == nullptr)
            return;
        mDisplayDelegate.reset(display->Clone());
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue(Identifier(), GetNormalizedValue());
    }

    void UpdateNormalizedValue(double newNormalizedValue) override
    {
        const T real = mTaperDelegate->NormalizedToReal(newNormalizedValue);
        if (!mNeedNotify && real == mValue.Get())
            return;
        mValue.Set(real);
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue(Identifier(), newNormalizedValue);
        mNeedNotify = false;
    }

    // Every change made on the plug-in side goes through here.
    void SetValue(T newValue)
    {
        const double position = mTaperDelegate->RealToNormalized(newValue);
        if (mAutomationDelegate != nullptr)
        {
            Touch();
            mAutomationDelegate->PostSetValueRequest(Identifier(), position);
            Release();
        }
        else
        {
            mNeedNotify = true;
            UpdateNormalizedValue(position);
        }
    }

private:
    bool IsWithinTaperBounds(T real) const
    {
        return mTaperDelegate->GetMinimumValue() <= real && real <= mTaperDelegate->GetMaximumValue();
    }

    AAX_CStringAbbreviations mNames;
    bool mAutomatable;
    uint32_t mNumSteps = 0;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
    AAX_EParameterOrientation mOrientation = AAX_eParameterOrientation_Default;
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaperDelegate;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplayDelegate;
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    bool mNeedNotify = true;
    AAX_CParameterValue<T> mValue;
    T mDefaultValue;
};
