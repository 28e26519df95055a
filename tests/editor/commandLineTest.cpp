#include "editor/commandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What --version, --help and -h answer, and that a file of one of those names is opened
// instead, the end-to-end tests show on the program; here, that nothing else is a request.
TEST(CommandLineAnswer, OnlyTheExactRequestsAreAnswered) {
    for (const char* argument : {"data.bin", "-v", "--HELP", "--help ", "--versions", "--", "", "/?", "/h", "-?"}) {
        EXPECT_EQ(commandLineAnswer(argument, false, posixHelp), "") << '"' << argument << '"';
    }
    for (const char* argument : {"data.bin", "/h", "/?x", "-?", "/HELP", ""}) {
        EXPECT_EQ(commandLineAnswer(argument, false, windowsHelp), "") << '"' << argument << '"';
    }
    EXPECT_EQ(commandLineAnswer("data.bin", true, posixHelp), "");
    EXPECT_EQ(commandLineAnswer("/?", false, windowsHelp), commandLineAnswer("-h", false, windowsHelp));
}

// Each system's help names every key, every way to ask for it, and its own manual only.
TEST(CommandLineAnswer, HelpNamesEveryKeyAndTheSystemsManual) {
    const struct {
        const char* system;
        HelpRules rules;
        std::vector<std::string> named, notNamed;
    } cases[] = {
        {"POSIX", posixHelp, {"-h or --help", "man hexpage", "docs/hexpage.1"}, {"/?", "README"}},
        {"Windows", windowsHelp, {"-h, /? or --help", "README.txt", "hexpage.exe"}, {"man "}},
    };
    for (const auto& row : cases) {
        const std::string answer = commandLineAnswer(helpOption, false, row.rules);
        std::vector<std::string> named = {"Left",      "Right", "Up",   "Down", "Page Up",
                                          "Page Down", "  e ",  "  s ", "Esc",  "--version"};
        named.insert(named.end(), row.named.begin(), row.named.end());
        for (const std::string& text : named) {
            EXPECT_NE(answer.find(text), std::string::npos) << row.system << ": " << text << " missing from:\n"
                                                            << answer;
        }
        for (const std::string& text : row.notNamed) {
            EXPECT_EQ(answer.find(text), std::string::npos) << row.system << ": " << text << " in:\n" << answer;
        }
    }
}

} // namespace
