#include "ShownPath.h"

#include <cstdio>

namespace corvale::host
{

namespace
{
// The character that begins at `at`: its bytes, and whether a message
// escapes them. UTF-8 is read as GNU ls reads it in a UTF-8 locale: a C0
// control, DEL or a C1 control (0xC2 0x80 to 0xC2 0x9F) is escaped whole;
// a byte that begins no whole, valid sequence (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a code point past
// U+10FFFF, 0xF5 to 0xFF) is escaped on its own; anything else is shown.
struct Character
{
    size_t size;
    bool escaped;
};

Character characterAt(const std::string& text, size_t at) noexcept
{
    const auto byteAt = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(at);
    if (lead < 0x80)
        return {1, lead < 0x20 || lead == 0x7F};
    // The sequence's length, and the range its second byte must lie in so
    // that it is neither overlong, a surrogate nor past U+10FFFF.
    size_t size = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        size = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        size = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        size = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (size == 0 || text.size() - at < size || byteAt(at + 1) < low || byteAt(at + 1) > high)
        return {1, true};
    for (size_t i = at + 2; i < at + size; ++i)
        if (byteAt(i) < 0x80 || byteAt(i) > 0xBF)
            return {1, true};
    return {size, lead == 0xC2 && byteAt(at + 1) <= 0x9F};
}

// A byte as $'...' writes it: \n and the other letters, else three octal
// digits.
std::string escaped(unsigned char byte)
{
    switch (byte)
    {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\v':
        return "\\v";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    default:
    {
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%03o", byte);
        return octal;
    }
    }
}
} // namespace

std::string shownPath(const std::string& path)
{
    bool plain = true;
    for (size_t at = 0; at < path.size() && plain;)
    {
        const Character character = characterAt(path, at);
        plain = !character.escaped;
        at += character.size;
    }
    if (plain)
        return path;
    // Runs of other characters in '...' (a ' as '\''), each run of escaped
    // characters in $'...'.
    std::string shown;
    bool quoted = false, escaping = false;
    for (size_t at = 0; at < path.size();)
    {
        const Character character = characterAt(path, at);
        if (character.escaped)
        {
            if (!escaping)
                shown += quoted ? "'$'" : "$'";
            quoted = false;
            escaping = true;
            for (const size_t end = at + character.size; at < end; ++at)
                shown += escaped(static_cast<unsigned char>(path[at]));
            continue;
        }
        if (escaping)
            shown += '\'';
        escaping = false;
        if (path[at] == '\'')
        {
            shown += quoted ? "'\\'" : "\\'";
            quoted = false;
        }
        else
        {
            if (!quoted)
                shown += '\'';
            quoted = true;
            shown.append(path, at, character.size);
        }
        at += character.size;
    }
    if (quoted || escaping)
        shown += '\'';
    return shown;
}

std::string oneLine(const std::string& message)
{
    std::string line;
    for (size_t at = 0; at < message.size();)
    {
        const Character character = characterAt(message, at);
        for (const size_t end = at + character.size; at < end; ++at)
            if (character.escaped)
                line += escaped(static_cast<unsigned char>(message[at]));
            else
                line += message[at];
    }
    return line;
}

} // namespace corvale::host
