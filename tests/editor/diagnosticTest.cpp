/*
 * Checks diagnosticLine, which builds one error line: hexpage, the quoted file name and the
 * reason, ended by a newline, and begun with one when the last line was left unfinished. The name
 * goes in single quotes, or in double quotes when it holds a single quote or is for the Windows
 * console. Control characters, and bytes beyond ASCII under the ascii charset, are written as
 * shell-style $'...' octal escapes.
 */
#include "editor/diagnostic.h"

#include <gtest/gtest.h>

namespace {

TEST(DiagnosticLine, NamesTheFileQuotedAndTheReasonOnALineOfItsOwn) {
    const struct {
        const char* path;
        const char* reason;
        bool afterUnfinishedLine;
        NameCharset charset;
        const char* expected;
    } cases[] = {
        {"fw.bin", "Permission denied", false, NameCharset::ascii, "hexpage: 'fw.bin': Permission denied\n"},
        {"/data/fw.bin", "No such file or directory", true, NameCharset::ascii,
         "\nhexpage: '/data/fw.bin': No such file or directory\n"},
        {"it's", "Is a directory", false, NameCharset::ascii, "hexpage: \"it's\": Is a directory\n"},
        {"a\nb\x1b[2J", "Replaced since it was loaded", false, NameCharset::utf8,
         "hexpage: 'a'$'\\n''b'$'\\033''[2J': Replaced since it was loaded\n"},
        {"caf\xc3\xa9.bin", "Permission denied", false, NameCharset::utf8,
         "hexpage: 'caf\xc3\xa9.bin': Permission denied\n"},
        {"caf\xc3\xa9.bin", "Permission denied", false, NameCharset::ascii,
         "hexpage: 'caf'$'\\303\\251''.bin': Permission denied\n"},
        {"C:\\data\\caf\xc3\xa9.bin", "In use by another program", true, NameCharset::windowsConsole,
         "\nhexpage: \"C:\\data\\caf\xc3\xa9.bin\": In use by another program\n"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(diagnosticLine(row.path, row.reason, row.afterUnfinishedLine, row.charset), row.expected) << row.path;
    }
}

} // namespace
