#pragma once
// The host's host-services interfaces, versions 1 to 3. The host implements
// them; the library calls slot 4 of version 1, slot 5 of version 2 and slot 6
// of version 3.

#include "AAX.h"
#include "acfunknown.h"

class AAX_IACFHostServices : public IACFUnknown
{
public:
    // Slot 3: not used by the library.
    virtual AAX_Result UnusedSlot3() = 0;
    // Slot 4.
    virtual AAX_Result Trace(int32_t priority, const char* message) = 0;

protected:
    ~AAX_IACFHostServices() = default;
};

class AAX_IACFHostServices_V2 : public AAX_IACFHostServices
{
public:
    // Slot 5.
    virtual AAX_Result StackTrace(int32_t tracePriority, int32_t stackTracePriority, const char* message) = 0;

protected:
    ~AAX_IACFHostServices_V2() = default;
};

class AAX_IACFHostServices_V3 : public AAX_IACFHostServices_V2
{
public:
    // Slot 6.
    virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                           int32_t flags) = 0;

protected:
    ~AAX_IACFHostServices_V3() = default;
};
