#include "editor/nameQuoting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuotedName, PlainNamesAsTheyAreAndEveryOtherInAFormAShellReadsBack) {
    const struct {
        std::string name;
        const char* whenNeeded;
        const char* always;
    } cases[] = {
        {"fw.bin", "fw.bin", "'fw.bin'"},
        {"/tmp/hexpage-test-Ab3/data.bin.hexpage-rescue.12", "/tmp/hexpage-test-Ab3/data.bin.hexpage-rescue.12",
         "'/tmp/hexpage-test-Ab3/data.bin.hexpage-rescue.12'"},
        {"a%b+c,d:e@f_g]h", "a%b+c,d:e@f_g]h", "'a%b+c,d:e@f_g]h'"},
        {"", "''", "''"},
        {"my file", "'my file'", "'my file'"},
        {"x#y~z", "x#y~z", "'x#y~z'"},
        {"#x", "'#x'", "'#x'"},
        {"~x", "'~x'", "'~x'"},
        {"a=b", "'a=b'", "'a=b'"},
        {"*?[x]$(y)`z`;&|<>{}!^\\\"", "'*?[x]$(y)`z`;&|<>{}!^\\\"'", "'*?[x]$(y)`z`;&|<>{}!^\\\"'"},
        {"C:\\dir\\f.bin", "'C:\\dir\\f.bin'", "'C:\\dir\\f.bin'"},
        // A single quote: in double quotes where that is enough, else outside the quotes.
        {"it's", "\"it's\"", "\"it's\""},
        {"'", "\"'\"", "\"'\""},
        {"it's $HOME", "'it'\\''s $HOME'", "'it'\\''s $HOME'"},
        {"''\n", "\\'\\'$'\\n'", "\\'\\'$'\\n'"},
        // Nothing of a name may move the cursor, recolour the screen, retitle the window
        // or split the line: every control is an escape, in C's letters where it has one.
        {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
        {"\r\t\a\b\v\f", "$'\\r\\t\\a\\b\\v\\f'", "$'\\r\\t\\a\\b\\v\\f'"},
        {"\x1b[2J\x1b[31mred", "$'\\033''[2J'$'\\033''[31mred'", "$'\\033''[2J'$'\\033''[31mred'"},
        {"\x1b]0;title\x07", "$'\\033'']0;title'$'\\a'", "$'\\033'']0;title'$'\\a'"},
        {std::string("nul\0x", 5), "'nul'$'\\000''x'", "'nul'$'\\000''x'"},
        {"\x7f", "$'\\177'", "$'\\177'"},
        // Bytes of 128 and over, whether or not they spell UTF-8: C1 controls among them.
        {"caf\xc3\xa9", "'caf'$'\\303\\251'", "'caf'$'\\303\\251'"},
        {"\x9b"
         "2J",
         "$'\\233''2J'", "$'\\233''2J'"},
        {"\xff", "$'\\377'", "$'\\377'"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(quotedName(row.name, Quoting::whenNeeded), row.whenNeeded) << row.name;
        EXPECT_EQ(quotedName(row.name, Quoting::always), row.always) << row.name;
    }
}

// Whatever the bytes, the result is printable ASCII alone.
TEST(QuotedName, NoByteOutsidePrintableAsciiEverComesOut) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    for (const Quoting quoting : {Quoting::whenNeeded, Quoting::always}) {
        for (const char c : quotedName(every, quoting)) {
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << int(static_cast<unsigned char>(c));
        }
    }
}

} // namespace
