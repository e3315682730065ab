/*
 * Derived host-services objects carry assertion failures, traces and stack traces for the library,
 * and each operation answers an AAX_Result.
 */
#pragma once
// The library's own view of the host services.

#include "AAX.h"

class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() = default;
    virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                           int32_t flags) = 0;
    virtual AAX_Result Trace(int32_t priority, const char* message) = 0;
    virtual AAX_Result StackTrace(int32_t tracePriority, int32_t stackTracePriority, const char* message) = 0;
};
