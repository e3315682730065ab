/*
 * Builds the result-code enum from a single X-macro list, so each named code's identifier and
 * value are written only once. Any other macro passed to AAX_NAMED_RESULT_CODES receives the same
 * name and value pairs in the same order. The enum holds the named library codes plus the two
 * bounds of the plug-in range, and two more codes are constants outside the enum. Neither constant
 * matches a listed value, and neither lies between -20600 and -21000, so by AsStringResult's
 * stated rule both would be named "<unknown error code>".
 */
#pragma once
// Result codes of the AAX interfaces. 0 is success; the library's failures
// run from -20001 downward; -20600 to -21000 are left to plug-ins.

#include "AAX.h"

// Every named code with its value, in order. The identifier is also the
// name that AAX::AsStringResult answers.
#define AAX_NAMED_RESULT_CODES(X)                                                                            \
    X(AAX_SUCCESS, 0)                                                                                        \
    X(AAX_ERROR_INVALID_PARAMETER_ID, -20001)                                                                \
    X(AAX_ERROR_INVALID_STRING_CONVERSION, -20002)                                                           \
    X(AAX_ERROR_INVALID_METER_INDEX, -20003)                                                                 \
    X(AAX_ERROR_NULL_OBJECT, -20004)                                                                         \
    X(AAX_ERROR_OLDER_VERSION, -20005)                                                                       \
    X(AAX_ERROR_INVALID_CHUNK_INDEX, -20006)                                                                 \
    X(AAX_ERROR_INVALID_CHUNK_ID, -20007)                                                                    \
    X(AAX_ERROR_INCORRECT_CHUNK_SIZE, -20008)                                                                \
    X(AAX_ERROR_UNIMPLEMENTED, -20009)                                                                       \
    X(AAX_ERROR_INVALID_PARAMETER_INDEX, -20010)                                                             \
    X(AAX_ERROR_NOT_INITIALIZED, -20011)                                                                     \
    X(AAX_ERROR_ACF_ERROR, -20012)                                                                           \
    X(AAX_ERROR_INVALID_METER_TYPE, -20013)                                                                  \
    X(AAX_ERROR_CONTEXT_ALREADY_HAS_METERS, -20014)                                                          \
    X(AAX_ERROR_NULL_COMPONENT, -20015)                                                                      \
    X(AAX_ERROR_PORT_ID_OUT_OF_RANGE, -20016)                                                                \
    X(AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS, -20017)                                           \
    X(AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS, -20018)                                                         \
    X(AAX_ERROR_FIFO_FULL, -20019)                                                                           \
    X(AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD, -20020)                                                   \
    X(AAX_ERROR_POST_PACKET_FAILED, -20021)                                                                  \
    X(AAX_RESULT_PACKET_STREAM_NOT_EMPTY, -20022)                                                            \
    X(AAX_RESULT_ADD_FIELD_UNSUPPORTED_FIELD_TYPE, -20023)                                                   \
    X(AAX_ERROR_MIXER_THREAD_FALLING_BEHIND, -20024)                                                         \
    X(AAX_ERROR_INVALID_FIELD_INDEX, -20025)                                                                 \
    X(AAX_ERROR_MALFORMED_CHUNK, -20026)                                                                     \
    X(AAX_ERROR_TOD_BEHIND, -20027)                                                                          \
    X(AAX_RESULT_NEW_PACKET_POSTED, -20028)                                                                  \
    X(AAX_ERROR_PLUGIN_NOT_AUTHORIZED, -20029)                                                               \
    X(AAX_ERROR_PLUGIN_NULL_PARAMETER, -20030)                                                               \
    X(AAX_ERROR_NOTIFICATION_FAILED, -20031)                                                                 \
    X(AAX_ERROR_INVALID_VIEW_SIZE, -20032)                                                                   \
    X(AAX_ERROR_SIGNED_INT_OVERFLOW, -20033)                                                                 \
    X(AAX_ERROR_NO_COMPONENTS, -20034)                                                                       \
    X(AAX_ERROR_DUPLICATE_EFFECT_ID, -20035)                                                                 \
    X(AAX_ERROR_DUPLICATE_TYPE_ID, -20036)                                                                   \
    X(AAX_ERROR_EMPTY_EFFECT_NAME, -20037)                                                                   \
    X(AAX_ERROR_UNKNOWN_PLUGIN, -20038)                                                                      \
    X(AAX_ERROR_PROPERTY_UNDEFINED, -20039)                                                                  \
    X(AAX_ERROR_INVALID_PATH, -20040)                                                                        \
    X(AAX_ERROR_UNKNOWN_ID, -20041)                                                                          \
    X(AAX_ERROR_UNKNOWN_EXCEPTION, -20042)                                                                   \
    X(AAX_ERROR_INVALID_ARGUMENT, -20043)                                                                    \
    X(AAX_ERROR_NULL_ARGUMENT, -20044)                                                                       \
    X(AAX_ERROR_INVALID_INTERNAL_DATA, -20045)                                                               \
    X(AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, -20046)

// Turns one list entry into an enumerator with an explicit value and a trailing comma. For
// example, X(AAX_ERROR_NULL_OBJECT, -20004) becomes AAX_ERROR_NULL_OBJECT = -20004, which is why
// the list itself needs no commas between entries. It is undefined right after the enum, which
// frees the name for other expansions.
#define AAX_DECLARE_RESULT_CODE(name, value) name = value,
// Fixing the underlying type at int32_t means every value down to -21000 fits, and the enum's size
// does not depend on the compiler's choice.
enum AAX_EError : int32_t
{
    // Expands to 47 enumerators, from AAX_SUCCESS at 0 to AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW at
    // -20046. The last one's trailing comma is valid because the plug-in bounds follow it. A new
    // code belongs in the list, not here, so that every expansion of the list sees it.
    AAX_NAMED_RESULT_CODES(AAX_DECLARE_RESULT_CODE)

    // Codes a plug-in defines for itself: from AAX_ERROR_PLUGIN_BEGIN down to
    // AAX_ERROR_PLUGIN_END, both included.
    AAX_ERROR_PLUGIN_BEGIN = -20600,
    // The range includes both ends, so it holds 401 codes. A plug-in's code -20700, for example,
    // lies inside it and is named with the shared plug-in text rather than a name of its own.
    // Values from -20047 to -20599 belong to neither the named list nor this range.
    AAX_ERROR_PLUGIN_END = -21000
};
#undef AAX_DECLARE_RESULT_CODE

// Codes the library answers that have no name of their own.
// A trace whose text could not be formatted.
constexpr AAX_Result AAX_RESULT_TRACE_FORMAT_FAILED = -20051;
// The controls-chunk writer failed.
constexpr AAX_Result AAX_RESULT_CHUNK_WRITE_FAILED = -333;
