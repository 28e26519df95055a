// The Windows backend's way out: the cells that changed since the last frame, written
// through the console's own cell calls, which every Windows console understands, old or
// new, whether or not it has a virtual-terminal mode: the rectangle that holds them in one
// write, but for a line that holds a character the console must place itself (a wide one,
// one beyond the UTF-16 that a cell holds), which goes as text, laid out by the console's
// own idea of how wide each character is (see frameCells); then the cursor. Nothing is
// parsed: the frame goes from the screen model to the console's cells. Text sent where
// there is no screen goes as the characters its UTF-8 spells.
//
// The screen stands on the console's window, wherever that stands in its buffer. The
// person may scroll the window back through the buffer, and the buffer may scroll or
// change its size under it: once either has moved since the last frame, what the window
// shows is not what was drawn, and the next frame draws the whole screen again from the
// model, where the window now stands.

#include "console/terminal/windows/frameCells.h"
#include "console/terminal/windows/windowsBackend.h"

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

bool hasMoved(const BackendState& place, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    return place.windowLeft != info.srWindow.Left || place.windowTop != info.srWindow.Top ||
           place.windowColumns != info.srWindow.Right - info.srWindow.Left + 1 ||
           place.windowLines != info.srWindow.Bottom - info.srWindow.Top + 1 || place.bufferColumns != info.dwSize.X ||
           place.bufferLines != info.dwSize.Y;
}

void recordPlace(BackendState& place, const CONSOLE_SCREEN_BUFFER_INFO& info) {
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

// The cells of a block of lines as drawn, in one write; a cell the model does not know
// keeps what the console has, read in one call first.
void writeCells(const ScreenModel& drawn, const CellBlock& block, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const int width = block.right - block.left + 1;
    const int height = block.bottom - block.top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(height)};
    const COORD topLeft = onWindow(info, block.left, block.top);
    const COORD bottomRight = onWindow(info, block.right, block.bottom);
    SMALL_RECT area{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    bool allKnown = true;
    for (int line = block.top; line <= block.bottom; ++line) {
        const ScreenLine& drawnLine = drawn.rows[static_cast<std::size_t>(line)];
        for (int column = block.left; column <= block.right; ++column) {
            const ScreenCell cell = cellAt(drawnLine, column);
            allKnown = allKnown && knownCell(cell);
            CHAR_INFO& out = cells[static_cast<std::size_t>((line - block.top) * width + column - block.left)];
            out.Attributes = attributesOf(cell.colors);
            out.Char.UnicodeChar =
                cell.glyph == continuationGlyph || !knownCell(cell) ? L' ' : cellCharacter(cell.glyph);
        }
    }
    if (!allKnown) {
        std::vector<CHAR_INFO> shown(cells.size());
        SMALL_RECT readArea = area;
        ReadConsoleOutputW(consoleOutput(), shown.data(), size, COORD{0, 0}, &readArea);
        for (int line = block.top; line <= block.bottom; ++line) {
            for (int column = block.left; column <= block.right; ++column) {
                const auto at = static_cast<std::size_t>((line - block.top) * width + column - block.left);
                if (!knownCell(cellAt(drawn.rows[static_cast<std::size_t>(line)], column))) cells[at] = shown[at];
            }
        }
    }
    WriteConsoleOutputW(consoleOutput(), cells.data(), size, COORD{0, 0}, &area);
}

// The line as text, the console placing every character.
void writeTextLine(const TextLine& line, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    if (line.blankEnd > line.blankColumn) {
        const auto count = static_cast<DWORD>(line.blankEnd - line.blankColumn);
        const COORD blankStart = onWindow(info, line.blankColumn, line.line);
        DWORD done = 0;
        FillConsoleOutputCharacterW(consoleOutput(), L' ', count, blankStart, &done);
        FillConsoleOutputAttribute(consoleOutput(), attributesOf(line.blankColors), count, blankStart, &done);
    }
    SetConsoleCursorPosition(consoleOutput(), onWindow(info, line.column, line.line));
    for (const TextRun& run : line.runs) {
        SetConsoleTextAttribute(consoleOutput(), attributesOf(run.colors));
        const std::wstring text(run.text.begin(), run.text.end());
        DWORD written = 0;
        WriteConsoleW(consoleOutput(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

// Wrapping off for as long as it lives, when asked: text that a console gives more cells
// than the model is then cut at the window's edge rather than carried onto the next line,
// or scrolling the buffer from its last line.
class WrapOff {
public:
    explicit WrapOff(bool wanted) {
        if (!wanted || GetConsoleMode(consoleOutput(), &modes_) == 0) return;
        active_ = SetConsoleMode(consoleOutput(), modes_ & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT)) != 0;
    }
    ~WrapOff() {
        if (active_) SetConsoleMode(consoleOutput(), modes_);
    }
    WrapOff(const WrapOff&) = delete;
    WrapOff& operator=(const WrapOff&) = delete;

private:
    DWORD modes_ = 0;
    bool active_ = false;
};

// The changed block, top to bottom: each stretch of lines laid out cell by cell in one
// write, each line the console lays out itself that changed as text, and one that did
// not left alone. In that order, a console that shows its changes as they come (Wine's
// on a terminal) shows a message that runs from one kind of line to the other in order.
void writeChanged(const ScreenModel& drawn, const ScreenModel& sent, const CellBlock& changed, int columns,
                  const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const std::vector<TextLine> text = textLines(drawn, sent, changed, columns);
    const WrapOff wrapOff(!text.empty());
    auto laidOut = [&](int line) {
        const auto at = static_cast<std::size_t>(line);
        return laidOutByTheConsole(drawn.rows[at], sent.rows[at], columns);
    };
    auto nextText = text.begin();
    for (int line = changed.top; line <= changed.bottom;) {
        if (laidOut(line)) {
            if (nextText != text.end() && nextText->line == line) writeTextLine(*nextText++, info);
            ++line;
            continue;
        }
        int last = line;
        while (last < changed.bottom && !laidOut(last + 1)) ++last;
        writeCells(drawn, {line, changed.left, last, changed.right}, info);
        line = last + 1;
    }
}

} // namespace

void sendFrame(Terminal& terminal, ColorsAfter colorsAfter) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!drawsOnConsole() || GetConsoleScreenBufferInfo(consoleOutput(), &info) == 0) return;
    ScreenModel& drawn = terminal.screen;
    ScreenModel& sent = terminal.sent;
    BackendState& place = terminal.backend;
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
    if (changed.bottom >= changed.top) writeChanged(drawn, sent, changed, columns, info);
    if (drawn.line >= 0) SetConsoleCursorPosition(consoleOutput(), onWindow(info, drawn.column, drawn.line));
    if (colorsAfter == ColorsAfter::inForce) SetConsoleTextAttribute(consoleOutput(), attributesOf(drawn.colors));

    sent.column = drawn.column;
    sent.line = drawn.line;
    sent.colors = drawn.colors;
    frameSent(drawn, sent);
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
