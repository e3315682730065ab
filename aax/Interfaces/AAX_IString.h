#pragma once
// The string interface through which texts cross the AAX interfaces. Both
// sides implement it; the slot order is fixed.

#include <cstdint>

class AAX_IString
{
public:
    virtual ~AAX_IString() {}
    virtual uint32_t Length() const = 0;
    virtual uint32_t MaxLength() const = 0;
    // The zero-terminated text, valid until the string changes or is destroyed.
    virtual const char* Get() const = 0;
    virtual void Set(const char* text) = 0;
    virtual AAX_IString& operator=(const char* text) = 0;
    virtual AAX_IString& operator=(const AAX_IString& other) = 0;

protected:
    AAX_IString() = default;
    AAX_IString(const AAX_IString&) = default;
};
