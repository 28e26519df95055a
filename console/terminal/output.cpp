// The output side of the terminal layer that every system shares: the clear, which draws
// into the screen model like every other operation and knows from the backend how the
// terminal's erase paints.

#include "console/terminal/backend.h"

void terminalClearScreen(Terminal& terminal, TerminalSize used) {
    ScreenModel& screen = terminal.screen;
    const TerminalSize size = terminalSize();
    const bool known = size.columns > 0 && size.lines > 0;
    resizeScreen(screen, known ? size.columns : used.columns, known ? size.lines : used.lines);
    // The erase in the terminal's own colours paints them everywhere, whatever the terminal.
    const bool exact = screen.colors == ownColors || eraseUsesSelectedColors();
    clearScreen(screen, exact, used.columns, used.lines);
}

void forgetWhatWasSent(Terminal& terminal) {
    terminal.sent = unknownScreen(terminal.sent.columns, terminal.sent.lines);
}
