#pragma once
// Common scalar types of the AAX interfaces. Every type that crosses an
// interface has a fixed width.

#include <cstdint>

// Result of every AAX call: 0 is success, the library's failures are negative.
typedef int32_t AAX_Result;
// Four-character codes and other 32-bit type identifiers.
typedef uint32_t AAX_CTypeID;
// Parameter identifiers: zero-terminated byte strings.
typedef const char* AAX_CParamID;
// A boolean as it crosses the interfaces.
typedef uint8_t AAX_CBoolean;
// Values of description properties.
typedef int32_t AAX_CPropertyValue;
typedef uint32_t AAX_CIndex;
typedef uint32_t AAX_CCount;
typedef uint32_t AAX_CSelector;

// Calling convention of procedures handed to the host; the platform default here.
#ifndef AAX_CALLBACK
#define AAX_CALLBACK
#endif

// Sample rate in hertz, as the host's controller reports it.
typedef float AAX_CSampleRate;
// Time stamps of the host's automation and sample positions, in samples.
typedef int64_t AAX_CTimestamp;
// The platform the plug-in instance runs on, as the host's controller reports it.
typedef uint64_t AAX_CTargetPlatform;
// Time of day of the host's processing clock, in samples.
typedef int64_t AAX_CTimeOfDay;
