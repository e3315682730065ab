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

// A path that is not valid UTF-8 is quoted as GNU ls quotes it in a UTF-8
// locale (--quoting-style=shell-escape, LC_ALL=C.UTF-8): each byte that
// begins no whole, valid sequence in octal, valid text beside it as it is.
// ls opens a name that begins with an escape with '' more; a shell reads
// both alike.
TEST(ShownPath, APathThatIsNotValidUtf8IsQuotedAsLsQuotesIt)
{
    const struct
    {
        std::string path, shown;
    } cases[] = {
        {"take\xFF"
         "2.wav",
         "'take'$'\\377''2.wav'"},
        {"\xFF", "$'\\377'"},
        {"a\x80"
         "b",
         "'a'$'\\200''b'"},                  // a lone continuation byte
        {"fe\xFE\xFE", "'fe'$'\\376\\376'"}, // bytes UTF-8 never uses
        {"end\xC3", "'end'$'\\303'"},        // cut short at the end
        {"end\xE2\x82", "'end'$'\\342\\202'"},
        {"k\xE2\x82x", "'k'$'\\342\\202''x'"},                   // cut short by an ASCII byte
        {"a\xC3\xC3\xA9", "'a'$'\\303''\xC3\xA9'"},              // by the next character
        {"\xE2\x82\xAC\xE2\x82", "'\xE2\x82\xAC'$'\\342\\202'"}, // after a whole one
        {"x\xC0\x80y", "'x'$'\\300\\200''y'"},                   // overlong forms
        {"i\xC1\xBF", "'i'$'\\301\\277'"},
        {"\xE0\x80\xAF", "$'\\340\\200\\257'"},
        {"\xF0\x80\x80\x80", "$'\\360\\200\\200\\200'"},
        {"sur\xED\xA0\x80.wav", "'sur'$'\\355\\240\\200''.wav'"}, // a surrogate
        {"big\xF4\x90\x80\x80", "'big'$'\\364\\220\\200\\200'"},  // past U+10FFFF
        {"big\xF5\x80\x80\x80", "'big'$'\\365\\200\\200\\200'"},
        {"n\nx\xFFy", "'n'$'\\n''x'$'\\377''y'"}, // with control characters
        {"tab\t\xFF", "'tab'$'\\t\\377'"},
        {"c1\xC2\x85\xFF", "'c1'$'\\302\\205\\377'"},
        {"it's\xFF", "'it'\\''s'$'\\377'"}, // with quotes
        {"'\xFF'", "\\'$'\\377'\\'"},
        // Valid UTF-8 at the edges of each length stays as it is.
        {"e\xDF\xBF f\xC2\xA0 g\xE0\xA0\x80 b\xEE\x80\x80 h\xF0\x90\x80\x80 d\xF4\x8F\xBF\xBD "
         "\xF0\x9F\x8E\xB5",
         "e\xDF\xBF f\xC2\xA0 g\xE0\xA0\x80 b\xEE\x80\x80 h\xF0\x90\x80\x80 d\xF4\x8F\xBF\xBD "
         "\xF0\x9F\x8E\xB5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownPath(c.path), c.shown) << ::testing::PrintToString(c.path);
}

// Whatever else a message holds stays on its line and UTF-8 text: each
// control character and each byte that is not valid UTF-8 escaped, a
// quoted path and every other character as they are.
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
        {"unknown parameter \"M\xFFx\"", "unknown parameter \"M\\377x\""},
        {"the plug-in failed: caf\xE9 \xE2\x82", "the plug-in failed: caf\\351 \\342\\202"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oneLine(c.message), c.line) << c.message;
}
