/*
 * Keeps a model of the screen as a terminal would show it after the program's output. writeText
 * splits text into runs of plain ASCII, control bytes and UTF-8 characters, and each lands in
 * cells through putPlainRun or putGlyph, which move the cursor, wrap and scroll as a terminal
 * does. A line stores only the cells from its left edge that were written or grown; every cell
 * past them reads as the line's fill. A wide character is a lead cell plus a continuationGlyph
 * cell, and a write over either half blanks the other. Clears, scrolls and lone stretches of
 * written text are recorded on the model; frameDiffers reads them and frameSent resets them once a
 * frame has gone out.
 */
#include "console/terminal/screenModel.h"

#include "console/terminal/utf8.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr unsigned char lineFeed = '\n';
constexpr unsigned char carriageReturn = '\r';
constexpr unsigned char backspace = '\b';
constexpr unsigned char firstPrintable = ' ';
constexpr unsigned char deleteByte = 0x7f;
constexpr unsigned char firstNonAscii = 0x80;

// The bytes of the character a byte starts, as a terminal reads UTF-8: 1 for a byte that
// starts none.
std::size_t lengthStartedBy(unsigned char byte) {
    // UTF-8 lead bytes: 0xf0-0xf7 start four bytes, 0xe0-0xef three, 0xc0-0xdf two; ASCII,
    // continuation bytes and 0xf8 and up count as one. For example, 0xe4 gives 3 and 0xf8 gives 1.
    if (byte >= 0xf0 && byte <= 0xf7) return 4;
    if (byte >= 0xe0) return byte <= 0xef ? 3 : 1;
    if (byte >= 0xc0) return 2;
    return 1;
}

// The character that starts at text[at]: its lead byte and as many continuation bytes as
// that calls for and follow it.
std::size_t characterLength(std::string_view text, std::size_t at) {
    // The end is clamped to the text, so a character cut off at the end of the text is taken as
    // far as it goes. The loop stops at the first byte that is not a continuation, so a lead byte
    // followed by ASCII stands alone.
    const std::size_t end = std::min(text.size(), at + lengthStartedBy(static_cast<unsigned char>(text[at])));
    std::size_t next = at + 1;
    while (next < end && isContinuationByte(static_cast<unsigned char>(text[next]))) ++next;
    return next - at;
}

// The first byte goes in bits 0-7. The bytes 0xc3 0xa9 pack to 0xa9c3.
std::uint32_t packed(std::string_view bytes) {
    std::uint32_t glyph = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        glyph |= std::uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return glyph;
}

// The lead byte keeps its low 7 - length bits (mask 0xff >> (length + 1)), and each later byte
// keeps its low 6. For 0xa9c3: 0xc3 & 0x1f = 0x03, then (0x03 << 6) | (0xa9 & 0x3f) = 0xe9.
std::uint32_t codePoint(std::uint32_t glyph) {
    const auto lead = static_cast<unsigned char>(glyph & 0xff);
    const int length = glyphLength(glyph);
    if (length == 1) return lead;
    std::uint32_t point = lead & (0xff >> (length + 1));
    for (int i = 1; i < length; ++i) point = (point << 6) | ((glyph >> (8 * i)) & 0x3f);
    return point;
}

struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

// East Asian wide and full-width characters, and the emoji blocks terminals draw two cells
// wide.
constexpr Range wideRanges[] = {
    {0x1100, 0x115f}, {0x2329, 0x232a}, {0x2e80, 0x303e},   {0x3041, 0x33ff},   {0x3400, 0x4dbf},   {0x4e00, 0x9fff},
    {0xa000, 0xa4cf}, {0xa960, 0xa97f}, {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe10, 0xfe19},   {0xfe30, 0xfe6f},
    {0xff00, 0xff60}, {0xffe0, 0xffe6}, {0x1f300, 0x1f64f}, {0x1f900, 0x1f9ff}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
};

// A new line at the bottom, the top one gone, as a terminal scrolls.
void scrollUp(ScreenModel& screen) {
    // The top row is rotated to the bottom and emptied, so rows keeps its size. scrolled stops
    // counting at the screen's height.
    std::rotate(screen.rows.begin(), screen.rows.begin() + 1, screen.rows.end());
    ScreenLine& bottom = screen.rows.back();
    bottom.cells.clear();
    bottom.fill = {blankGlyph, ownColors};
    screen.scrolled = std::min(screen.scrolled + 1, screen.lines);
}

