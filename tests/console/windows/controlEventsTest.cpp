#include "console/terminal/windows/controlEvents.h"

#include <gtest/gtest.h>

namespace {

// Which console control events end the program, as which signal, and which of them the
// system ends the process after at once, so that the handler must hold it while the edits
// are kept. The events and the signals are given as the console and the C runtime number
// them (wincon.h, signal.h), not by the names the code gives them, so that a wrong number
// there shows here; the Windows build checks the names against the system's own headers.
TEST(ControlEvents, EachEndingEventBecomesASignal) {
    constexpr int sigint = 2, sigterm = 15, sigbreak = 21;
    const struct {
        const char* name;
        std::uint32_t event;
        int signal;
        bool holdsProcess;
    } cases[] = {
        {"Ctrl-C (CTRL_C_EVENT)", 0, sigint, false},
        {"Ctrl-Break (CTRL_BREAK_EVENT)", 1, sigbreak, false},
        {"the window closed (CTRL_CLOSE_EVENT)", 2, sigterm, true},
        {"logoff (CTRL_LOGOFF_EVENT)", 5, sigterm, true},
        {"shutdown (CTRL_SHUTDOWN_EVENT)", 6, sigterm, true},
        {"an event the console may add later is left to the next handler", 3, 0, false},
        {"and another", 7, 0, false},
    };
    for (const auto& row : cases) {
        const ControlDecision decision = decideControlEvent(row.event);
        EXPECT_EQ(decision.signal, row.signal) << row.name;
        EXPECT_EQ(decision.holdsProcess, row.holdsProcess) << row.name;
    }
}

// A program ending with a message waits for a key only in a window that closes with it.
TEST(ControlEvents, OnlyAWindowOfItsOwnWaitsBeforeItCloses) {
    const struct {
        const char* name;
        EndingWindow window;
        bool waits;
    } cases[] = {
        {"a double click, a file dropped on it, start", {1, true, true, false}, true},
        {"from cmd or PowerShell, which share the window", {2, true, true, false}, false},
        {"from another program in the same window", {3, true, true, false}, false},
        {"Windows Terminal, or any pseudo-console: no window of its own", {1, false, true, false}, false},
        {"the window being closed, logoff, shutdown", {1, true, true, true}, false},
        {"standard output and standard error both redirected", {1, true, false, false}, false},
        {"no console at all", {0, false, false, false}, false},
    };
    for (const auto& row : cases) EXPECT_EQ(waitsBeforeEnding(row.window), row.waits) << row.name;
}

} // namespace
