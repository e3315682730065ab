#pragma once
// Enumerations that cross the AAX interfaces. Each has a fixed 32-bit
// underlying type; values not fixed by the host are chosen here, once.
// New enumerations are appended at the end of this file.

#include <cstdint>

// Trace priorities, as the host interprets them.
enum AAX_ETracePriorityHost : int32_t
{
    AAX_eTracePriorityHost_None = 0,
    AAX_eTracePriorityHost_Critical = 0x10000000,
    AAX_eTracePriorityHost_High = 0x08000000,
    AAX_eTracePriorityHost_Normal = 0x04000000,
    AAX_eTracePriorityHost_Low = 0x02000000,
    AAX_eTracePriorityHost_Lowest = 0x01000000
};

// Flags of an assertion report.
enum AAX_EAssertFlags : int32_t
{
    AAX_eAssertFlags_Default = 0,
    AAX_eAssertFlags_Log = 1
};
