#pragma once
// A straight line between a minimum and a maximum real value. The bounds
// need not be ordered: a minimum above the maximum is a reversed taper.

#include "AAX.h"
#include "AAX_ITaperDelegate.h"

// RealPrecision names a rounding of real values; only 0 (real values are
// used as they are) is offered.
template <typename T, int32_t RealPrecision = 0>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
    static_assert(RealPrecision == 0, "real values are not rounded");

public:
    AAX_CLinearTaperDelegate(T minValue = 0, T maxValue = 1) : mMinValue(minValue), mMaxValue(maxValue) {}

    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
    T GetMaximumValue() const override { return mMaxValue; }
    T GetMinimumValue() const override { return mMinValue; }

    // A value outside the bounds gives the nearer bound; NaN passes unchanged.
    T ConstrainRealValue(T value) const override
    {
        if (mMinValue == mMaxValue)
            return mMinValue;
        const T high = mMinValue < mMaxValue ? mMaxValue : mMinValue;
        const T low = mMinValue < mMaxValue ? mMinValue : mMaxValue;
        if (value > high)
            return high;
        if (value < low)
            return low;
        return value;
    }

    T NormalizedToReal(double normalizedValue) const override
    {
        const double minValue = static_cast<double>(mMinValue);
        const double maxValue = static_cast<double>(mMaxValue);
        return this->ConstrainRealValue(static_cast<T>(minValue + (maxValue - minValue) * normalizedValue));
    }

    // Equal bounds give the middle position, 0.5.
    double RealToNormalized(T realValue) const override
    {
        const T constrained = this->ConstrainRealValue(realValue);
        if (mMinValue == mMaxValue)
            return 0.5;
        const double minValue = static_cast<double>(mMinValue);
        const double maxValue = static_cast<double>(mMaxValue);
        return (static_cast<double>(constrained) - minValue) / (maxValue - minValue);
    }

private:
    T mMinValue;
    T mMaxValue;
};
