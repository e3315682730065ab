/*
 * Reads the code from its most significant byte down; a single byte outside printable ASCII makes
 * the whole code come out as 0x and eight hexadecimal digits.
 */
#include "FourCharCode.h"

#include <cstdio>

namespace corvale::host
{

std::string fourCharCodeText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = static_cast<char>(code >> shift);
        if (c < 0x20 || c > 0x7E)
        {
            char hex[11];
            std::snprintf(hex, sizeof hex, "0x%08X", code);
            return hex;
        }
        text += c;
    }
    return "'" + text + "'";
}

} // namespace corvale::host
