/*
 * Names a result code through the macro list of named codes, with fallbacks for the plug-in range
 * and for unknown codes.
 */
#include "AAX_Errors.h"
#include "AAX_Exception.h"

std::string AAX::AsStringResult(AAX_Result result)
{
    switch (result)
    {
// The macro expands into one case per named code, returning the code's name as a string.
#define AAX_RESULT_NAME_CASE(name, value)                                                                    \
    case value:                                                                                              \
        return #name;
        AAX_NAMED_RESULT_CODES(AAX_RESULT_NAME_CASE)
#undef AAX_RESULT_NAME_CASE
    default:
        break;
    }
    // The plug-in range runs downward from AAX_ERROR_PLUGIN_BEGIN to AAX_ERROR_PLUGIN_END, both
    // included.
    if (result <= AAX_ERROR_PLUGIN_BEGIN && result >= AAX_ERROR_PLUGIN_END)
        return "plug-in defined error";
    return "<unknown error code>";
}
