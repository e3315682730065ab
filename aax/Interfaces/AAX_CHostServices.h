#pragma once
// Process-wide access to the host services: traces and assertion reports go
// to the host while it has started the library, and are dropped otherwise.

#include "AAX.h"

class IACFUnknown;

class AAX_CHostServices
{
public:
    // With a host unknown and no services yet: create them on it. With null
    // and services present: delete them. Otherwise nothing.
    static void Set(IACFUnknown* hostUnknown);
    // Formats at most 511 characters; answers 0 without services and
    // AAX_RESULT_TRACE_FORMAT_FAILED when the text cannot be formatted.
    static AAX_Result Trace(int32_t priority, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note);
};
