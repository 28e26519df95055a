#include "console/terminal/consoleControl.h"

#include <gtest/gtest.h>

namespace {

// Which console control events end the program, as which signal, and which of them the
// system ends the process after at once, so that the handler must hold it while the edits
// are kept.
TEST(ConsoleControl, EachEndingEventBecomesASignal) {
    const struct {
        const char* name;
        std::uint32_t event;
        int signal;
        bool holdsProcess;
    } cases[] = {
        {"Ctrl-C", controlCEvent, interruptSignal, false},
        {"Ctrl-Break", controlBreakEvent, breakSignal, false},
        {"the window closed", controlCloseEvent, terminateSignal, true},
        {"logoff", controlLogoffEvent, terminateSignal, true},
        {"shutdown", controlShutdownEvent, terminateSignal, true},
        {"an event the console may add later is left to the next handler", 3, 0, false},
        {"and another", 7, 0, false},
    };
    for (const auto& row : cases) {
        const ControlDecision decision = decideControlEvent(row.event);
        EXPECT_EQ(decision.signal, row.signal) << row.name;
        EXPECT_EQ(decision.holdsProcess, row.holdsProcess) << row.name;
    }
}

} // namespace
