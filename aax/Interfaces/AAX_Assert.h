#pragma once
// Assertion reports to the host. A false condition is reported with the given
// source file name, line and the condition's text; the code then goes on.
// The file is named by its base name alone, without directory or extension
// ("AAX_VComponentDescriptor", "AAX_CParameter"), and the line is the fixed
// number hosts know the check by, not the line where the check stands today.

#include "AAX_CHostServices.h"

#define AAX_ASSERT_AT(file, line, condition)                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            AAX_CHostServices::HandleAssertFailure(file, line, #condition);                                  \
    } while (false)
