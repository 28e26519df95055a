/*
 * Plays a flush's console operations on a copy of the window and records the rectangle of cells
 * they wrote, so the caller can send it in one write. paintOperations walks the operations in
 * order and stops at the first it cannot copy as the console would: fits checks a text against the
 * cursor, writeText then applies it, and include grows the changed rectangle cell by cell. The
 * count it returns tells the caller where its own console calls take over.
 */
#include "console/terminal/consoleCells.h"

#include <algorithm>

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr char backspace = '\b';
constexpr char firstPrintable = ' ';
constexpr char lastPrintable = '~';

bool isPrintable(char byte) { return byte >= firstPrintable && byte <= lastPrintable; }

// Whether the text can be written as the console would from where the cursor stands,
// without scrolling the window or needing the code page.
bool fits(const ConsoleWindow& window, std::string_view text) {
    // The trace runs on copies of the cursor, so a text it refuses leaves the window as it was.
    int line = window.cursorLine;
    int column = window.cursorColumn;
    for (const char byte : text) {
        if (byte == carriageReturn) {
            column = 0;
        } else if (byte == backspace) {
            column = std::max(column - 1, 0);
        } else if (byte == lineFeed || isPrintable(byte)) {
            // A printable byte before the last column moves on; in a 10-column window a byte
            // written at column 9 makes column 10, which counts as going to the next line.
            if (isPrintable(byte) && ++column < window.columns) continue;
            // A line end, or a character written into the last column: the next line.
            if (++line == window.lines) return false;
            column = 0;
        } else {
            // Any other control byte, DEL and any byte beyond ASCII land here, whether char is
            // signed or not.
            return false;
        }
    }
    return true;
}

void include(CellRectangle& rectangle, int line, int column) {
    // The first cell of an empty rectangle becomes the whole rectangle.
    if (isEmpty(rectangle)) {
        rectangle = {line, column, line, column};
        return;
    }
    rectangle.top = std::min(rectangle.top, line);
    rectangle.bottom = std::max(rectangle.bottom, line);
    rectangle.left = std::min(rectangle.left, column);
    rectangle.right = std::max(rectangle.right, column);
}

void writeText(ConsoleWindow& window, std::string_view text, CellRectangle& changed) {
    for (const char byte : text) {
        if (byte == carriageReturn) {
            window.cursorColumn = 0;
        } else if (byte == backspace) {
            window.cursorColumn = std::max(window.cursorColumn - 1, 0);
        } else if (byte == lineFeed) {
            ++window.cursorLine;
            window.cursorColumn = 0;
        } else {
            const std::size_t at =
                static_cast<std::size_t>(window.cursorLine) * static_cast<std::size_t>(window.columns) +
                static_cast<std::size_t>(window.cursorColumn);
            window.cells[at] = {static_cast<char16_t>(byte), window.attributes, true};
            include(changed, window.cursorLine, window.cursorColumn);
            // Writing into the last column moves to the next line, the same rule fits traced.
            if (++window.cursorColumn == window.columns) {
                ++window.cursorLine;
                window.cursorColumn = 0;
            }
        }
    }
}

} // namespace

ConsoleWindow windowOf(int columns, int lines, int cursorLine, int cursorColumn, std::uint16_t attributes) {
    ConsoleWindow window;
    // Negative sizes become 0, so the cell vector is never sized from a negative number.
    window.columns = std::max(columns, 0);
    window.lines = std::max(lines, 0);
    window.cells.resize(static_cast<std::size_t>(window.columns) * static_cast<std::size_t>(window.lines));
    window.cursorLine = cursorLine;
    window.cursorColumn = cursorColumn;
    window.attributes = attributes;
    return window;
}

Painted paintOperations(ConsoleWindow& window, const std::vector<ConsoleOperation>& operations) {
    Painted painted;
    // A cursor the console put outside the window: the caller's calls take it from there.
    if (window.cursorLine < 0 || window.cursorLine >= window.lines || window.cursorColumn < 0 ||
        window.cursorColumn >= window.columns) {
        return painted;
    }
    for (const ConsoleOperation& operation : operations) {
        switch (operation.action) {
        case ConsoleAction::writeText:
            // A text that does not fit stops the painting before any of it is written, so done
            // counts only whole operations.
            if (!fits(window, operation.text)) return painted;
            writeText(window, operation.text, painted.changed);
            break;
        case ConsoleAction::moveCursor:
            if (operation.line > window.lines || operation.column > window.columns) return painted;
            window.cursorLine = operation.line - 1;
            window.cursorColumn = operation.column - 1;
            break;
        case ConsoleAction::setAttributes: window.attributes = operation.attributes; break;
        case ConsoleAction::clearWindow:
            // A clear paints every cell in the attributes in force by then and marks it painted,
            // so the changed rectangle spans the whole window.
            for (ConsoleCell& cell : window.cells) cell = {u' ', window.attributes, true};
            if (!window.cells.empty()) {
                include(painted.changed, 0, 0);
                include(painted.changed, window.lines - 1, window.columns - 1);
            }
            break;
        }
        // Counted only once the operation is carried out, so after a stop done is the index of the
        // first operation the caller must do itself.
        ++painted.done;
    }
    return painted;
}
