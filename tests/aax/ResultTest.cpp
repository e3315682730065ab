// Result code names and the library's exceptions.

#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "acfbasetypes.h"

#include <gtest/gtest.h>

#include <exception>

TEST(ResultNames, EveryRangeOfCodes)
{
    // The named codes run from -20001 to -20046, and the plug-in range covers -20600 to -21000
    // inclusive at both ends. Each neighbour just outside these ranges, as well as positive and
    // ACF codes, must map to the unknown name.
    const std::pair<AAX_Result, const char*> cases[] = {
        {0, "AAX_SUCCESS"},
        {-20001, "AAX_ERROR_INVALID_PARAMETER_ID"},
        {-20004, "AAX_ERROR_NULL_OBJECT"},
        {-20022, "AAX_RESULT_PACKET_STREAM_NOT_EMPTY"},
        {-20028, "AAX_RESULT_NEW_PACKET_POSTED"},
        {-20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW"},
        {-20600, "plug-in defined error"},
        {-20700, "plug-in defined error"},
        {-21000, "plug-in defined error"},
        {1, "<unknown error code>"},
        {-20000, "<unknown error code>"},
        {-20047, "<unknown error code>"},
        {-20051, "<unknown error code>"},
        {-20599, "<unknown error code>"},
        {-21001, "<unknown error code>"},
        {ACF_E_NOINTERFACE, "<unknown error code>"},
        {ACF_E_UNEXPECTED, "<unknown error code>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AAX::AsStringResult(c.first), c.second) << c.first;
}

TEST(ResultNames, NamesRunConsecutivelyWithoutGaps)
{
    // Counts down through all 46 codes from -20001 to -20046; none may fall to the unknown or the
    // plug-in name.
    for (AAX_Result code = -20001; code >= -20046; --code)
    {
        const std::string name = AAX::AsStringResult(code);
        // rfind with position 0 succeeds only at the start, so this checks each prefix as a
        // starts-with test.
        EXPECT_TRUE(name.rfind("AAX_ERROR_", 0) == 0 || name.rfind("AAX_RESULT_", 0) == 0)
            << code << " " << name;
    }
}

TEST(Exceptions, WhatStringOfAny)
{
    // What is the message, followed by " func:" and " line:" parts, each appearing only when its
    // string is not empty.
    EXPECT_EQ(AAX::Exception::Any("x").What(), "x");
    EXPECT_EQ(AAX::Exception::Any("x", "", "12").What(), "x line:12");
    EXPECT_EQ(AAX::Exception::Any("x", "f", "").What(), "x func:f");
    EXPECT_EQ(AAX::Exception::Any("x", "f", "12").What(), "x func:f line:12");
}

TEST(Exceptions, ResultErrorCarriesItsCodeAndName)
{
    // What is the code's name followed by the code in parentheses; ACF_E_NOINTERFACE prints as
    // -2147483644 here.
    const std::pair<AAX_Result, const char*> cases[] = {
        {-20009, "AAX_ERROR_UNIMPLEMENTED (-20009)"},
        {-20700, "plug-in defined error (-20700)"},
        {-20004, "AAX_ERROR_NULL_OBJECT (-20004)"},
        {ACF_E_NOINTERFACE, "<unknown error code> (-2147483644)"},
    };
    for (const auto& c : cases)
    {
        // Built from the code alone, so the function and the line are left empty.
        const AAX::Exception::ResultError error(c.first);
        EXPECT_EQ(error.Result(), c.first);
        EXPECT_EQ(error.What(), c.second);
        EXPECT_TRUE(error.Function().empty());
        EXPECT_TRUE(error.Line().empty());
    }
}

TEST(Exceptions, ThrownResultErrorIsCaughtAsAnyButNotAsStdException)
{
    bool caughtAsStd = false;
    try
    {
        try
        {
            // The inner handler must not match, so the throw passes on to the outer catch of Any.
            throw AAX::Exception::ResultError(-20004);
        }
        catch (const std::exception&)
        {
            caughtAsStd = true;
        }
    }
    catch (const AAX::Exception::Any& any)
    {
        EXPECT_EQ(any.What(), "AAX_ERROR_NULL_OBJECT (-20004)");
        // Confirms that the object caught as Any is the ResultError that was thrown, not a slice
        // of it.
        const auto* error = dynamic_cast<const AAX::Exception::ResultError*>(&any);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Result(), -20004);
        // The copy keeps the code and the text, and Description returns the same string as What.
        const AAX::Exception::ResultError copy(*error);
        EXPECT_EQ(copy.What(), error->What());
        EXPECT_EQ(copy.Description(), error->What());
        EXPECT_EQ(copy.Result(), -20004);
    }
    EXPECT_FALSE(caughtAsStd);
}
