// The Windows backend's start and end: the console opened, its modes taken and the
// control events caught, and at the end the console handed back as it was; and the
// window's size.

#include "console/terminal/terminal.h"

#include "console/terminal/windows/windows.h"

bool terminalOpen(Terminal& terminal) {
    if (!openConsole()) return false;
    catchControlEvents();
    enterKeyModes();
    rememberDrawnSize(terminal);
    return true;
}

bool outputIsTerminal() { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

void terminalRestore(Terminal& terminal) {
    selectColors(terminal.screen, ownColors);
    sendFrame(terminal, ColorsAfter::inForce);
    handConsoleBack();
}

TerminalSize terminalSize() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!drawsOnConsole() || GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}
