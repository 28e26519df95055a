// The Windows backend's way out: the cells that changed since the last frame, written
// through the console's own cell calls, which every Windows console understands, old or
// new, whether or not it has a virtual-terminal mode: the rectangle that holds them in one
// write, a character the console must place itself (a wide one, one beyond the UTF-16
// that a cell holds) by a call of its own, then the cursor. Nothing is parsed: the frame
// goes from the screen model to the console's cells. Text sent where there is no screen
// goes as the characters its UTF-8 spells.
//
// The screen stands on the console's window, wherever that stands in its buffer. The
// person may scroll the window back through the buffer, and the buffer may scroll or
// change its size under it: once either has moved since the last frame, what the window
// shows is not what was drawn, and the next frame draws the whole screen again from the
// model, where the window now stands.

#include "console/terminal/terminal.h"

#include "console/terminal/frameSequences.h"
#include "console/terminal/windows/windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WORD consoleColorAttributes = 0x00ff;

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

// The console's attribute word for a cell's colours; the bits above the colours are the
// console's own and stay as it had them.
WORD attributesOf(CellColors colors) {
    const WORD own = consoleOwnAttributes();
    if (colors == ownColors || colors > consoleColorBits) return own;
    return static_cast<WORD>((own & ~consoleColorAttributes) | colors);
}

std::string utf8Of(std::uint32_t glyph) {
    std::string bytes;
    for (int i = 0; i < glyphLength(glyph); ++i) bytes += static_cast<char>((glyph >> (8 * i)) & 0xff);
    return bytes;
}

// The UTF-16 character a cell holds for glyph, or 0 when the console must place the glyph
// itself: a wide one, one outside the basic plane, bytes that spell no character.
WCHAR cellCharacter(std::uint32_t glyph) {
    if (glyph < 0x80) return static_cast<WCHAR>(glyph);
    if (glyphWidth(glyph) != 1) return 0;
    const std::string bytes = utf8Of(glyph);
    WCHAR wide[2] = {};
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 2);
    return length == 1 ? wide[0] : 0;
}

bool hasMoved(const BackendScreen& place, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    return place.windowLeft != info.srWindow.Left || place.windowTop != info.srWindow.Top ||
           place.windowColumns != info.srWindow.Right - info.srWindow.Left + 1 ||
           place.windowLines != info.srWindow.Bottom - info.srWindow.Top + 1 || place.bufferColumns != info.dwSize.X ||
           place.bufferLines != info.dwSize.Y;
}

void recordPlace(BackendScreen& place, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    place.windowLeft = info.srWindow.Left;
    place.windowTop = info.srWindow.Top;
    place.windowColumns = info.srWindow.Right - info.srWindow.Left + 1;
    place.windowLines = info.srWindow.Bottom - info.srWindow.Top + 1;
    place.bufferColumns = info.dwSize.X;
    place.bufferLines = info.dwSize.Y;
}

COORD onWindow(const CONSOLE_SCREEN_BUFFER_INFO& info, int column, int line) {
    return {static_cast<SHORT>(info.srWindow.Left + column), static_cast<SHORT>(info.srWindow.Top + line)};
}

// Every cell of the window blank in these attributes.
void clearWindow(const CONSOLE_SCREEN_BUFFER_INFO& info, WORD attributes) {
    const auto width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT line = info.srWindow.Top; line <= info.srWindow.Bottom; ++line) {
        const COORD start{info.srWindow.Left, line};
        DWORD done = 0;
        FillConsoleOutputCharacterW(consoleOutput(), L' ', width, start, &done);
        FillConsoleOutputAttribute(consoleOutput(), attributes, width, start, &done);
    }
}