void nextLine(ScreenModel& screen) {
    screen.column = 0;
    screen.wrapPending = false;
    if (screen.line + 1 < screen.lines) {
        ++screen.line;
    } else {
        scrollUp(screen);
    }
}

// Grows the line with copies of its fill up to column, so the cells in between read as they did
// before. column must not be negative.
ScreenCell& cellFor(ScreenLine& line, int column) {
    const auto at = static_cast<std::size_t>(column);
    if (line.cells.size() <= at) line.cells.resize(at + 1, line.fill);
    return line.cells[at];
}

// A wide character that the cell at column belongs to loses its other half.
void breakWide(ScreenLine& line, int column, int columns) {
    ScreenCell& cell = cellFor(line, column);
    // The right half was hit: its lead to the left becomes a blank and keeps its colours.
    if (cell.glyph == continuationGlyph && column > 0) {
        ScreenCell& lead = cellFor(line, column - 1);
        lead.glyph = blankGlyph;
    }
    // A lead was hit: its right half becomes a blank. cellAt reads without growing the line.
    if (column + 1 < columns && cellAt(line, column + 1).glyph == continuationGlyph) {
        cellFor(line, column + 1).glyph = blankGlyph;
    }
}

void putGlyph(ScreenModel& screen, std::uint32_t glyph) {
    // The width is capped at the screen's width, so on a one-column screen a wide character takes
    // the single cell.
    int width = std::min(glyphWidth(glyph), screen.columns);
    if (screen.wrapPending) nextLine(screen);
    // A wide character does not fit in the last column: it goes on the next line.
    if (screen.column + width > screen.columns) nextLine(screen);
    ScreenLine& line = screen.rows[static_cast<std::size_t>(screen.line)];
    // Both target cells are broken first, since each may belong to a different wide character.
    for (int i = 0; i < width; ++i) breakWide(line, screen.column + i, screen.columns);
    cellFor(line, screen.column) = {glyph, screen.colors};
    if (width == 2) cellFor(line, screen.column + 1) = {continuationGlyph, screen.colors};
    screen.column += width;
    // With 80 columns, a character at column 79 makes column 80. The cursor goes back to 79 with
    // wrapPending set, and the next character goes on the next line.
    if (screen.column >= screen.columns) {
        screen.column = screen.columns - 1;
        screen.wrapPending = true;
    }
}

bool isPlain(unsigned char byte) { return byte >= firstPrintable && byte < deleteByte; }

// The plain ASCII characters from text[at] on that fit before the line's last column,
// written in one go where no half of a wide character stands at either end of them: as
// the general path writes them, without its checks for each character. Returns where the
// text goes on; at itself when the general path must take the next character.
std::size_t putPlainRun(ScreenModel& screen, std::string_view text, std::size_t at) {
    // The first character must go on the next line, which only putGlyph does.
    if (screen.wrapPending) return at;
    const auto first = static_cast<std::size_t>(screen.column);
    // room leaves out the last column, so a run never needs a pending wrap. With 80 columns and
    // the cursor at 10, at most 69 characters fit, ending at column 78.
    const std::size_t room = static_cast<std::size_t>(screen.columns - 1) - first;
    std::size_t end = at;
    while (end < text.size() && end - at < room && isPlain(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at) return at;
    ScreenLine& line = screen.rows[static_cast<std::size_t>(screen.line)];
    const std::size_t last = first + (end - at);
    // The line is grown only to last, so the cell just after the run may still read as fill.
    if (line.cells.size() < last) line.cells.resize(last, line.fill);
    // A run that starts on a right half, or ends just before one, would have to break a wide
    // character, so the general path takes over.
    if (line.cells[first].glyph == continuationGlyph ||
        cellAt(line, static_cast<int>(last)).glyph == continuationGlyph) {
        return at;
    }
    for (std::size_t i = at; i < end; ++i)
        line.cells[first + i - at] = {static_cast<unsigned char>(text[i]), screen.colors};
    // last is at most columns - 1, so the cursor stays on the screen with no wrap pending.
    screen.column = static_cast<int>(last);
    return end;
}

// Only line feed, return and backspace move the cursor; other control bytes are dropped.
void control(ScreenModel& screen, unsigned char byte) {
    switch (byte) {
    case lineFeed: nextLine(screen); break;
    case carriageReturn:
        screen.column = 0;
        screen.wrapPending = false;
        break;
    case backspace:
        screen.wrapPending = false;
        // At the first column a backspace stays put and never goes up a line.
        screen.column = std::max(screen.column - 1, 0);
        break;
    default: break;
    }
}

} // namespace

