// Asserting waits: a check is tried again as the program's output arrives until it
// holds or its deadline passes, and then the test fails with what the check last
// found wrong and the whole screen, instead of a bare false after a long pause.
#pragma once

#include "tests/endToEnd/terminalSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr std::chrono::milliseconds screenDeadline = std::chrono::seconds(10);

// A check says what differs when it fails; a plain bool converts to one with no detail,
// and the wait then names the expression it was given instead.
using ScreenCheck = std::function<testing::AssertionResult()>;

// Success, or a failure naming the check, the last mismatch and the screen.
testing::AssertionResult waitForScreen(TerminalSession& session, const ScreenCheck& check, std::string_view what,
                                       std::chrono::milliseconds deadline = screenDeadline);

// A helper that cannot go on has already recorded its failure, where it was called
// from; this ends the test without a second round of waits running into deadlines.
struct TestStopped : std::runtime_error {
    TestStopped() : std::runtime_error("the test stopped at the failure reported before") {}
};

// For helpers: waits like ASSERT_SCREEN, but records the failure at the test's line and
// throws TestStopped, since a return from the helper would not end the test.
void requireScreen(TerminalSession& session, const ScreenCheck& check, std::string_view what,
                   std::source_location caller, std::chrono::milliseconds deadline = screenDeadline);

#define SCREEN_ASSERTION_(result, onFailure)                           \
    switch (0)                                                         \
    case 0:                                                            \
    default:                                                           \
        if (const ::testing::AssertionResult screenResult_ = (result)) \
            ;                                                          \
        else                                                           \
            onFailure << screenResult_.message()

// The check is the rest of the arguments, so commas in braces need no parentheses.
#define EXPECT_SCREEN_WITHIN(session, deadline, ...)                                                                  \
    SCREEN_ASSERTION_(waitForScreen((session), [&] { return ::testing::AssertionResult(__VA_ARGS__); }, #__VA_ARGS__, \
                                    (deadline)),                                                                      \
                      ADD_FAILURE())
#define ASSERT_SCREEN_WITHIN(session, deadline, ...)                                                                  \
    SCREEN_ASSERTION_(waitForScreen((session), [&] { return ::testing::AssertionResult(__VA_ARGS__); }, #__VA_ARGS__, \
                                    (deadline)),                                                                      \
                      GTEST_FAIL())
#define EXPECT_SCREEN(session, ...) EXPECT_SCREEN_WITHIN(session, screenDeadline, __VA_ARGS__)
#define ASSERT_SCREEN(session, ...) ASSERT_SCREEN_WITHIN(session, screenDeadline, __VA_ARGS__)

// Checks of the screen in terminal coordinates (1-based).
testing::AssertionResult textAt(const TerminalSession& session, int line, int column, std::string_view expected);
testing::AssertionResult cursorAt(const TerminalSession& session, int line, int column);
// The program has ended with this status (exit code, or 128 + signal); never waits itself.
testing::AssertionResult exitStatusIs(TerminalSession& session, int status);

// Every check holds; otherwise the failures, each on a line of its own.
template <typename... Results>
testing::AssertionResult allOf(const Results&... results) {
    std::string mismatches;
    for (const testing::AssertionResult& result : {testing::AssertionResult(results)...})
        if (!result) mismatches += (mismatches.empty() ? "" : "\n") + std::string(result.message());
    if (mismatches.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << mismatches;
}
