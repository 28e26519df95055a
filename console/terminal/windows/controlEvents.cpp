#include "console/terminal/windows/controlEvents.h"

ControlDecision decideControlEvent(std::uint32_t event) {
    switch (event) {
    case controlCEvent: return {interruptSignal, false};
    case controlBreakEvent: return {breakSignal, false};
    // A window closed, a user logged off, the system shut down: each asks the program
    // to end, as a hang-up or SIGTERM does elsewhere.
    case controlCloseEvent:
    case controlLogoffEvent:
    case controlShutdownEvent: return {terminateSignal, true};
    default: return {};
    }
}

bool waitsBeforeEnding(const EndingWindow& window) {
    return window.processes == 1 && window.windowShown && window.messageShown && !window.windowClosing;
}
