#pragma once
// A value shown as a decimal number with three places after the point and
// nothing after the number (no unit, no space).

#include "AAX.h"
#include "AAX_CString.h"
#include "AAX_IDisplayDelegate.h"

// Precision and SpaceAfter name the decimals and the spaces after the
// number; only three decimals and no space are offered.
template <typename T, uint32_t Precision = 3, uint32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
    static_assert(Precision == 3 && SpaceAfter == 0, "values are shown with three decimals and no space");

public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate(*this); }

    // The text is cut to maxNumChars characters (none when negative); a cut
    // that ends on the decimal point drops the point as well. A null out
    // text is refused.
    bool ValueToString(T value, int32_t maxNumChars, AAX_CString* valueString) const override
    {
        if (!ValueToString(value, valueString))
            return false;
        const uint32_t limit = maxNumChars < 0 ? 0u : static_cast<uint32_t>(maxNumChars);
        if (valueString->Length() > limit)
            valueString->Erase(limit, valueString->Length() - limit);
        if (limit > 0 && valueString->Length() == limit && (*valueString)[limit - 1] == '.')
            valueString->Erase(limit - 1, 1);
        return true;
    }

    bool ValueToString(T value, AAX_CString* valueString) const override
    {
        if (valueString == nullptr)
            return false;
        valueString->Clear();
        valueString->AppendNumber(static_cast<double>(value));
        return true;
    }

    // Reads a number after leading white space; whatever follows it (a unit,
    // say) is not looked at. A null out value reads nothing.
    bool StringToValue(const AAX_CString& valueString, T* value) const override
    {
        if (value == nullptr)
            return false;
        double number = 0.0;
        const bool parsed = valueString.ToDouble(&number);
        *value = parsed ? static_cast<T>(number) : static_cast<T>(0);
        return parsed;
    }
};
