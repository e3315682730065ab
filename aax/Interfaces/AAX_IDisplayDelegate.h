#pragma once
// Display delegates: the conversion between a parameter's real value and the
// text the host shows for it.

#include "AAX.h"

class AAX_CString;

class AAX_IDisplayDelegateBase
{
public:
    // Public so that a display of any value type can be deleted through it,
    // and so that stack objects can be destroyed through it.
    virtual ~AAX_IDisplayDelegateBase() {}
};

template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    ~AAX_IDisplayDelegate() override {}
    // A new display with the same settings, owned by the caller.
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    // The text of value, cut to at most maxNumChars characters.
    virtual bool ValueToString(T value, int32_t maxNumChars, AAX_CString* valueString) const = 0;
    virtual bool ValueToString(T value, AAX_CString* valueString) const = 0;
    // False, and 0 in value, when the text does not begin with a value.
    virtual bool StringToValue(const AAX_CString& valueString, T* value) const = 0;
};
