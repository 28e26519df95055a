// What the Windows console's control events (what a handler set by SetConsoleCtrlHandler
// is told), and the window closing with the program, mean to hexpage: which ending signal each stands for, the number
// endingSignal reports, and whether the handler must hold the process alive while the program ends itself. The status
// the program then ends with is the one the console's own handler gives every control event, so that a caller sees
// hexpage end as any console program ended the same way.
//
// Pure and free of the system's headers, so the table is tested on any system.
#pragma once

#include <cstdint>

// The console's control events, as its handler receives them.
inline constexpr std::uint32_t controlCEvent = 0;
inline constexpr std::uint32_t controlBreakEvent = 1;
inline constexpr std::uint32_t controlCloseEvent = 2;
inline constexpr std::uint32_t controlLogoffEvent = 5;
inline constexpr std::uint32_t controlShutdownEvent = 6;

// The C runtime's numbers for the signals these stand for on Windows.
inline constexpr int interruptSignal = 2;  // SIGINT
inline constexpr int terminateSignal = 15; // SIGTERM
inline constexpr int breakSignal = 21;     // SIGBREAK

// STATUS_CONTROL_C_EXIT: what the console's own handler ends a process with, whichever
// event came; hexpage ends with it after every one of them (the signal number still says
// which, inside the program).
inline constexpr std::uint32_t controlExitStatus = 0xC000013A;

struct ControlDecision {
    int signal = 0; // 0: not an ending event, left to the next handler
    // The system ends the process as soon as the handler returns (close, logoff,
    // shutdown): the handler waits, for a bounded time, while the program keeps its edits
    // and ends itself. Otherwise the handler returns at once and the program ends itself.
    bool holdsProcess = false;
};

ControlDecision decideControlEvent(std::uint32_t event);

// What the console tells of the window the program ends in.
struct EndingWindow {
    unsigned processes = 1;     // in the console's process list, the program among them
    bool windowShown = true;    // the console has a window of its own on the screen
    bool messageShown = true;   // standard output or standard error is the console
    bool windowClosing = false; // a control event closes it (close, logoff, shutdown)
};

// Whether the program, ending with a message, waits for a key first: only where its
// window closes with it (the program alone in a console that shows a window: a double
// click, a file dropped on it, start) and shows the message, and not when the window is
// closing anyway. A pseudo-console (a terminal's, Windows Terminal's) shows no window
// of its own: the terminal outlives the program.
bool waitsBeforeEnding(const EndingWindow& window);
