#pragma once
// The library's string: a byte string that may hold zero bytes and always
// keeps a zero byte after its end. A null text pointer is the empty text.

#include "AAX_IString.h"

#include <string>

class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    AAX_CString(const char* text);
    AAX_CString(const AAX_CString& other) = default;
    AAX_CString(const AAX_IString& other);
    ~AAX_CString() override;

    uint32_t Length() const override;
    uint32_t MaxLength() const override;
    const char* Get() const override;
    void Set(const char* text) override;
    AAX_IString& operator=(const char* text) override;
    AAX_IString& operator=(const AAX_IString& other) override;
    // Copies every byte, zero bytes included.
    AAX_CString& operator=(const AAX_CString& other);

    void Clear();
    AAX_CString& Append(const char* text);
    // No bounds check; an index up to Length() is valid.
    char& operator[](uint32_t index) { return mString[index]; }
    const char& operator[](uint32_t index) const { return mString[index]; }
    bool operator==(const AAX_CString& other) const;
    bool operator!=(const AAX_CString& other) const;
    bool operator!=(const char* text) const;
    // Appends the number with exactly three decimals, in the classic locale.
    AAX_CString& AppendNumber(double number);
    // Throws std::out_of_range when position is past the end.
    AAX_CString& Erase(uint32_t position, uint32_t count);
    // Sets target to the first count bytes.
    void SubString(uint32_t count, AAX_IString* target) const;
    // Reads a number from the start (leading white space skipped) in the
    // classic locale; false and 0 when there is none.
    bool ToDouble(double* out) const;

private:
    std::string mString;
};