// The window's content up by count lines, as a line end at its bottom line moves it: the
// buffer scrolls, or the window goes down the buffer to follow the cursor. The new lines
// are the console's own choice; the caller draws them whole.
void scrollWindow(CONSOLE_SCREEN_BUFFER_INFO& info, int count) {
    SetConsoleTextAttribute(consoleOutput(), consoleOwnAttributes());
    SetConsoleCursorPosition(consoleOutput(), onWindow(info, 0, info.srWindow.Bottom - info.srWindow.Top));
    const std::wstring lineEnds(static_cast<std::size_t>(count), L'\n');
    DWORD written = 0;
    WriteConsoleW(consoleOutput(), lineEnds.data(), static_cast<DWORD>(lineEnds.size()), &written, nullptr);
    GetConsoleScreenBufferInfo(consoleOutput(), &info);
}

void scrollSent(ScreenModel& sent, int count) {
    const auto shift = static_cast<std::ptrdiff_t>(std::min(count, sent.lines));
    std::rotate(sent.rows.begin(), sent.rows.begin() + shift, sent.rows.end());
    for (auto line = sent.rows.end() - shift; line != sent.rows.end(); ++line) *line = {{}, unknownCell};
}

struct CellBlock {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
};

// The cells that differ, as the rectangle that holds them all; a wide character and its
// right half go together.
CellBlock changedCells(const ScreenModel& drawn, const ScreenModel& sent, int columns, int lines) {
    CellBlock changed;
    bool any = false;
    for (int line = 0; line < lines; ++line) {
        const ScreenLine& drawnLine = drawn.rows[static_cast<std::size_t>(line)];
        const ScreenLine& sentLine = sent.rows[static_cast<std::size_t>(line)];
        const int extent =
            drawnLine.fill == sentLine.fill
                ? std::min(static_cast<int>(std::max(drawnLine.cells.size(), sentLine.cells.size())), columns)
                : columns;
        for (int column = 0; column < extent; ++column) {
            if (cellAt(drawnLine, column) == cellAt(sentLine, column)) continue;
            const int first = cellAt(drawnLine, column).glyph == continuationGlyph ? std::max(column - 1, 0) : column;
            const int last =
                column + 1 < columns && cellAt(drawnLine, column + 1).glyph == continuationGlyph ? column + 1 : column;
            changed.top = any ? std::min(changed.top, line) : line;
            changed.bottom = line;
            changed.left = any ? std::min(changed.left, first) : first;
            changed.right = any ? std::max(changed.right, last) : last;
            any = true;
        }
    }
    return changed;
}

bool known(ScreenCell cell) { return cell.glyph != unknownGlyph && cell.colors != erasedColors; }

// The rectangle's cells as drawn, in one write; a cell the model does not know keeps what
// the console has, read in one call first. Characters the console must place itself go
// after, each by a call of its own.
void writeCells(const ScreenModel& drawn, const CellBlock& changed, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const int width = changed.right - changed.left + 1;
    const int height = changed.bottom - changed.top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(height)};
    const COORD topLeft = onWindow(info, changed.left, changed.top);
    const COORD bottomRight = onWindow(info, changed.right, changed.bottom);
    SMALL_RECT area{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    bool allKnown = true;
    struct Placed {
        int column;
        int line;
        ScreenCell cell;
    };
    std::vector<Placed> placedByTheConsole;
    for (int line = changed.top; line <= changed.bottom; ++line) {
        const ScreenLine& drawnLine = drawn.rows[static_cast<std::size_t>(line)];
        for (int column = changed.left; column <= changed.right; ++column) {
            const ScreenCell cell = cellAt(drawnLine, column);
            allKnown = allKnown && known(cell);
            CHAR_INFO& out = cells[static_cast<std::size_t>((line - changed.top) * width + column - changed.left)];
            out.Attributes = attributesOf(cell.colors);
            out.Char.UnicodeChar = L' ';
            if (cell.glyph == continuationGlyph || !known(cell)) continue;
            const WCHAR character = cellCharacter(cell.glyph);
            if (character != 0) {
                out.Char.UnicodeChar = character;
            } else {
                placedByTheConsole.push_back({column, line, cell});
            }
        }
    }
    if (!allKnown) {
        std::vector<CHAR_INFO> shown(cells.size());
        SMALL_RECT readArea = area;
        ReadConsoleOutputW(consoleOutput(), shown.data(), size, COORD{0, 0}, &readArea);
        for (int line = changed.top; line <= changed.bottom; ++line) {
            for (int column = changed.left; column <= changed.right; ++column) {
                const auto at = static_cast<std::size_t>((line - changed.top) * width + column - changed.left);
                if (!known(cellAt(drawn.rows[static_cast<std::size_t>(line)], column))) cells[at] = shown[at];
            }
        }
    }
    WriteConsoleOutputW(consoleOutput(), cells.data(), size, COORD{0, 0}, &area);
    for (const Placed& placed : placedByTheConsole) {
        SetConsoleCursorPosition(consoleOutput(), onWindow(info, placed.column, placed.line));
        SetConsoleTextAttribute(consoleOutput(), attributesOf(placed.cell.colors));
        writeConsoleText(utf8Of(placed.cell.glyph));
    }
}

} // namespace

