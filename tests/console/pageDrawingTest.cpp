// The page and the highlight as they land in the screen model's cells: each cell's digits
// and colours, where the cursor and the colours are left, and that nothing else is drawn.
#include "console/console.h"
#include "console/terminal/screenModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Screen coordinates of a grid cell's first digit, counted from 0 as the model counts.
int cellColumnOf(int column) { return firstGridColumn - 1 + cellWidth * column; }
int cellLineOf(int row) { return firstGridLine - 1 + 2 * row; }

std::string formName(CellColors colors) {
    switch (colors) {
    case colorData: return "data";
    case colorPadding: return "filler";
    case colorCursor: return "cursor";
    case colorText: return "text";
    default: return "colours " + std::to_string(colors);
    }
}

std::string glyphText(std::uint32_t glyph) {
    if (glyph == unknownGlyph) return "?";
    std::string text;
    for (int i = 0; i < glyphLength(glyph); ++i) text += static_cast<char>((glyph >> (8 * i)) & 0xff);
    return text;
}

// What the model shows at a grid cell: its two digits and its form, and the form of the
// two blanks after it when they differ from the text's, as "4F data".
std::string shownAt(const ScreenModel& screen, int row, int column) {
    const ScreenLine& line = screen.rows[static_cast<std::size_t>(cellLineOf(row))];
    const ScreenCell first = cellAt(line, cellColumnOf(column));
    const ScreenCell second = cellAt(line, cellColumnOf(column) + 1);
    std::string shown = glyphText(first.glyph) + glyphText(second.glyph) + " " + formName(first.colors);
    if (second.colors != first.colors) shown += "/" + formName(second.colors);
    return shown;
}

// What a cell in its ordinary form shows: the byte as data, or 00 as filler past the end.
std::string ordinary(const std::vector<std::uint8_t>& bytes, std::int32_t offset) {
    static constexpr char digits[] = "0123456789ABCDEF";
    if (offset >= static_cast<std::int32_t>(bytes.size())) return "00 filler";
    const std::uint8_t byte = bytes[static_cast<std::size_t>(offset)];
    return std::string{digits[byte >> 4], digits[byte & 0x0f]} + " data";
}

std::int32_t offsetOf(std::int32_t page, int row, int column) {
    return page * bytesPerPage + row * bytesPerRow + column;
}

// Each byte differs from those a cell, a row, a page and two pages away, so a cell drawn
// from the wrong offset shows.
std::vector<std::uint8_t> fileOf(std::int32_t size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 5 + i / 256);
    return bytes;
}

// Every cell of the grid shows what expected says of it (row, column), and the two blanks
// after each are blanks in the text's colours.
template <typename Expected>
testing::AssertionResult gridShows(const ScreenModel& screen, const Expected& expected) {
    testing::AssertionResult failure = testing::AssertionFailure();
    bool failed = false;
    for (int row = 0; row < rowsPerPage; ++row) {
        const ScreenLine& line = screen.rows[static_cast<std::size_t>(cellLineOf(row))];
        for (int column = 0; column < bytesPerRow; ++column) {
            const std::string actual = shownAt(screen, row, column);
            const std::string wanted = expected(row, column);
            const ScreenCell gap[] = {cellAt(line, cellColumnOf(column) + 2), cellAt(line, cellColumnOf(column) + 3)};
            const bool gapBlank = gap[0] == ScreenCell{blankGlyph, colorText} && gap[0] == gap[1];
            if (actual == wanted && gapBlank) continue;
            failed = true;
            failure << "row " << row << ", column " << column << ": expected " << wanted << ", actual " << actual
                    << (gapBlank ? "" : ", and the blanks after it are not the text's") << "\n";
        }
    }
    return failed ? failure : testing::AssertionSuccess();
}

// Every cell of the two screens is the same but those in the stretches given, each a line
// and the first and last column (from 0) of a stretch.
struct Stretch {
    int line, first, last;
};
testing::AssertionResult sameBut(const ScreenModel& before, const ScreenModel& after,
                                 const std::vector<Stretch>& stretches) {
    testing::AssertionResult failure = testing::AssertionFailure();
    bool failed = false;
    for (int line = 0; line < before.lines; ++line) {
        for (int column = 0; column < before.columns; ++column) {
            bool allowed = false;
            for (const Stretch& stretch : stretches)
                allowed = allowed || (line == stretch.line && column >= stretch.first && column <= stretch.last);
            const ScreenCell was = cellAt(before.rows[static_cast<std::size_t>(line)], column);
            const ScreenCell is = cellAt(after.rows[static_cast<std::size_t>(line)], column);
            if (allowed || was == is) continue;
            failed = true;
            failure << "line " << line << ", column " << column << " was drawn on: " << glyphText(is.glyph) << " in "
                    << formName(is.colors) << "\n";
        }
    }
    return failed ? failure : testing::AssertionSuccess();
}