// Every row's fill is unknownCell, so each cell differs from anything drawn until something is.
// line -1 marks the cursor as unknown.
ScreenModel unknownScreen(int columns, int lines) {
    ScreenModel screen;
    screen.columns = std::max(columns, 1);
    screen.lines = std::clamp(lines, 1, mostScreenLines);
    screen.rows.assign(static_cast<std::size_t>(screen.lines), ScreenLine{{}, unknownCell});
    screen.clearFill = unknownCell;
    screen.line = -1;
    screen.colors = unknownColors;
    return screen;
}

// Clearing writtenAlone stops written from collecting text until the next frameSent. New rows are
// unknown, longer lines are cut to the new width, and a cursor at line -1 stays unknown.
void resizeScreen(ScreenModel& screen, int columns, int lines) {
    screen.writtenAlone = false;
    screen.columns = std::max(columns, 1);
    screen.lines = std::clamp(lines, 1, mostScreenLines);
    screen.rows.resize(static_cast<std::size_t>(screen.lines), ScreenLine{{}, unknownCell});
    for (ScreenLine& line : screen.rows) {
        if (line.cells.size() > static_cast<std::size_t>(screen.columns)) {
            line.cells.resize(static_cast<std::size_t>(screen.columns));
        }
    }
    screen.column = std::clamp(screen.column, 0, screen.columns - 1);
    screen.line = std::min(screen.line, screen.lines - 1);
    screen.wrapPending = false;
}

void moveCursor(ScreenModel& screen, int column, int line) {
    screen.writtenAlone = false;
    screen.column = std::clamp(column, 0, screen.columns - 1);
    screen.line = std::clamp(line, 0, screen.lines - 1);
    screen.wrapPending = false;
}

void selectColors(ScreenModel& screen, CellColors colors) { screen.colors = colors; }

