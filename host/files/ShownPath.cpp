#include "ShownPath.h"

#include <cstdio>

namespace corvale::host
{

namespace
{
// The bytes of a control character that begins at `at`: 1 for C0 and DEL,
// 2 for a C1 control in UTF-8 (0xC2 0x80 to 0xC2 0x9F), else 0.
size_t controlAt(const std::string& path, size_t at) noexcept
{
    const auto byte = static_cast<unsigned char>(path[at]);
    if (byte < 0x20 || byte == 0x7F)
        return 1;
    if (byte == 0xC2 && at + 1 < path.size())
    {
        const auto next = static_cast<unsigned char>(path[at + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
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
    for (size_t at = 0; at < path.size() && plain; ++at)
        plain = controlAt(path, at) == 0;
    if (plain)
        return path;
    // Runs of other characters in '...' (a ' as '\''), each run of control
    // characters in $'...'.
    std::string shown;
    bool quoted = false;
    for (size_t at = 0; at < path.size();)
    {
        if (const size_t control = controlAt(path, at); control > 0)
        {
            if (quoted)
                shown += '\'';
            quoted = false;
            shown += "$'";
            for (; at < path.size() && controlAt(path, at) > 0;)
                for (size_t end = at + controlAt(path, at); at < end; ++at)
                    shown += escaped(static_cast<unsigned char>(path[at]));
            shown += '\'';
            continue;
        }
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
            shown += path[at];
        }
        ++at;
    }
    if (quoted)
        shown += '\'';
    return shown;
}

std::string oneLine(const std::string& message)
{
    std::string line;
    for (size_t at = 0; at < message.size();)
    {
        const size_t control = controlAt(message, at);
        if (control == 0)
            line += message[at++];
        for (const size_t end = at + control; at < end; ++at)
            line += escaped(static_cast<unsigned char>(message[at]));
    }
    return line;
}

} // namespace corvale::host
