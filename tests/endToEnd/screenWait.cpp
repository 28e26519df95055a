/*
 * Holds the asserting waits and the screen checks they retry. waitForScreen hands a check to the
 * session's waitFor, keeps each result, and on timeout builds one message from the expression
 * text, the time waited, the last mismatch and a dump of the screen. requireScreen runs the same
 * wait for helpers, reports at the caller's line and throws TestStopped. textAt, cursorAt and
 * exitStatusIs return AssertionResults that say what differs.
 */
#include "tests/endToEnd/screenWait.h"

#include <algorithm>
#include <string>

using std::chrono::milliseconds;

testing::AssertionResult waitForScreen(TerminalSession& session, const ScreenCheck& check, std::string_view what,
                                       milliseconds deadline) {
    // Stays empty if waitFor never ran the check, and the mismatch part is then left out of the
    // message.
    std::optional<testing::AssertionResult> last;
    const auto start = std::chrono::steady_clock::now();
    const bool held = session.waitFor(
        [&] {
            last = check();
            return static_cast<bool>(*last);
        },
        deadline);
    if (held) return testing::AssertionSuccess();
    const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << what << "\ndid not hold after " << waited.count() << " ms";
    // A plain bool turned into an AssertionResult has an empty message, so only the expression
    // given as what names it.
    if (last && *last->message() != '\0') failure << "; last mismatch:\n" << last->message();
    return failure << "\n" << session.dump();
}

void requireScreen(TerminalSession& session, const ScreenCheck& check, std::string_view what,
                   std::source_location caller, milliseconds deadline) {
    const testing::AssertionResult result = waitForScreen(session, check, what, deadline);
    if (result) return;
    // Reported at the caller's file and line, so the failure points at the test and not at the
    // helper.
    GTEST_FAIL_AT(caller.file_name(), static_cast<int>(caller.line())) << result.message();
    throw TestStopped();
}

testing::AssertionResult textAt(const TerminalSession& session, int line, int column, std::string_view expected) {
    // Reads no further than the terminal's last column.
    const int length = std::min(static_cast<int>(expected.size()), session.columns() - column + 1);
    const std::string actual = session.text(line, column, length);
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "text at line " << line << ", column " << column << ": expected "
                                       << quoted(expected) << ", actual " << quoted(actual);
}

testing::AssertionResult cursorAt(const TerminalSession& session, int line, int column) {
    const CursorPosition expected{line, column};
    if (session.cursor() == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cursor: expected at " << expected << "; actual " << session.cursor();
}

testing::AssertionResult exitStatusIs(TerminalSession& session, int status) {
    // A zero timeout only asks whether the program has ended; any retrying comes from the
    // surrounding wait.
    const std::optional<int> actual = session.waitExit(milliseconds(0));
    if (actual == status) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "exit status: expected " << status << ", actual ";
    if (actual)
        failure << *actual;
    else
        failure << "none yet, still running";
    return failure;
}
