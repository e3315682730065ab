/*
 * Keeps a primary text plus abbreviations keyed by their length. Get picks the longest one within
 * a character budget.
 */
#include "AAX_CStringAbbreviations.h"

#include <iterator>

void AAX_CStringAbbreviations::SetPrimary(const AAX_CString& primary)
{
    if (&primary != &mPrimary)
        mPrimary = primary;
}

void AAX_CStringAbbreviations::Add(const AAX_CString& abbreviation)
{
    // A new abbreviation replaces any earlier one of the same length.
    mAbbreviations[abbreviation.Length()] = abbreviation;
}

const AAX_CString& AAX_CStringAbbreviations::Get(int32_t numCharacters) const
{
    // The primary is answered when no budget is given, when it already fits, or when there are no
    // abbreviations.
    if (numCharacters < 0 || static_cast<int64_t>(numCharacters) >= static_cast<int64_t>(mPrimary.Length()) ||
        mAbbreviations.empty())
        return mPrimary;
    // The first abbreviation longer than numCharacters; the one before it is
    // the longest that fits.
    auto longer = mAbbreviations.upper_bound(static_cast<uint32_t>(numCharacters));
    // If even the shortest abbreviation is too long, it is still answered. With abbreviations of 4
    // and 8 characters, Get(6) gives the 4-character one and Get(3) also gives it.
    if (longer == mAbbreviations.begin())
        return longer->second;
    return std::prev(longer)->second;
}