void writeText(ScreenModel& screen, std::string_view text) {
    // The first write to an unplaced cursor starts at the top left.
    if (screen.line < 0) moveCursor(screen, 0, 0);
    if (screen.writtenAlone) {
        // Writes in the same colours join one stretch; a change of colours starts a new one.
        if (screen.written.empty() || screen.written.back().colors != screen.colors) {
            screen.written.push_back({screen.colors, {}});
        }
        screen.written.back().text += text;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        // The fast path goes first; it returns at when the general path must take the next byte.
        if (const std::size_t next = putPlainRun(screen, text, at); next != at) {
            at = next;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        // Printable ASCII (0x20-0x7e) becomes a glyph; any other byte below 0x80 is a control
        // byte.
        if (byte < firstNonAscii) {
            ++at;
            if (byte >= firstPrintable && byte != deleteByte) {
                putGlyph(screen, byte);
            } else {
                control(screen, byte);
            }
            continue;
        }
        // A UTF-8 character, or a stray byte on its own, becomes one packed glyph.
        const std::size_t length = characterLength(text, at);
        putGlyph(screen, packed(text.substr(at, length)));
        at += length;
    }
}

void clearScreen(ScreenModel& screen, bool exact, int paintedColumns, int paintedLines) {
    screen.writtenAlone = false;
    const ScreenCell blank{blankGlyph, screen.colors};
    const ScreenCell fill = exact ? blank : ScreenCell{blankGlyph, erasedColors};
    const auto painted = static_cast<std::size_t>(std::clamp(paintedColumns, 0, screen.columns));
    for (std::size_t line = 0; line < screen.rows.size(); ++line) {
        screen.rows[line].cells.assign(static_cast<int>(line) < paintedLines ? painted : 0, blank);
        screen.rows[line].fill = fill;
    }
    screen.column = 0;
    screen.line = 0;
    screen.wrapPending = false;
    screen.cleared = true;
    screen.clearColors = screen.colors;
    screen.clearFill = fill;
    screen.scrolled = 0;
}

// Only columns within differingExtent are compared; beyond it both lines read equal fills.
bool sameCells(const ScreenModel& one, const ScreenModel& other) {
    if (one.columns != other.columns || one.lines != other.lines) return false;
    for (std::size_t line = 0; line < one.rows.size(); ++line) {
        const ScreenLine& first = one.rows[line];
        const ScreenLine& second = other.rows[line];
        const int extent = differingExtent(first, second, one.columns);
        for (int column = 0; column < extent; ++column) {
            if (cellAt(first, column) != cellAt(second, column)) return false;
        }
    }
    return true;
}

int differingExtent(const ScreenLine& one, const ScreenLine& other, int columns) {
    // Different fills can differ anywhere. Otherwise, lines of 5 and 12 cells with the same fill
    // are checked up to column 12.
    if (one.fill != other.fill) return columns;
    return std::min(static_cast<int>(std::max(one.cells.size(), other.cells.size())), columns);
}

// A drawn cell in erasedColors never needs writing.
bool cellDiffers(ScreenCell drawn, ScreenCell sent) { return drawn != sent && drawn.colors != erasedColors; }

bool frameDiffers(const ScreenModel& drawn, const ScreenModel& sent, ColorsAfter colorsAfter) {
    // A whole-screen change or a change of size needs a frame, whatever the cells hold.
    if (drawn.cleared || drawn.scrolled > 0 || drawn.columns != sent.columns || drawn.lines != sent.lines) return true;
    // A cursor that is not placed (line -1) asks for no move.
    if (drawn.line >= 0 && (drawn.line != sent.line || drawn.column != sent.column)) return true;
    // The colours are compared only when the frame must leave them in force and sent's colours are
    // known.
    if (colorsAfter == ColorsAfter::inForce && sent.colors != unknownColors && drawn.colors != sent.colors) return true;
    for (int line = 0; line < drawn.lines; ++line) {
        const auto at = static_cast<std::size_t>(line);
        const ScreenLine& drawnLine = drawn.rows[at];
        const ScreenLine& sentLine = sent.rows[at];
        const int extent = differingExtent(drawnLine, sentLine, drawn.columns);
        for (int column = 0; column < extent; ++column) {
            if (cellDiffers(cellAt(drawnLine, column), cellAt(sentLine, column))) return true;
        }
    }
    return false;
}

void frameSent(ScreenModel& drawn, ScreenModel& sent) {
    // Only rows are copied, indexed by drawn's count, so sent must already have at least as many
    // rows.
    for (std::size_t line = 0; line < drawn.rows.size(); ++line) sent.rows[line] = drawn.rows[line];
    drawn.cleared = false;
    drawn.scrolled = 0;
    drawn.written.clear();
    // Text written from here on is collected in written again.
    drawn.writtenAlone = true;
}

ScreenCell cellAt(const ScreenLine& line, int column) {
    const auto at = static_cast<std::size_t>(column);
    return at < line.cells.size() ? line.cells[at] : line.fill;
}

int drawnExtent(const ScreenModel& screen, int line) {
    const ScreenLine& row = screen.rows[static_cast<std::size_t>(line)];
    auto extent = static_cast<int>(row.cells.size());
    while (extent > 0 && row.cells[static_cast<std::size_t>(extent - 1)] == row.fill) --extent;
    return extent;
}

int glyphWidth(std::uint32_t glyph) {
    // ASCII always takes one cell.
    if (glyph < firstNonAscii) return 1;
    const std::uint32_t point = codePoint(glyph);
    // wideRanges ascends, so the first range whose last reaches the point is the only one that can
    // hold it. 0xe9 finds the range starting at 0x1100 but lies below it, so its width is 1.
    const auto* range = std::find_if(std::begin(wideRanges), std::end(wideRanges),
                                     [&](const Range& wide) { return point <= wide.last; });
    return range != std::end(wideRanges) && point >= range->first ? 2 : 1;
}

int glyphLength(std::uint32_t glyph) {
    // An ASCII low byte means one byte. Otherwise the bytes are counted up to four, stopping at a
    // zero byte.
    if ((glyph & 0xff) < firstNonAscii) return 1;
    int length = 1;
    while (length < 4 && ((glyph >> (8 * length)) & 0xff) != 0) ++length;
    return length;
}
