/*
 * Compares the screen model being drawn with the one last sent to the console and works out what
 * must be written: the bounding block of changed cells, and, for lines holding characters whose
 * width the console decides, runs of UTF-16 text in one set of colors. Glyphs hold UTF-8 bytes,
 * lead byte lowest, and are turned into UTF-16 here, with a replacement character where the bytes
 * spell no valid code point. Changed spans are widened over continuation cells so a wide character
 * is always rewritten whole.
 */
#include "console/terminal/windows/frameCells.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr char16_t replacementCharacter = 0xfffd;
constexpr std::uint32_t lastBasicPlane = 0xffff;
constexpr std::uint32_t firstSupplementary = 0x10000;
constexpr std::uint32_t highSurrogates = 0xd800;
constexpr std::uint32_t lowSurrogates = 0xdc00;
constexpr std::uint32_t lastSurrogate = 0xdfff;
constexpr std::uint32_t lastCodePoint = 0x10ffff;
constexpr int surrogateShift = 10;
constexpr std::uint32_t surrogateBits = 0x3ff;

std::uint8_t byteOf(std::uint32_t glyph, int index) { return static_cast<std::uint8_t>((glyph >> (8 * index)) & 0xff); }

// The code point glyph's bytes spell as UTF-8, or nothing where they spell none: a stray
// or overlong form, a surrogate's, one past the last code point.
std::optional<std::uint32_t> codePointOf(std::uint32_t glyph) {
    const int length = glyphLength(glyph);
    const std::uint8_t lead = byteOf(glyph, 0);
    if (length == 1) return lead < 0x80 ? std::optional<std::uint32_t>(lead) : std::nullopt;
    // Leads 0xc0, 0xc1 and those above 0xf4 give 0, so they match no length and are rejected.
    const int expected = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    if (expected != length) return std::nullopt;
    // Keeps the lead's payload bits: for a three-byte form the mask is 0xff >> 4 = 0x0f, the low
    // four bits of 1110xxxx.
    std::uint32_t point = lead & (0xffu >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const std::uint8_t byte = byteOf(glyph, i);
        if ((byte & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte & 0x3fu);
    }
    // Rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte form must reach.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : firstSupplementary;
    if (point < least || point > lastCodePoint || (point >= highSurrogates && point <= lastSurrogate)) {
        return std::nullopt;
    }
    return point;
}

void appendUtf16(std::u16string& text, std::uint32_t glyph) {
    const std::optional<std::uint32_t> point = codePointOf(glyph);
    if (!point) {
        text += replacementCharacter;
    } else if (*point <= lastBasicPlane) {
        text += static_cast<char16_t>(*point);
    } else {
        // U+1F600 gives above 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low one
        // 0xDC00 + 0x200 = 0xDE00.
        const std::uint32_t above = *point - firstSupplementary;
        text += static_cast<char16_t>(highSurrogates + (above >> surrogateShift));
        text += static_cast<char16_t>(lowSurrogates + (above & surrogateBits));
    }
}

struct ColumnSpan {
    int first = -1; // -1: no cell differs
    int last = -1;
};

// The first and last cells of a line that differ, each taken with the other half of a wide
// character it belongs to.
ColumnSpan changedSpan(const ScreenLine& drawnLine, const ScreenLine& sentLine, int columns) {
    const int extent = differingExtent(drawnLine, sentLine, columns);
    ColumnSpan span;
    for (int column = 0; column < extent; ++column) {
        if (cellAt(drawnLine, column) == cellAt(sentLine, column)) continue;
        // The drawn line decides: a difference in a continuation cell reaches back to the
        // character's first cell, one in a first cell reaches forward to its continuation.
        const int first = cellAt(drawnLine, column).glyph == continuationGlyph ? std::max(column - 1, 0) : column;
        const int last =
            column + 1 < columns && cellAt(drawnLine, column + 1).glyph == continuationGlyph ? column + 1 : column;
        if (span.first < 0) span.first = first;
        span.last = last;
    }
    return span;
}

bool placedByTheConsole(ScreenCell cell) {
    // A character with no single UTF-16 unit for one cell (cellCharacter gives 0) takes as many
    // cells as the console chooses, so cells after it may not stand where the model puts them.
    return knownCell(cell) && cell.glyph != continuationGlyph && cellCharacter(cell.glyph) == 0;
}

// The first of the line's first columns that holds a character the console must place;
// columns where none does.
int firstPlaced(const ScreenLine& line, int columns) {
    int column = 0;
    while (column < columns && !placedByTheConsole(cellAt(line, column))) ++column;
    return column;
}

} // namespace

