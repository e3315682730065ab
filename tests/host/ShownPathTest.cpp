// A path in a message: as it is, or quoted as a shell reads it back when it
// holds a control character, so that a message stays one line.

#include "ShownPath.h"

#include <gtest/gtest.h>

using corvale::host::oneLine;
using corvale::host::shownPath;

TEST(ShownPath, APathWithAControlCharacterIsQuotedForAShell)
{
    const struct
    {
        std::string path, shown;
    } cases[] = {
        {"song.wav", "song.wav"},
        {"my song's take 2.wav", "my song's take 2.wav"}, // plain: no control character
        {"dir/\xC3\xA9t\xC3\xA9.wav", "dir/\xC3\xA9t\xC3\xA9.wav"},
        {"a\nb.wav", "'a'$'\\n''b.wav'"},
        {"\nb.wav", "$'\\n''b.wav'"},
        {"b.wav\n", "'b.wav'$'\\n'"},
        {"a\r\n\tb", "'a'$'\\r\\n\\t''b'"},
        {"it's\n", "'it'\\''s'$'\\n'"},
        {"'\n'", "\\'$'\\n'\\'"},
        {std::string("x\x01y\x7F", 4), "'x'$'\\001''y'$'\\177'"},
        {"esc\x1B[2J", "'esc'$'\\033''[2J'"},
        {"c1\xC2\x85next", "'c1'$'\\302\\205''next'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownPath(c.path), c.shown) << c.path;
}

// Whatever else a message holds stays on its line: each control character
// escaped, a quoted path and every other character as they are.
TEST(ShownPath, AMessageIsMadeOneLine)
{
    const struct
    {
        std::string message, line;
    } cases[] = {
        {"unknown parameter \"Mix\"", "unknown parameter \"Mix\""},
        {"unknown parameter \"Mi\nx\"", "unknown parameter \"Mi\\nx\""},
        {"the plug-in failed: one\r\ntwo\x1B", "the plug-in failed: one\\r\\ntwo\\033"},
        {shownPath("a\nb.wav") + ": no such file", "'a'$'\\n''b.wav': no such file"},
        {"caf\xC3\xA9 \xC2\x85", "caf\xC3\xA9 \\302\\205"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oneLine(c.message), c.line) << c.message;
}
