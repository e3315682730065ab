#pragma once
// The names of one parameter: a primary name and at most one abbreviation
// per length.

#include "AAX_CString.h"

#include <map>

class AAX_CStringAbbreviations
{
public:
    explicit AAX_CStringAbbreviations(const AAX_CString& primary) : mPrimary(primary) {}

    void SetPrimary(const AAX_CString& primary);
    const AAX_CString& Primary() const { return mPrimary; }
    // Replaces an abbreviation of the same length.
    void Add(const AAX_CString& abbreviation);
    // The primary name when it fits in numCharacters (or numCharacters is
    // negative, or there are no abbreviations); else the longest abbreviation
    // that fits, or the shortest one when none fits.
    const AAX_CString& Get(int32_t numCharacters) const;
    void Clear() { mAbbreviations.clear(); }

private:
    AAX_CString mPrimary;
    std::map<uint32_t, AAX_CString> mAbbreviations;
};
