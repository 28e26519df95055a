#include "console/terminal/posix/frameSequences.h"

#include "console/terminal/keys.h"
#include "console/terminal/posix/colorBits.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

constexpr char escape = static_cast<char>(escapeByte);

constexpr char resetSequence[] = {escape, '[', '0', 'm'};

// SGR numbers: a reset, then foregrounds and backgrounds, plain or bright.
constexpr int sgrForeground = 30;
constexpr int sgrBrightForeground = 90;
constexpr int sgrBackground = 40;
constexpr int sgrBrightBackground = 100;
constexpr CellColors foregroundBits = 0x0f;
constexpr int backgroundShift = 4;

// Backspaces are cheaper than any sequence for a step or three back.
constexpr int longestBackspaceRun = 3;

// Where the terminal's cursor stands and which colours it has, as far as the bytes sent
// tell; line -1 where they do not. A cursor waiting to wrap stands in the last column, and
// would take the next character to the next line.
struct Pen {
    std::string& bytes;
    int column;
    int line;
    CellColors colors;
    bool wrapPending;
};

int digitsOf(int number) {
    int digits = 1;
    for (; number >= 10; number /= 10) ++digits;
    return digits;
}

void appendNumber(std::string& bytes, int number) {
    char digits[11];
    char* const end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    bytes.append(digits, end);
}

void appendIntroducer(std::string& bytes) {
    bytes += escape;
    bytes += '[';
}

int foregroundNumber(CellColors colors) {
    const int bits = colors & foregroundBits;
    return ((bits & brightBit) != 0 ? sgrBrightForeground : sgrForeground) + swapRedAndBlue(bits);
}

int backgroundNumber(CellColors colors) {
    const int bits = (colors >> backgroundShift) & foregroundBits;
    return ((bits & brightBit) != 0 ? sgrBrightBackground : sgrBackground) + swapRedAndBlue(bits);
}

void selectColors(Pen& pen, CellColors colors) {
    if (colors == pen.colors) return;
    std::string& bytes = pen.bytes;
    appendIntroducer(bytes);
    if (colors == ownColors) {
        bytes += '0';
    } else if (pen.colors == unknownColors || pen.colors == ownColors) {
        // Nothing of colours not known may carry over; after a reset, both are needed.
        if (pen.colors == unknownColors) bytes += "0;";
        appendNumber(bytes, foregroundNumber(colors));
        bytes += ';';
        appendNumber(bytes, backgroundNumber(colors));
    } else {
        const bool foreground = foregroundNumber(colors) != foregroundNumber(pen.colors);
        if (foreground) appendNumber(bytes, foregroundNumber(colors));
        if (backgroundNumber(colors) != backgroundNumber(pen.colors)) {
            if (foreground) bytes += ';';
            appendNumber(bytes, backgroundNumber(colors));
        }
    }
    bytes += 'm';
    pen.colors = colors;
}

int positionCost(int column, int line) {
    return column == 0 ? 3 + digitsOf(line + 1) : 4 + digitsOf(line + 1) + digitsOf(column + 1);
}

int forwardCost(int count) { return count == 1 ? 3 : 3 + digitsOf(count); }

void appendPosition(Pen& pen, int column, int line) {
    appendIntroducer(pen.bytes);
    appendNumber(pen.bytes, line + 1);
    if (column > 0) {
        pen.bytes += ';';
        appendNumber(pen.bytes, column + 1);
    }
    pen.bytes += 'H';
}

// Whether the cells from the cursor up to column can be written again as they stand, for
// fewer bytes than a move over them: plain characters in the colours in force.
bool cheaperToRewrite(const Pen& pen, const ScreenLine& line, int column) {
    const int count = column - pen.column;
    if (count >= forwardCost(count)) return false;
    for (int at = pen.column; at < column; ++at) {
        const ScreenCell cell = cellAt(line, at);
        if (cell.glyph > 0x7f || cell.glyph == continuationGlyph || cell.colors != pen.colors) return false;
    }
    return true;
}

void moveTo(Pen& pen, int column, int line, const ScreenLine* drawnLine) {
    if (pen.line == line && pen.column == column) return;
    pen.wrapPending = false;
    if (pen.line == line && column > pen.column) {
        const int count = column - pen.column;
        if (drawnLine != nullptr && cheaperToRewrite(pen, *drawnLine, column)) {
            for (int at = pen.column; at < column; ++at) pen.bytes += static_cast<char>(cellAt(*drawnLine, at).glyph);
        } else if (forwardCost(count) < positionCost(column, line)) {
            appendIntroducer(pen.bytes);
            if (count > 1) appendNumber(pen.bytes, count);
            pen.bytes += 'C';
        } else {
            appendPosition(pen, column, line);
        }
    } else if (pen.line == line && pen.column - column <= longestBackspaceRun) {
        pen.bytes.append(static_cast<std::size_t>(pen.column - column), '\b');
    } else {
        appendPosition(pen, column, line);
    }
    pen.column = column;
    pen.line = line;
}

void appendGlyph(Pen& pen, std::uint32_t glyph, int columns) {
    const int length = glyphLength(glyph);
    for (int i = 0; i < length; ++i) pen.bytes += static_cast<char>((glyph >> (8 * i)) & 0xff);
    // How far a terminal moves for a character beyond ASCII is its own to say, and one in
    // the last column leaves its cursor waiting to wrap: the next write moves it first.
    pen.column += glyphWidth(glyph);
    if (length > 1 || glyph > 0x7f || pen.column >= columns) pen.line = -1;
}

