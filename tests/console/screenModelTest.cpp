#include "console/console.h"
#include "console/terminal/screenModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a line shows: each character's bytes, the right half of a wide one left out, the
// blanks at its end trimmed.
std::string shown(const ScreenModel& screen, int line) {
    std::string text;
    const ScreenLine& row = screen.rows[static_cast<std::size_t>(line)];
    for (int column = 0; column < screen.columns; ++column) {
        const std::uint32_t glyph = cellAt(row, column).glyph;
        if (glyph == continuationGlyph) continue;
        for (int i = 0; i < glyphLength(glyph); ++i) text += static_cast<char>((glyph >> (8 * i)) & 0xff);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

ScreenModel clearedScreen(int columns, int lines) {
    ScreenModel screen = unknownScreen(columns, lines);
    clearScreen(screen, true, 0, 0);
    return screen;
}

// Text as a terminal takes it, on a screen of 6 columns by 3 lines.
TEST(ScreenModel, TakesTextAsATerminalDoes) {
    const struct {
        const char* name;
        std::vector<std::string> writes; // "@c,l" moves the cursor; anything else is text
        std::vector<std::string> lines;
        int column, line, scrolled;
    } cases[] = {
        {"characters move the cursor right", {"ab"}, {"ab", "", ""}, 2, 0, 0},
        {"the last column keeps the cursor until the next character", {"abcdef"}, {"abcdef", "", ""}, 5, 0, 0},
        {"which goes on the next line", {"abcdefg"}, {"abcdef", "g", ""}, 1, 1, 0},
        {"a line end goes to the start of the next line", {"ab\ncd"}, {"ab", "cd", ""}, 2, 1, 0},
        {"a line end right after the last column goes down once", {"abcdef\ng"}, {"abcdef", "g", ""}, 1, 1, 0},
        {"a line end on the last line scrolls", {"a\nb\nc\nd"}, {"b", "c", "d"}, 1, 2, 1},
        {"a return goes to the first column", {"abc\rX"}, {"Xbc", "", ""}, 1, 0, 0},
        {"a backspace goes back one column, never past the first", {"abc\b\bX\b\b\b\bY"}, {"YXc", "", ""}, 1, 0, 0},
        {"a rub-out as the prompt's echo makes it", {"41\b \b"}, {"4", "", ""}, 1, 0, 0},
        {"a move puts text anywhere, and the cursor stays inside",
         {"@4,2", "x", "@99,99", "y"},
         {"", "", "    xy"},
         5,
         2,
         0},
        {"UTF-8 takes a cell a character", {"\xc3\xa9t\xc3\xa9"}, {"\xc3\xa9t\xc3\xa9", "", ""}, 3, 0, 0},
        {"a wide character takes two", {"\xe4\xb8\xad|"}, {"\xe4\xb8\xad|", "", ""}, 3, 0, 0},
        {"writing over half of a wide character blanks the other half",
         {"\xe4\xb8\xad\xe4\xb8\xad", "@1,0", "x"},
         {" x\xe4\xb8\xad", "", ""},
         2,
         0,
         0},
        {"a wide character that does not fit in the last column goes on the next line",
         {"abcde\xe4\xb8\xad"},
         {"abcde", "\xe4\xb8\xad", ""},
         2,
         1,
         0},
        {"a stray continuation byte stands alone",
         {"\x80"
          "a"},
         {"\x80"
          "a",
          "", ""},
         2,
         0,
         0},
        {"other control characters are passed over",
         {"a\tb\x07"
          "c"},
         {"abc", "", ""},
         3,
         0,
         0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ScreenModel screen = clearedScreen(6, 3);
        for (const std::string& write : row.writes) {
            if (write.starts_with("@")) {
                const std::size_t comma = write.find(',');
                moveCursor(screen, std::stoi(write.substr(1, comma - 1)), std::stoi(write.substr(comma + 1)));
            } else {
                writeText(screen, write);
            }
        }
        for (int line = 0; line < 3; ++line) EXPECT_EQ(shown(screen, line), row.lines[static_cast<std::size_t>(line)]);
        EXPECT_EQ(screen.column, row.column);
        EXPECT_EQ(screen.line, row.line);
        EXPECT_EQ(screen.scrolled, row.scrolled);
    }
}

// The colours in force go with each character; a line scrolled in is blank in the
// terminal's own colours, as a terminal makes it where its own colours are selected.
TEST(ScreenModel, CharactersTakeTheColoursInForceAndScrolledLinesTheTerminalsOwn) {
    ScreenModel screen = clearedScreen(4, 2);
    selectColors(screen, colorText);
    clearScreen(screen, true, 0, 0);
    selectColors(screen, colorData);
    writeText(screen, "a");
    selectColors(screen, colorCursor);
    writeText(screen, "b");
    EXPECT_EQ(cellAt(screen.rows[0], 0), (ScreenCell{'a', colorData}));
    EXPECT_EQ(cellAt(screen.rows[0], 1), (ScreenCell{'b', colorCursor}));
    EXPECT_EQ(cellAt(screen.rows[0], 2), (ScreenCell{blankGlyph, colorText})) << "cleared in the colours then in force";

    writeText(screen, "\n\n");
    EXPECT_EQ(screen.scrolled, 1);
    EXPECT_EQ(cellAt(screen.rows[0], 0), (ScreenCell{blankGlyph, colorText})) << "the second line, now the first";
    EXPECT_EQ(cellAt(screen.rows[1], 0), (ScreenCell{blankGlyph, ownColors})) << "the new line";
}

// A clear whose erase may paint in another background than the one selected paints the
// part in use itself and leaves the rest to the erase; one that paints exactly leaves all.
TEST(ScreenModel, AClearPaintsWhatTheEraseMayNot) {
    ScreenModel screen = unknownScreen(5, 3);
    selectColors(screen, colorText);
    writeText(screen, "xyz");
    clearScreen(screen, false, 3, 2);
    for (int line = 0; line < 3; ++line) {
        for (int column = 0; column < 5; ++column) {
            const bool painted = line < 2 && column < 3;
            EXPECT_EQ(cellAt(screen.rows[static_cast<std::size_t>(line)], column),
                      (ScreenCell{blankGlyph, painted ? static_cast<CellColors>(colorText) : erasedColors}))
                << column << "," << line;
        }
    }
    EXPECT_TRUE(screen.cleared);
    EXPECT_EQ(screen.line, 0);

    clearScreen(screen, true, 0, 0);
    EXPECT_EQ(cellAt(screen.rows[2], 4), (ScreenCell{blankGlyph, static_cast<CellColors>(colorText)}));
}

// How far a line holds anything drawn: the part a clear painted, and text written past it,
// blanks too, where they differ from what the erase left; nothing where the erase left
// exactly what was written.
TEST(ScreenModel, TheDrawnExtentReachesTheLastCellThatDiffersFromTheErase) {
    ScreenModel screen = unknownScreen(12, 2);
    selectColors(screen, colorText);
    clearScreen(screen, false, 4, 1);
    EXPECT_EQ(drawnExtent(screen, 0), 4);
    EXPECT_EQ(drawnExtent(screen, 1), 0);
    moveCursor(screen, 2, 0);
    writeText(screen, "abc de  ");
    EXPECT_EQ(drawnExtent(screen, 0), 10);

    clearScreen(screen, true, 0, 0);
    moveCursor(screen, 0, 1);
    writeText(screen, "ab  ");
    EXPECT_EQ(drawnExtent(screen, 0), 0);
    EXPECT_EQ(drawnExtent(screen, 1), 2);
}

// However long a text, every character of it is written: a name far longer than the
// screen wraps and scrolls, its end on the line above the cursor.
TEST(ScreenModel, WritesTheWholeTextWhateverItsLength) {
    for (const std::size_t length : {0u, 1u, 5u, 6u, 7u, 255u, 4096u, 70000u}) {
        ScreenModel screen = clearedScreen(6, 3);
        moveCursor(screen, 0, 2);
        std::string name;
        for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
        writeText(screen, "Kept " + name + "\n");
        const std::string all = "Kept " + name;
        const std::size_t tail = all.size() % 6 == 0 ? 6 : all.size() % 6;
        std::string last = all.substr(all.size() - tail);
        last.erase(last.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown(screen, 1), last) << length;
        EXPECT_EQ(shown(screen, 2), "") << length;
        EXPECT_EQ(screen.line, 2) << length;
        EXPECT_EQ(screen.column, 0) << length;
    }
}

TEST(PrintHex, WritesTwoUpperCaseDigitsAndNothingElse) {
    const struct {
        std::uint8_t byte;
        const char* text;
    } cases[] = {{0, "00"}, {9, "09"}, {10, "0A"}, {16, "10"}, {171, "AB"}, {255, "FF"}};
    for (const auto& row : cases) {
        ScreenModel screen = clearedScreen(10, 1);
        gotoxy(screen, 3, 1);
        printHex(screen, row.byte);
        EXPECT_EQ(shown(screen, 0), std::string("  ") + row.text) << int(row.byte);
        EXPECT_EQ(screen.column, 4) << "the cursor two columns further right";
    }
}

TEST(PrintNumber, WritesTheNumberInDecimal) {
    const struct {
        std::int32_t number;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {10, "10"},
                 {16777216, "16777216"},
                 {-1, "-1"},
                 {2147483647, "2147483647"},
                 {-2147483647 - 1, "-2147483648"}};
    for (const auto& row : cases) {
        ScreenModel screen = clearedScreen(12, 1);
        printNumber(screen, row.number);
        EXPECT_EQ(shown(screen, 0), row.text) << row.number;
    }
}

} // namespace
