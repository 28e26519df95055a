// The Windows backend's way out. The output holds the same sequences as on every other
// system (see output.cpp). Sent to a console, they are carried out through the console's
// own calls, which every Windows console understands, old or new, whether or not it has
// a virtual-terminal mode: first on a copy of the window's cells (see consoleCells), so
// that a whole turn reaches the console in a handful of calls (the changed rectangle read
// and written once, the cursor and the colours set once), and whatever the copy cannot
// do as the console would (text that scrolls, bytes beyond ASCII) by a call each
// (consoleSequences says which), UTF-8 text as the characters it spells. Sent anywhere
// else, they are passed on as they are.

#include "console/terminal/terminal.h"

#include "console/terminal/consoleCells.h"
#include "console/terminal/consoleSequences.h"
#include "console/terminal/windows/windows.h"

#include <string>
#include <vector>

namespace {

// A window larger than this is drawn call by call: its copy would cost more than it saves.
constexpr long largestCopiedCells = 1L << 20;

void writeText(HANDLE handle, std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        DWORD count = 0;
        const auto size = static_cast<DWORD>(text.size() - sent);
        if (WriteFile(handle, text.data() + sent, size, &count, nullptr) == 0 || count == 0) {
            return; // the console or pipe is gone; what it did not take is lost with it
        }
        sent += count;
    }
}

// Sequences count lines and columns from 1 on the visible window; the console counts
// from 0 on its whole buffer, of which the window may show a lower part.
void moveCursor(int line, int column) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return;
    const COORD position{static_cast<SHORT>(info.srWindow.Left + column - 1),
                         static_cast<SHORT>(info.srWindow.Top + line - 1)};
    SetConsoleCursorPosition(consoleOutput(), position);
}

// Every cell of the window blank in the colours now selected.
void clearWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return;
    const auto width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT line = info.srWindow.Top; line <= info.srWindow.Bottom; ++line) {
        const COORD start{info.srWindow.Left, line};
        DWORD done = 0;
        FillConsoleOutputCharacterA(consoleOutput(), ' ', width, start, &done);
        FillConsoleOutputAttribute(consoleOutput(), info.wAttributes, width, start, &done);
    }
}

// Text as the characters its UTF-8 spells, whatever the console's code page, when it is
// UTF-8; other bytes as the code page reads them.
void writeConsoleText(std::string_view text) {
    const auto size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        writeText(consoleOutput(), text);
        return;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    DWORD written = 0;
    WriteConsoleW(consoleOutput(), wide.data(), static_cast<DWORD>(length), &written, nullptr);
}

void carryOut(const ConsoleOperation& operation) {
    switch (operation.action) {
    case ConsoleAction::writeText: writeConsoleText(operation.text); break;
    case ConsoleAction::moveCursor: moveCursor(operation.line, operation.column); break;
    case ConsoleAction::setAttributes: SetConsoleTextAttribute(consoleOutput(), operation.attributes); break;
    case ConsoleAction::clearWindow: clearWindow(); break;
    }
}

// The cells of the changed rectangle written in one call: those painted from the copy,
// the others as the console has them, read in one call first unless every one was painted.
void writeRectangle(const ConsoleWindow& window, const CellRectangle& changed, const SMALL_RECT& shown) {
    const int width = changed.right - changed.left + 1;
    const int height = changed.bottom - changed.top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(height)};
    SMALL_RECT area{static_cast<SHORT>(shown.Left + changed.left), static_cast<SHORT>(shown.Top + changed.top),
                    static_cast<SHORT>(shown.Left + changed.right), static_cast<SHORT>(shown.Top + changed.bottom)};
    bool allPainted = true;
    for (int line = changed.top; line <= changed.bottom && allPainted; ++line) {
        for (int column = changed.left; column <= changed.right; ++column) {
            if (!window.cells[static_cast<std::size_t>(line * window.columns + column)].painted) {
                allPainted = false;
                break;
            }
        }
    }
    if (!allPainted) {
        SMALL_RECT readArea = area;
        ReadConsoleOutputW(consoleOutput(), cells.data(), size, COORD{0, 0}, &readArea);
    }
    for (int line = changed.top; line <= changed.bottom; ++line) {
        for (int column = changed.left; column <= changed.right; ++column) {
            const ConsoleCell& cell = window.cells[static_cast<std::size_t>(line * window.columns + column)];
            if (!cell.painted) continue;
            CHAR_INFO& out = cells[static_cast<std::size_t>((line - changed.top) * width + column - changed.left)];
            out.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
            out.Attributes = cell.attributes;
        }
    }
    WriteConsoleOutputW(consoleOutput(), cells.data(), size, COORD{0, 0}, &area);
}

void drawOnConsole(std::string_view text) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return;
    const std::vector<ConsoleOperation> operations = consoleOperations(text, info.wAttributes, consoleOwnAttributes());
    const SMALL_RECT& shown = info.srWindow;
    const int columns = shown.Right - shown.Left + 1;
    const int lines = shown.Bottom - shown.Top + 1;
    std::size_t done = 0;
    if (static_cast<long>(columns) * lines <= largestCopiedCells) {
        ConsoleWindow window = windowOf(columns, lines, info.dwCursorPosition.Y - shown.Top,
                                        info.dwCursorPosition.X - shown.Left, info.wAttributes);
        const Painted painted = paintOperations(window, operations);
        done = painted.done;
        if (!isEmpty(painted.changed)) writeRectangle(window, painted.changed, shown);
        if (done > 0) {
            SetConsoleCursorPosition(consoleOutput(), COORD{static_cast<SHORT>(shown.Left + window.cursorColumn),
                                                            static_cast<SHORT>(shown.Top + window.cursorLine)});
            if (window.attributes != info.wAttributes) SetConsoleTextAttribute(consoleOutput(), window.attributes);
        }
    }
    for (std::size_t i = done; i < operations.size(); ++i) carryOut(operations[i]);
}

} // namespace

void sendToTerminal(std::string_view bytes) {
    if (bytes.empty()) return;
    if (drawsOnConsole()) {
        // What does not fit the window is cut at its edge: the view does not follow it.
        const int left = viewLeft(consoleOutput());
        drawOnConsole(bytes);
        keepViewLeft(consoleOutput(), left);
        return;
    }
    const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    if (standardOutput != nullptr && standardOutput != INVALID_HANDLE_VALUE) writeText(standardOutput, bytes);
}

// The console's clear fills every cell's colours itself.
TerminalSize sizeToPaintOnClear() { return {}; }
