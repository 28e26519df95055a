#include "editor/commandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandLineAnswer, AnswersOnlyTheExactRequestsAndOnlyWhenNoSuchFileExists) {
    const struct {
        const char* argument;
        bool fileExists;
        const char* answerStart;   // empty: the argument names the file
    } cases[] = {
        {"--version", false, "hexpage "},
        {"--help", false, "Usage: hexpage FILE\n"},
        {"--version", true, ""},
        {"--help", true, ""},
        {"data.bin", false, ""},
        {"data.bin", true, ""},
        {"-h", false, "Usage: hexpage FILE\n"},
        {"-h", true, ""},
        {"-v", false, ""},
        {"--HELP", false, ""},
        {"--help ", false, ""},
        {"--versions", false, ""},
        {"--", false, ""},
        {"", false, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("\"") + row.argument + "\", file exists: " + (row.fileExists ? "yes" : "no"));
        const std::string answer(commandLineAnswer(row.argument, row.fileExists));
        if (*row.answerStart == '\0') {
            EXPECT_EQ(answer, "");
        } else {
            EXPECT_TRUE(answer.starts_with(row.answerStart)) << answer;
            EXPECT_TRUE(answer.ends_with("\n")) << "a complete line for the shell prompt to follow";
        }
    }
}

TEST(CommandLineAnswer, VersionIsOneLineWithADottedNumber) {
    const std::string answer(commandLineAnswer(versionOption, false));
    ASSERT_TRUE(answer.starts_with("hexpage ")) << answer;
    const std::string number = answer.substr(8, answer.size() - 9);
    EXPECT_EQ(answer.back(), '\n');
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
    EXPECT_NE(number.find('.'), std::string::npos) << number;
}

TEST(CommandLineAnswer, HelpNamesEveryKey) {
    const std::string answer(commandLineAnswer(helpOption, false));
    for (const char* key : {"Left", "Right", "Up", "Down", "Page Up", "Page Down", "  e ", "  s ", "Esc", "--version",
                            "man hexpage", "docs/hexpage.1"}) {
        EXPECT_NE(answer.find(key), std::string::npos) << key << " missing from:\n" << answer;
    }
}

} // namespace
