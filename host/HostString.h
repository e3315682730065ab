/*
 * Keeps text as a std::string that a plug-in reads and writes through AAX_IString; both
 * assignments go through Set, and text() gives the host the same characters.
 */
#pragma once
// The host's own text for strings that cross the AAX interfaces.

#include "AAX_IString.h"

#include <string>

namespace corvale::host
{

class HostString : public AAX_IString
{
public:
    HostString() = default;
    explicit HostString(std::string text) : mText(std::move(text)) {}

    // Counts bytes of the stored text.
    uint32_t Length() const override { return static_cast<uint32_t>(mText.size()); }
    uint32_t MaxLength() const override { return kMaxLength; }
    const char* Get() const override { return mText.c_str(); }
    // A null pointer is stored as empty text.
    void Set(const char* text) override { mText = text != nullptr ? text : ""; }
    AAX_IString& operator=(const char* text) override
    {
        Set(text);
        return *this;
    }
    AAX_IString& operator=(const AAX_IString& other) override
    {
        Set(other.Get());
        return *this;
    }

    const std::string& text() const noexcept { return mText; }

private:
    static constexpr uint32_t kMaxLength = 1024;
    std::string mText;
};

} // namespace corvale::host
