#include "editor/commandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What --version, --help and -h answer, and that a file of one of those names is opened
// instead, the end-to-end tests show on the program; here, that nothing else is a request.
TEST(CommandLineAnswer, OnlyTheExactRequestsAreAnswered) {
    for (const char* argument : {"data.bin", "-v", "--HELP", "--help ", "--versions", "--", ""}) {
        EXPECT_EQ(commandLineAnswer(argument, false), "") << '"' << argument << '"';
    }
    EXPECT_EQ(commandLineAnswer("data.bin", true), "");
}

TEST(CommandLineAnswer, HelpNamesEveryKey) {
    const std::string answer(commandLineAnswer(helpOption, false));
    for (const char* key : {"Left", "Right", "Up", "Down", "Page Up", "Page Down", "  e ", "  s ", "Esc", "--version",
                            "man hexpage", "docs/hexpage.1"}) {
        EXPECT_NE(answer.find(key), std::string::npos) << key << " missing from:\n" << answer;
    }
}

} // namespace
