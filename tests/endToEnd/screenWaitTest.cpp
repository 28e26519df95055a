// The asserting waits checked against the shell: a check that never holds must fail by
// its deadline with a message that says what differs and shows the screen, since that
// message is all a person has to go on when an end-to-end test breaks.
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace hexpageScreen;
using namespace std::chrono_literals;

// Draws "41" where hexpage draws grid row 1, column 2, leaves the cursor at line 7,
// column 3, and stays.
SessionOptions drawsOneCell() {
    SessionOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", R"(printf 'top\033[5;13H41\033[7;3H'; sleep 30)"};
    return options;
}

std::vector<testing::TestPartResult> failures(const testing::TestPartResultArray& results) {
    std::vector<testing::TestPartResult> all;
    for (int i = 0; i < results.size(); ++i) all.push_back(results.GetTestPartResult(i));
    return all;
}

TEST(ScreenWait, FailureNamesTheMismatchAndShowsTheScreenByItsDeadline) {
    const std::string screenLine = "  5|" + std::string(12, ' ') + "41\n";
    const struct {
        const char* what;
        std::function<void(TerminalSession&)> wait;
        bool fatal;
        std::vector<std::string> fragments; // each must appear in the message
    } cases[] = {
        {"a cell",
         [](TerminalSession& session) { EXPECT_SCREEN_WITHIN(session, 300ms, cellShows(session, 1, 2, "42")); },
         false,
         {"cellShows(session, 1, 2, \"42\")",
          "grid row 1, column 2 (line 5, column 13): expected \"42\", actual \"41\" drawn as", screenLine}},
        {"the cursor, stopping the test",
         [](TerminalSession& session) {
             ASSERT_SCREEN_WITHIN(session, 300ms, cursorAt(session, 1, 1));
             ADD_FAILURE() << "went on after a failed ASSERT_SCREEN";
         },
         true,
         {"cursor: expected at line 1, column 1; actual line 7, column 3", screenLine}},
        {"two checks at once, both wrong",
         [](TerminalSession& session) {
             EXPECT_SCREEN_WITHIN(session, 300ms, allOf(textAt(session, 1, 1, "tip"), highlightAt(session, 0, 0)));
         },
         false,
         {"text at line 1, column 1: expected \"tip\", actual \"top\"",
          "highlight: expected on grid row 0, column 0 (line 3, column 5) alone; actual on no cell", screenLine}},
        {"a plain condition, named by its expression",
         [](TerminalSession& session) { EXPECT_SCREEN_WITHIN(session, 300ms, session.line(1) == "never"); },
         false,
         {"session.line(1) == \"never\"", screenLine}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TerminalSession session(drawsOneCell());
        ASSERT_SCREEN(session, cursorAt(session, 7, 3));

        testing::TestPartResultArray results;
        const auto start = std::chrono::steady_clock::now();
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            row.wait(session);
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 300ms);
        EXPECT_LT(waited, 5s);

        const auto reported = failures(results);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].fatally_failed(), row.fatal);
        const std::string message = reported[0].message();
        for (const std::string& fragment : row.fragments)
            EXPECT_NE(message.find(fragment), std::string::npos) << "no " << fragment << " in:\n" << message;
        EXPECT_NE(message.find("did not hold after"), std::string::npos) << message;
    }
}

TEST(ScreenWait, CheckThatComesToHoldPasses) {
    SessionOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", R"(sleep 0.2; printf '\033[5;13H41'; sleep 30)"};
    TerminalSession session(options);
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        EXPECT_SCREEN(session, cellShows(session, 1, 2, "41"));
    }
    EXPECT_EQ(results.size(), 0);
}

// A program that never draws hexpage's first screen stops the test at the line that
// started it, with the screen, and without sitting out the deadline once it has ended.
TEST(ScreenWait, ProgramThatDoesNotStartStopsTheTestWhereItWasStarted) {
    SessionOptions options;
    options.program = "/bin/sh"; // runs the file hexpage would have been given
    testing::TestPartResultArray results;
    const auto start = std::chrono::steady_clock::now();
    int startLine = 0;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        startLine = __LINE__ + 1;
        EXPECT_THROW(Hexpage run("printf 'not hexpage'; exit 3", options), TestStopped);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the wait went on after the program had ended";

    const auto reported = failures(results);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].fatally_failed());
    EXPECT_EQ(reported[0].line_number(), startLine);
    EXPECT_TRUE(std::string(reported[0].file_name()).ends_with("screenWaitTest.cpp")) << reported[0].file_name();
    const std::string message = reported[0].message();
    for (const std::string fragment :
         {"the first screen is drawn", "program exited with 3", "  1|not hexpage\n", "text at line 19, column 3"})
        EXPECT_NE(message.find(fragment), std::string::npos) << "no " << fragment << " in:\n" << message;
}

} // namespace
