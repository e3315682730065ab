#pragma once
// Base types of the ACF component layer: 16-byte interface and class ids and
// the layer's result codes.

#include <cstdint>
#include <cstring>

// An interface or class id: the usual GUID layout, integers in native
// (little-endian) byte order, 16 bytes without padding.
struct acfIID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(acfIID) == 16, "an ACF id is 16 bytes");

// Class ids under which the host's component factory creates objects.
typedef acfIID acfCLSID;

// Two ids are equal when all sixteen bytes are equal.
inline bool operator==(const acfIID& a, const acfIID& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(acfIID)) == 0;
}
inline bool operator!=(const acfIID& a, const acfIID& b) noexcept
{
    return !(a == b);
}

// Result of an ACF call; shares its type with AAX_Result.
typedef int32_t ACFRESULT;

constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_E_INVALIDARG = static_cast<ACFRESULT>(0x80000003u);
constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT>(0x80000004u);
constexpr ACFRESULT ACF_E_POINTER = static_cast<ACFRESULT>(0x80000005u);
constexpr ACFRESULT ACF_E_UNEXPECTED = static_cast<ACFRESULT>(0x8000FFFFu);
constexpr ACFRESULT ACF_CLASS_E_NOAGGREGATION = static_cast<ACFRESULT>(0x80040110u);
