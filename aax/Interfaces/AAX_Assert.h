#pragma once
// Assertion reports to the host. A false condition is reported with the given
// source file name, line and the condition's text; the code then goes on.

#include "AAX_CHostServices.h"

#define AAX_ASSERT_AT(file, line, condition)                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            AAX_CHostServices::HandleAssertFailure(file, line, #condition);                                  \
    } while (false)
