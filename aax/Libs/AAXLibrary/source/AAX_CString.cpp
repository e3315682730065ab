/*
 * Wraps a std::string behind the AAX_IString interface. Every entry that takes a char pointer
 * treats null as the empty text and copies only up to the first zero byte. Numbers are written and
 * read in the classic locale, so the decimal point is always '.'.
 */
#include "AAX_CString.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace
{
// A null text pointer is the empty text.
const char* TextOrEmpty(const char* text) noexcept
{
    return text != nullptr ? text : "";
}
} // namespace

AAX_CString::AAX_CString(const char* text) : mString(TextOrEmpty(text)) {}

AAX_CString::AAX_CString(const AAX_IString& other) : mString(TextOrEmpty(other.Get())) {}

AAX_CString::~AAX_CString() = default;

uint32_t AAX_CString::Length() const
{
    return static_cast<uint32_t>(mString.size());
}

uint32_t AAX_CString::MaxLength() const
{
    return 0xFFFFFFFEu;
}

const char* AAX_CString::Get() const
{
    return mString.c_str();
}

void AAX_CString::Set(const char* text)
{
    mString.assign(TextOrEmpty(text));
}

AAX_IString& AAX_CString::operator=(const char* text)
{
    Set(text);
    return *this;
}

AAX_IString& AAX_CString::operator=(const AAX_IString& other)
{
    // Also from itself: the text up to its first zero byte.
    Set(other.Get());
    return *this;
}

AAX_CString& AAX_CString::operator=(const AAX_CString& other)
{
    // Assigning a string to itself leaves it unchanged.
    if (&other != this)
        mString = other.mString;
    return *this;
}

void AAX_CString::Clear()
{
    mString.clear();
}

AAX_CString& AAX_CString::Append(const char* text)
{
    mString.append(TextOrEmpty(text));
    return *this;
}

bool AAX_CString::operator==(const AAX_CString& other) const
{
    // Comparison is by bytes, with no locale or case folding.
    return std::strcmp(Get(), other.Get()) == 0;
}

bool AAX_CString::operator!=(const AAX_CString& other) const
{
    return !(*this == other);
}

bool AAX_CString::operator!=(const char* text) const
{
    return std::strcmp(Get(), TextOrEmpty(text)) != 0;
}

AAX_CString& AAX_CString::AppendNumber(double number)
{
    std::ostringstream stream;
    // The classic locale with fixed notation and three decimals turns 2.5 into "2.500" and 1e6
    // into "1000000.000".
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream.precision(3);
    stream << number;
    mString.append(stream.str());
    return *this;
}

AAX_CString& AAX_CString::Erase(uint32_t position, uint32_t count)
{
    // A position past Length throws std::out_of_range; a count reaching past the end is clipped.
    mString.erase(position, count);
    return *this;
}

void AAX_CString::SubString(uint32_t count, AAX_IString* target) const
{
    if (target == nullptr)
        return;
    // The first count characters are taken, or the whole text if it is shorter.
    const std::string part = mString.substr(0, count);
    target->Set(part.c_str());
}

bool AAX_CString::ToDouble(double* out) const
{
    std::istringstream stream(mString);
    stream.imbue(std::locale::classic());
    double value = 0.0;
    // Leading whitespace is skipped and reading stops at the first character that cannot continue
    // the number, so "2.5 Hz" gives 2.5. Text with no leading number sets the fail state.
    stream >> value;
    const bool parsed = !stream.fail();
    if (out != nullptr)
        *out = parsed ? value : 0.0;
    return parsed;
}