// The grid's cells and the blanks after them: all that printPage may draw.
std::vector<Stretch> gridStretches() {
    std::vector<Stretch> stretches;
    for (int row = 0; row < rowsPerPage; ++row)
        stretches.push_back({cellLineOf(row), cellColumnOf(0), cellColumnOf(bytesPerRow - 1) + cellWidth - 1});
    return stretches;
}

Stretch cellStretch(int row, int column) { return {cellLineOf(row), cellColumnOf(column), cellColumnOf(column) + 1}; }

TEST(PrintPage, DrawsEachCellOfThePageInItsFormAndNothingElse) {
    const struct {
        const char* name;
        std::int32_t size;
        std::int32_t page;
    } cases[] = {
        {"the first page of a file that fills it", 128, 0},
        {"a page in the middle", 3 * 128, 1},
        {"the last page, part of it data", 300, 2},
        {"a file ending on the last cell of a row", 128 + 48, 1},
        {"an empty file: filler alone", 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bytes = fileOf(row.size);
        const ScreenModel before = unknownScreen(80, 24);
        ScreenModel screen = before;
        printPage(screen, row.page, bytes.data(), row.size);

        EXPECT_TRUE(gridShows(screen, [&](int r, int c) { return ordinary(bytes, offsetOf(row.page, r, c)); }));
        EXPECT_TRUE(sameBut(before, screen, gridStretches()));
        EXPECT_EQ(screen.column, 4) << "the cursor ends at column 5";
        EXPECT_EQ(screen.line, 18) << "the cursor ends on line 19";
        EXPECT_EQ(screen.colors, colorText);
    }
}

// A page drawn over a highlighted one highlights nothing: the caller places the highlight.
TEST(PrintPage, LeavesNoCellHighlighted) {
    const std::vector<std::uint8_t> bytes = fileOf(300);
    ScreenModel screen = unknownScreen(80, 24);
    printPage(screen, 0, bytes.data(), 300);
    setCursor(screen, {0, 0}, 0, 3, 7, bytes.data(), 300);
    printPage(screen, 1, bytes.data(), 300);
    EXPECT_TRUE(gridShows(screen, [&](int r, int c) { return ordinary(bytes, offsetOf(1, r, c)); }));
}

// The highlight moved from the cell it was on, after a page is drawn: the old cell in its
// ordinary form on the page shown (whichever page it was highlighted on), the new one in
// the cursor's colours, nothing else drawn, and the new cell's offset returned.
TEST(SetCursor, MovesTheHighlightAndReturnsTheOffset) {
    const struct {
        const char* name;
        std::int32_t size;
        std::int32_t page;
        PageCell highlighted;
        int row, column;
    } cases[] = {
        {"a step right", 300, 0, {0, 0}, 0, 1},
        {"a step down", 300, 0, {2, 5}, 3, 5},
        {"a step left to the first column", 300, 1, {7, 1}, 7, 0},
        {"onto the cell it is on", 300, 1, {4, 9}, 4, 9},
        {"the last byte of a file", 300, 2, {2, 10}, 2, 11},
        {"from a cell that is filler on this page", 300, 2, {6, 15}, 0, 0},
        {"onto the first cell of an empty file, which holds no byte", 0, 0, {0, 0}, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bytes = fileOf(row.size);
        ScreenModel screen = unknownScreen(80, 24);
        printPage(screen, row.page, bytes.data(), row.size);
        // The highlight as the last page left it: on that cell, in the cursor's colours.
        moveCursor(screen, cellColumnOf(row.highlighted.column), cellLineOf(row.highlighted.row));
        selectColors(screen, colorCursor);
        writeText(screen, "CC");
        const ScreenModel before = screen;

        const std::int32_t offset =
            setCursor(screen, row.highlighted, row.page, row.row, row.column, bytes.data(), row.size);

        EXPECT_EQ(offset, offsetOf(row.page, row.row, row.column));
        EXPECT_TRUE(gridShows(screen, [&](int r, int c) {
            const std::string shown = ordinary(bytes, offsetOf(row.page, r, c));
            return r == row.row && c == row.column ? shown.substr(0, 2) + " cursor" : shown;
        }));
        EXPECT_TRUE(
            sameBut(before, screen,
                    {cellStretch(row.highlighted.row, row.highlighted.column), cellStretch(row.row, row.column)}));
        EXPECT_EQ(screen.column, cellColumnOf(row.column) + 2) << "the cursor ends just right of the new cell";
        EXPECT_EQ(screen.line, cellLineOf(row.row));
        EXPECT_EQ(screen.colors, colorText);
    }
}

} // namespace
