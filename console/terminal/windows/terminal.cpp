// The Windows backend's start and end: the console opened, its modes taken and the
// control events caught, and at the end the last frame drawn; and the window's size and
// where it stands on the buffer.

#include "console/terminal/windows/windowsBackend.h"

bool terminalOpen(Terminal& terminal) {
    if (!openConsole()) return false;
    catchControlEvents();
    enterKeyModes();
    rememberDrawnSize(terminal);
    return true;
}

bool outputIsTerminal() { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

void sendLastFrame(Terminal& terminal) { sendFrame(terminal, ColorsAfter::inForce); }

TerminalSize terminalSize() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!drawsOnConsole() || GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

int viewLeft(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!isConsole(screen) || GetConsoleScreenBufferInfo(screen, &info) == 0) return 0;
    return info.srWindow.Left;
}

void keepViewLeft(HANDLE screen, int left) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!isConsole(screen) || GetConsoleScreenBufferInfo(screen, &info) == 0) return;
    if (info.srWindow.Left == left) return;
    SMALL_RECT view = info.srWindow;
    view.Right = static_cast<SHORT>(left + view.Right - view.Left);
    view.Left = static_cast<SHORT>(left);
    SetConsoleWindowInfo(screen, TRUE, &view);
}
