#include "editor/diagnostic.h"

#include <gtest/gtest.h>

namespace {

TEST(DiagnosticLine, NamesTheFileQuotedAndTheReasonOnALineOfItsOwn) {
    const struct {
        const char* path;
        const char* reason;
        bool afterUnfinishedLine;
        const char* expected;
    } cases[] = {
        {"fw.bin", "Permission denied", false, "hexpage: 'fw.bin': Permission denied\n"},
        {"/data/fw.bin", "No such file or directory", true, "\nhexpage: '/data/fw.bin': No such file or directory\n"},
        {"it's", "Is a directory", false, "hexpage: \"it's\": Is a directory\n"},
        {"a\nb\x1b[2J", "Replaced since it was loaded", false,
         "hexpage: 'a'$'\\n''b'$'\\033''[2J': Replaced since it was loaded\n"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(diagnosticLine(row.path, row.reason, row.afterUnfinishedLine), row.expected) << row.path;
    }
}

} // namespace
