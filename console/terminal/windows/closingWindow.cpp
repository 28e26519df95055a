// The Windows backend's wait before a window that closes with the program. A console
// window opened for hexpage alone (a double click, a file dropped on hexpage.exe, start)
// closes the moment the program ends, and takes the program's last words with it: a
// failure, where the edits were kept, why there is nothing to open. There the program
// says so on a line of its own and waits for a key first.
//
// The window is the program's own when the console's process list holds this process
// alone and the console shows a window (see controlEvents). Started from cmd, PowerShell
// or another program, the list holds them too; a pseudo-console (a terminal's, Wine's on a
// Linux terminal) shows no window of its own: either way something outlives the program
// and shows what it wrote, and it ends at once.

#include "console/terminal/windows/controlEvents.h"
#include "console/terminal/windows/keyEvents.h"
#include "console/terminal/windows/windowsBackend.h"

#include <string_view>

namespace {

constexpr std::wstring_view closingLine = L"Press any key to close this window.";
constexpr std::wstring_view lineEnd = L"\r\n";

EndingWindow endingWindow() {
    DWORD processes[2];
    const HWND window = GetConsoleWindow();
    return {GetConsoleProcessList(processes, 2), window != nullptr && IsWindowVisible(window) != 0,
            isConsole(GetStdHandle(STD_OUTPUT_HANDLE)) || isConsole(GetStdHandle(STD_ERROR_HANDLE)), windowClosing()};
}

void write(HANDLE screen, std::wstring_view text) {
    DWORD written = 0;
    WriteConsoleW(screen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// On a line of its own, below whatever the program wrote last.
void sayWhatTheWaitIsFor() {
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info) != 0 && info.dwCursorPosition.X != 0) write(screen, lineEnd);
    write(screen, closingLine);
    CloseHandle(screen);
}

// Keys typed before the line showed do not end the wait; a control event does (Ctrl-Break,
// and the window closing, when the program catches them).
void waitForAKey() {
    FlushConsoleInputBuffer(consoleInput());
    const int eventsBefore = controlEventsCaught();
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (ReadConsoleInputW(consoleInput(), &record, 1, &count) == 0 || count == 0) return;
        if (controlEventsCaught() != eventsBefore) return;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        if (pressesAnyKey({event.bKeyDown != 0, event.wRepeatCount, event.wVirtualKeyCode,
                           static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState})) {
            return;
        }
    }
}

} // namespace

void waitBeforeWindowCloses() {
    if (!waitsBeforeEnding(endingWindow())) return;
    // The console was not opened when the program ended before it showed the screen.
    if (consoleInput() == INVALID_HANDLE_VALUE && !openConsole()) return;
    sayWhatTheWaitIsFor();
    // Ctrl-C is a key here, as anywhere hexpage reads keys.
    enterKeyModes();
    waitForAKey();
    giveModesBackForGood();
}