CellBlock changedCells(const ScreenModel& drawn, const ScreenModel& sent, int columns, int lines) {
    CellBlock changed;
    bool any = false;
    for (int line = 0; line < lines; ++line) {
        const ColumnSpan span =
            changedSpan(drawn.rows[static_cast<std::size_t>(line)], sent.rows[static_cast<std::size_t>(line)], columns);
        if (span.first < 0) continue;
        // The first changed line fixes top and seeds left and right; later lines only widen them.
        // With no line changed, the block is returned as default-constructed.
        changed.top = any ? changed.top : line;
        changed.bottom = line;
        changed.left = any ? std::min(changed.left, span.first) : span.first;
        changed.right = any ? std::max(changed.right, span.last) : span.last;
        any = true;
    }
    return changed;
}

bool knownCell(ScreenCell cell) { return cell.glyph != unknownGlyph && cell.colors != erasedColors; }

char16_t cellCharacter(std::uint32_t glyph) {
    if (glyph < 0x80) return static_cast<char16_t>(glyph);
    // Zero for a glyph not one column wide or beyond the basic plane, which no single console cell
    // holds as one unit.
    if (glyphWidth(glyph) != 1) return 0;
    const std::optional<std::uint32_t> point = codePointOf(glyph);
    if (!point) return replacementCharacter;
    return *point <= lastBasicPlane ? static_cast<char16_t>(*point) : 0;
}

bool laidOutByTheConsole(const ScreenLine& drawnLine, const ScreenLine& sentLine, int columns) {
    return firstPlaced(drawnLine, columns) < columns || firstPlaced(sentLine, columns) < columns;
}

std::vector<TextLine> textLines(const ScreenModel& drawn, const ScreenModel& sent, const CellBlock& changed,
                                int columns) {
    std::vector<TextLine> lines;
    for (int line = changed.top; line <= changed.bottom; ++line) {
        const ScreenLine& drawnLine = drawn.rows[static_cast<std::size_t>(line)];
        const ScreenLine& sentLine = sent.rows[static_cast<std::size_t>(line)];
        if (!laidOutByTheConsole(drawnLine, sentLine, columns)) continue;
        const ColumnSpan span = changedSpan(drawnLine, sentLine, columns);
        if (span.first < 0) continue;
        // Before the first character the console placed or is to place, its cells stand
        // where the model's do.
        const int start = std::min({span.first, firstPlaced(drawnLine, columns), firstPlaced(sentLine, columns)});
        int end = columns;
        while (end > start && !knownCell(cellAt(drawnLine, end - 1))) --end;
        if (end == start) continue;

        TextLine text{line, start, {}, end, end, cellAt(drawnLine, end - 1).colors};
        for (int column = start; column < end; ++column) {
            const ScreenCell cell = cellAt(drawnLine, column);
            // The console gives a character at least one cell: it can fall short by the
            // model's second cells.
            if (cell.glyph == continuationGlyph) {
                // Each continuation cell pulls blankColumn back one, since the console may give
                // the wide character a single cell: a line ending at 10 with one wide character
                // gives 9.
                --text.blankColumn;
                continue;
            }
            // A new run starts at each change of colors, so every run is written in one attribute.
            if (text.runs.empty() || text.runs.back().colors != cell.colors) text.runs.push_back({cell.colors, {}});
            if (knownCell(cell)) {
                appendUtf16(text.runs.back().text, cell.glyph);
            } else {
                // Unknown cells inside the range still hold their place, as spaces in their
                // colors.
                text.runs.back().text += u' ';
            }
        }
        lines.push_back(std::move(text));
    }
    return lines;
}
