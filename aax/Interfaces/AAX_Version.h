#pragma once
// Version of this interface library. The 64-bit value answered to the host
// holds AAX_SDK_VERSION in its upper and AAX_SDK_CURRENT_REVISION in its lower
// 32 bits. The revision macros mark the interface levels that callers may test
// for; each is at most the current revision, so all of them are available.

#define AAX_SDK_VERSION (0x0208)
#define AAX_SDK_CURRENT_REVISION (20208000)

#define AAX_SDK_2p3p0_REVISION (20203000)
#define AAX_SDK_2p3p1_REVISION (20203100)
#define AAX_SDK_2p4p0_REVISION (20204000)

#define AAX_SDK_LIBRARY_VERSION                                                                              \
    ((static_cast<uint64_t>(AAX_SDK_VERSION) << 32) | static_cast<uint64_t>(AAX_SDK_CURRENT_REVISION))