void appendLine(Pen& pen, const ScreenLine& drawn, const ScreenLine& sent, int line, int columns) {
    const int extent = differingExtent(drawn, sent, columns);
    for (int column = 0; column < extent;) {
        if (!cellDiffers(cellAt(drawn, column), cellAt(sent, column))) {
            ++column;
            continue;
        }
        // The right half of a wide character comes with its left.
        const int start = cellAt(drawn, column).glyph == continuationGlyph ? column - 1 : column;
        const ScreenCell cell = start >= 0 ? cellAt(drawn, start) : ScreenCell{continuationGlyph, ownColors};
        if (cell.glyph == continuationGlyph) {
            ++column;
            continue;
        }
        if (pen.wrapPending) pen.line = -1;
        moveTo(pen, start, line, &drawn);
        selectColors(pen, cell.colors);
        appendGlyph(pen, cell.glyph, columns);
        column = start + glyphWidth(cell.glyph);
    }
}

void scrollSent(ScreenModel& sent, int count) {
    const auto shift = static_cast<std::ptrdiff_t>(std::min(count, sent.lines));
    std::rotate(sent.rows.begin(), sent.rows.begin() + shift, sent.rows.end());
    for (auto line = sent.rows.end() - shift; line != sent.rows.end(); ++line) {
        line->cells.clear();
        line->fill = {blankGlyph, ownColors};
    }
}

bool holdsWideCharacter(const ScreenModel& screen) {
    for (const ScreenLine& line : screen.rows) {
        const auto continuation = [](const ScreenCell& cell) { return cell.glyph == continuationGlyph; };
        if (std::any_of(line.cells.begin(), line.cells.end(), continuation) || continuation(line.fill)) return true;
    }
    return false;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// The text written since the last frame, sent as it was written, when that is all that
// changed: the terminal takes it as the model took it, from where its cursor stands,
// wrapping and scrolling as it goes. Text beyond ASCII is left to the cells, since how
// wide a character is, and what becomes of one written over by halves, is the terminal's
// to say; and a line may scroll in only while the terminal's own colours are in force, as
// the model has it. False, with nothing sent, when the text alone would not show what was
// drawn.
bool appendWritten(const ScreenModel& drawn, const ScreenModel& sent, Pen& pen) {
    if (!drawn.writtenAlone || drawn.written.empty() || drawn.cleared || pen.line < 0) return false;
    if (holdsWideCharacter(sent)) return false;
    ScreenModel replay = sent;
    replay.scrolled = 0;
    for (const WrittenText& written : drawn.written) {
        if (!isAscii(written.text)) return false;
        selectColors(replay, written.colors);
        const int scrolledBefore = replay.scrolled;
        writeText(replay, written.text);
        if (replay.scrolled != scrolledBefore && written.colors != ownColors) return false;
    }
    if (replay.column != drawn.column || replay.line != drawn.line || !sameCells(replay, drawn)) return false;
    for (const WrittenText& written : drawn.written) {
        selectColors(pen, written.colors);
        pen.bytes += written.text;
    }
    pen.column = replay.column;
    pen.line = replay.line;
    pen.wrapPending = replay.wrapPending;
    return true;
}

// Every cell that differs, after a clear or a scroll drawn since the last frame, and then
// the cursor where it was drawn.
void appendCells(const ScreenModel& drawn, ScreenModel& sent, Pen& pen) {
    if (drawn.cleared) {
        selectColors(pen, drawn.clearColors);
        appendIntroducer(pen.bytes);
        pen.bytes += "2J";
        for (ScreenLine& line : sent.rows) {
            line.cells.clear();
            line.fill = drawn.clearFill;
        }
    }
    if (drawn.scrolled > 0) {
        // The new lines take the colours in force.
        selectColors(pen, ownColors);
        if (pen.wrapPending) pen.line = -1;
        moveTo(pen, 0, drawn.lines - 1, nullptr);
        pen.bytes.append(static_cast<std::size_t>(drawn.scrolled), '\n');
        pen.line = -1;
        scrollSent(sent, drawn.scrolled);
    }
    for (int line = 0; line < drawn.lines; ++line) {
        const auto at = static_cast<std::size_t>(line);
        appendLine(pen, drawn.rows[at], sent.rows[at], line, drawn.columns);
    }
    if (drawn.line >= 0) moveTo(pen, drawn.column, drawn.line, nullptr);
}

} // namespace

void appendFrame(ScreenModel& drawn, ScreenModel& sent, ColorsAfter colorsAfter, std::string& bytes) {
    if (drawn.columns != sent.columns || drawn.lines != sent.lines) {
        const CellColors colors = sent.colors;
        sent = unknownScreen(drawn.columns, drawn.lines);
        sent.colors = colors;
    }
    Pen pen{bytes, sent.column, sent.line, sent.colors, sent.wrapPending};
    if (!appendWritten(drawn, sent, pen)) appendCells(drawn, sent, pen);
    if (colorsAfter == ColorsAfter::inForce && pen.colors != unknownColors) selectColors(pen, drawn.colors);
    // The terminal's cursor and colours are as the bytes left them, which may not be
    // where the drawing has them.
    sent.column = pen.column;
    sent.line = pen.line;
    sent.colors = pen.colors;
    sent.wrapPending = pen.wrapPending;
    frameSent(drawn, sent);
}

std::string_view defaultColorsSequence() { return {resetSequence, sizeof resetSequence}; }
