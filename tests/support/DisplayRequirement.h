#pragma once
// Tests that need the X display and cannot open it skip by default, so that
// a developer's plain ctest runs without one. With CORVALE_REQUIRE_DISPLAY
// set (`make test` sets it) they fail instead: there a window suite that ran
// nothing must not pass.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace corvale::test
{

// Whether tests that need a display must fail without one.
inline bool displayRequired()
{
    const char* const value = std::getenv("CORVALE_REQUIRE_DISPLAY");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace corvale::test

// Ends the current test function (a fixture's SetUp too) for want of a
// display: skipped, or failed when a display is required.
#define CORVALE_END_WITHOUT_DISPLAY(why)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (::corvale::test::displayRequired())                                                              \
            GTEST_FAIL() << why << " (CORVALE_REQUIRE_DISPLAY is set)";                                      \
        GTEST_SKIP() << why;                                                                                 \
    } while (false)
