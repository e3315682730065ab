// AAX_CString: bytes, zero bytes, the number helpers and the process locale.

#include "AAX_CString.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <utility>

namespace
{

std::string bytes(const AAX_CString& s)
{
    // Built from Get and Length together, so zero bytes inside the text are kept.
    return std::string(s.Get(), s.Length());
}

AAX_CString withZero()
{
    AAX_CString s("ab");
    s.Append("c");
    // Writing through operator[] leaves the length at 3, giving a text with a zero byte inside.
    s[1] = '\0'; // "a\0c"
    return s;
}

// A locale that writes and reads numbers with a decimal comma and groups digits.
struct CommaNumbers : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // A comma decimal point, a dot separator and groups of three, so any number written or read
    // through this locale would show it.
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale
{
public:
    // std::locale::global returns the locale it replaces; the destructor puts it back so later
    // tests run under it.
    explicit GlobalLocale(const std::locale& locale) : mPrevious(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(mPrevious); }

private:
    std::locale mPrevious;
};

} // namespace

TEST(CString, LengthGetAndEmptyTexts)
{
    const AAX_CString abc("abc");
    EXPECT_EQ(abc.Length(), 3u);
    EXPECT_STREQ(abc.Get(), "abc");
    EXPECT_EQ(abc.Get()[3], '\0');

    AAX_CString s;
    s = "x";
    s = "";
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.Get()[0], '\0');
    EXPECT_EQ(s.MaxLength(), 4294967294u);
}

TEST(CString, NullTextIsTheEmptyTextEverywhere)
{
    AAX_CString s("keep");
    // A null pointer counts as the empty text when constructing, setting, assigning and appending.
    EXPECT_EQ(AAX_CString(static_cast<const char*>(nullptr)).Length(), 0u);
    s.Set(nullptr);
    EXPECT_EQ(s.Length(), 0u);
    s = "x";
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.Length(), 0u);
    s.Append("y").Append(nullptr);
    EXPECT_EQ(bytes(s), "y");
    EXPECT_TRUE(AAX_CString("") != "y");
    // Compared with nullptr, the empty text is equal.
    EXPECT_FALSE(AAX_CString("") != nullptr);
}

TEST(CString, ZeroBytesSurviveCopiesButNotTextTransfers)
{
    const AAX_CString source = withZero();
    ASSERT_EQ(source.Length(), 3u);

    const AAX_CString copied(source);
    AAX_CString assigned;
    assigned = source;
    EXPECT_EQ(bytes(copied), std::string("a\0c", 3));
    EXPECT_EQ(bytes(assigned), std::string("a\0c", 3));

    AAX_CString throughInterface;
    // Assignment through AAX_IString, Set, construction from a pointer and from AAX_IString all
    // stop at the first zero byte, so only "a" survives; the copy constructor and plain assignment
    // keep all three bytes.
    static_cast<AAX_IString&>(throughInterface) = static_cast<const AAX_IString&>(source);
    AAX_CString set;
    set.Set(source.Get());
    const AAX_CString fromPointer(source.Get());
    const AAX_CString fromInterface(static_cast<const AAX_IString&>(source));
    for (const AAX_CString* s :
         {&std::as_const(throughInterface), &std::as_const(set), &fromPointer, &fromInterface})
        EXPECT_EQ(bytes(*s), "a");

    AAX_CString self = source;
    const AAX_CString& alias = self; // assigned to itself through a second name
    // Self-assignment through a second name keeps the contents; through the interface the same
    // self-assignment cuts at the zero byte.
    self = alias;
    EXPECT_EQ(self.Length(), 3u);
    static_cast<AAX_IString&>(self) = static_cast<const AAX_IString&>(self);
    EXPECT_EQ(bytes(self), "a") << "through the interface only the text up to the zero byte";
}

TEST(CString, Comparison)
{
    EXPECT_TRUE(AAX_CString("abc") == AAX_CString("abc"));
    EXPECT_TRUE(AAX_CString("abc") != AAX_CString("abd"));
    EXPECT_TRUE(AAX_CString("ab") != AAX_CString("abc"));
    // withZero holds "a\0c", yet it equals "a".
    EXPECT_TRUE(withZero() == AAX_CString("a")) << "compared up to the first zero byte";
    EXPECT_TRUE(AAX_CString("\xff") != AAX_CString("a"));
    EXPECT_FALSE(AAX_CString("abc") != "abc");
}

TEST(CString, AppendNumberWithThreeDecimals)
{
    // Always three decimals, truncated or rounded down as 0.12349 gives "0.123", and no digit
    // grouping for 1234567.
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.500"}, {1, "1.000"}, {0.12349, "0.123"}, {-2.5, "-2.500"}, {1234567.0, "1234567.000"}};
    for (const auto& c : cases)
        EXPECT_EQ(bytes(AAX_CString().AppendNumber(c.first)), c.second);
    EXPECT_EQ(bytes(AAX_CString("x").AppendNumber(0.5)), "x0.500");
}

TEST(CString, EraseAndSubString)
{
    // Erase(position, count) removes at most what is left: from 2 with 5 it removes the four bytes
    // "cdef"; at 6 it removes nothing; from 7 it throws std::out_of_range and leaves the text as
    // it was.
    EXPECT_EQ(bytes(AAX_CString("abcdef").Erase(2, 5)), "ab");
    EXPECT_EQ(bytes(AAX_CString("abcdef").Erase(1, 2)), "adef");
    EXPECT_EQ(bytes(AAX_CString("abcdef").Erase(6, 1)), "abcdef");
    AAX_CString s("abcdef");
    EXPECT_THROW(s.Erase(7, 1), std::out_of_range);
    EXPECT_EQ(bytes(s), "abcdef");

    // SubString replaces the target with the first n characters, at most the whole text; 0 gives
    // the empty text.
    const std::pair<uint32_t, const char*> cases[] = {{3, "abc"}, {10, "abcdef"}, {0, ""}};
    for (const auto& c : cases)
    {
        AAX_CString target("old");
        s.SubString(c.first, &target);
        EXPECT_EQ(bytes(target), c.second);
    }
}

TEST(CString, ToDouble)
{
    double value = -1;
    // Leading spaces are skipped and reading stops at the first character that does not fit a
    // number, so " 1.5x" gives 1.5.
    EXPECT_TRUE(AAX_CString(" 1.5x").ToDouble(&value));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(AAX_CString("-2e1").ToDouble(&value));
    EXPECT_EQ(value, -20.0);
    for (const char* text : {"x", "", "  "})
    {
        // Reset to -1 so the check below shows that a failed read stores 0.
        value = -1;
        EXPECT_FALSE(AAX_CString(text).ToDouble(&value)) << '"' << text << '"';
        EXPECT_EQ(value, 0.0);
    }
}

TEST(CString, NumbersIgnoreTheProcessLocale)
{
    const GlobalLocale comma(std::locale(std::locale::classic(), new CommaNumbers));
    EXPECT_EQ(bytes(AAX_CString().AppendNumber(1234.5)), "1234.500");
    double value = 0;
    EXPECT_TRUE(AAX_CString("1.25").ToDouble(&value));
    EXPECT_EQ(value, 1.25);
    // Under the comma locale the decimal point is still '.', so "1,25" reads only the 1.
    EXPECT_TRUE(AAX_CString("1,25").ToDouble(&value));
    EXPECT_EQ(value, 1.0);
}