void sendFrame(Terminal& terminal, ColorsAfter colorsAfter) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!drawsOnConsole() || GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return;
    ScreenModel& drawn = terminal.screen;
    ScreenModel& sent = terminal.sent;
    BackendScreen& place = terminal.backend;
    if (hasMoved(place, info) || drawn.columns != sent.columns || drawn.lines != sent.lines) {
        const CellColors colors = sent.colors;
        sent = unknownScreen(drawn.columns, drawn.lines);
        sent.colors = colors;
    }
    if (!frameDiffers(drawn, sent, colorsAfter)) return;

    if (drawn.cleared) {
        clearWindow(info, attributesOf(drawn.clearColors));
        for (ScreenLine& line : sent.rows) line = {{}, drawn.clearFill};
    }
    if (drawn.scrolled > 0) {
        scrollWindow(info, drawn.scrolled);
        scrollSent(sent, drawn.scrolled);
    }
    // Only what the window shows: a model larger than it (a resize not yet drawn for) is
    // drawn whole once it is.
    const int columns = std::min(drawn.columns, static_cast<int>(info.srWindow.Right - info.srWindow.Left + 1));
    const int lines = std::min(drawn.lines, static_cast<int>(info.srWindow.Bottom - info.srWindow.Top + 1));
    const CellBlock changed = changedCells(drawn, sent, columns, lines);
    if (changed.bottom >= changed.top) writeCells(drawn, changed, info);
    if (drawn.line >= 0) SetConsoleCursorPosition(consoleOutput(), onWindow(info, drawn.column, drawn.line));
    if (colorsAfter == ColorsAfter::inForce) SetConsoleTextAttribute(consoleOutput(), attributesOf(drawn.colors));

    for (std::size_t line = 0; line < drawn.rows.size(); ++line) sent.rows[line] = drawn.rows[line];
    sent.column = drawn.column;
    sent.line = drawn.line;
    sent.colors = drawn.colors;
    drawn.cleared = false;
    drawn.scrolled = 0;
    forgetWritten(drawn);
    GetConsoleScreenBufferInfo(consoleOutput(), &info);
    recordPlace(place, info);
}

void terminalFlush(Terminal& terminal) { sendFrame(terminal, ColorsAfter::asLeft); }

void sendToTerminal(std::string_view bytes) {
    if (bytes.empty()) return;
    if (drawsOnConsole()) {
        // What does not fit the window is cut at its edge: the view does not follow it.
        const int left = viewLeft(consoleOutput());
        writeConsoleText(bytes);
        keepViewLeft(consoleOutput(), left);
        return;
    }
    const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    if (standardOutput != nullptr && standardOutput != INVALID_HANDLE_VALUE) writeText(standardOutput, bytes);
}

// The console's clear fills every cell's colours itself.
bool eraseUsesSelectedColors() { return true; }
