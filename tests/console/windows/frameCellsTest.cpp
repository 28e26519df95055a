#include "console/terminal/windows/frameCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char16_t replacement = 0xfffd;

// The cell a console gives a glyph, or none where it must place the glyph itself.
TEST(FrameCells, ACellHoldsOneUnitOfACharacterTheModelGivesOneCell) {
    const struct {
        const char* name;
        std::string bytes;
        char16_t cell;
    } cases[] = {
        {"ASCII", "A", u'A'},
        {"Latin", "\xc3\xa9", u'\u00e9'},
        {"Cyrillic", "\xd1\x84", u'\u0444'},
        {"the last of the basic plane", "\xef\xbf\xbd", replacement},
        {"East Asian wide", "\xe6\x96\x87", 0},
        {"full-width", "\xef\xbc\xa1", 0},
        {"an emoji, wide and beyond the basic plane", "\xf0\x9f\x98\x80", 0},
        {"beyond the basic plane, one cell", "\xf0\x9d\x90\x80", 0},
        {"a stray continuation byte", "\x80", replacement},
        {"a lead byte alone", "\xe6", replacement},
        {"a character cut short", "\xe6\x96", replacement},
        {"an overlong form", "\xc0\xaf", replacement},
        {"a surrogate's form", "\xed\xa0\x80", replacement},
        {"past the last code point", "\xf4\x90\x80\x80", replacement},
    };
    for (const auto& row : cases) {
        ScreenModel screen = unknownScreen(4, 1);
        clearScreen(screen, true, 0, 0);
        writeText(screen, row.bytes);
        EXPECT_EQ(static_cast<int>(cellCharacter(cellAt(screen.rows[0], 0).glyph)), static_cast<int>(row.cell))
            << row.name;
    }
}

// The wide characters the tests write: East Asian, full-width, an emoji.
bool isWide(const std::u16string& character) {
    return character == u"\u6587" || character == u"\u4ef6" || character == u"\uff21" || character == u"\U0001F600";
}

// The UTF-16 of a glyph the tests write, all of them UTF-8.
std::u16string utf16Of(std::uint32_t glyph) {
    const int length = glyphLength(glyph);
    const auto lead = static_cast<std::uint8_t>(glyph & 0xff);
    std::uint32_t point = length == 1 ? lead : lead & (0xffu >> (length + 1));
    for (int i = 1; i < length; ++i) point = (point << 6) | ((glyph >> (8 * i)) & 0x3f);
    if (point < 0x10000) return std::u16string(1, static_cast<char16_t>(point));
    point -= 0x10000;
    return {static_cast<char16_t>(0xd800 + (point >> 10)), static_cast<char16_t>(0xdc00 + (point & 0x3ff))};
}

// A console's window as its cell write and its text write leave it, one string a cell (a
// character's UTF-16, or nothing in the second cell of a wide one). It gives a character
// the model gives two cells wideCells of its own: two as a Windows console does, one as
// Wine's does. Its text write, wrapping off, keeps a character that would pass the last
// column in the last column.
struct Console {
    int columns;
    int wideCells;
    std::vector<std::vector<std::u16string>> cells;

    Console(int columnCount, int lineCount, int wide)
        : columns(columnCount),
          wideCells(wide),
          cells(static_cast<std::size_t>(lineCount),
                std::vector<std::u16string>(static_cast<std::size_t>(columnCount), u"#")) {}

    std::u16string& at(int column, int line) {
        return cells[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
    }

    // The frame's cells, then its lines of text, as the Windows backend sends them.
    void draw(const ScreenModel& drawn, const ScreenModel& sent) {
        const CellBlock changed = changedCells(drawn, sent, columns, drawn.lines);
        for (int line = changed.top; line <= changed.bottom; ++line) {
            const ScreenLine& drawnLine = drawn.rows[static_cast<std::size_t>(line)];
            if (laidOutByTheConsole(drawnLine, sent.rows[static_cast<std::size_t>(line)], columns)) continue;
            for (int column = changed.left; column <= changed.right; ++column) {
                const ScreenCell cell = cellAt(drawnLine, column);
                if (!knownCell(cell)) continue;
                ASSERT_TRUE(cell.glyph == continuationGlyph || cellCharacter(cell.glyph) != 0);
                at(column, line) =
                    cell.glyph == continuationGlyph ? u" " : std::u16string(1, cellCharacter(cell.glyph));
            }
        }
        for (const TextLine& text : textLines(drawn, sent, changed, columns)) {
            for (int column = text.blankColumn; column < text.blankEnd; ++column) at(column, text.line) = u" ";
            int cursor = text.column;
            for (const TextRun& run : text.runs) {
                for (std::size_t i = 0; i < run.text.size(); ++i) {
                    const char16_t unit = run.text[i];
                    const bool pair = unit >= 0xd800 && unit <= 0xdbff && i + 1 < run.text.size();
                    const std::u16string character = run.text.substr(i, pair ? 2 : 1);
                    i += pair ? 1 : 0;
                    const int width = isWide(character) ? wideCells : 1;
                    cursor = std::min(cursor, columns - width);
                    at(cursor, text.line) = character;
                    if (width == 2) at(cursor + 1, text.line) = u"";
                    cursor += width;
                }
            }
        }
    }

    std::u16string line(int line) const {
        std::u16string text;
        for (const std::u16string& cell : cells[static_cast<std::size_t>(line)]) text += cell;
        return text;
    }
};

// What the model's line shows, each character once.
std::u16string shown(const ScreenModel& screen, int line) {
    std::u16string text;
    for (int column = 0; column < screen.columns; ++column) {
        const std::uint32_t glyph = cellAt(screen.rows[static_cast<std::size_t>(line)], column).glyph;
        if (glyph != continuationGlyph) text += utf16Of(glyph);
    }
    return text;
}

std::u16string trimmed(std::u16string text) {
    text.erase(text.find_last_not_of(u' ') + 1);
    return text;
}

// Frame after frame, whether the console gives a wide character one cell or two, each line
// reads as the model's does: its text whole and in order, and nothing after it that an
// earlier frame left, whatever the frame changed and whatever the line held before.
TEST(FrameCells, EveryLineReadsAsTheModelsWhateverWidthTheConsoleGivesAWideCharacter) {
    constexpr int columns = 16, lines = 3;
    // Each frame: text written from the start of the line given, over what the last frame left.
    const struct {
        const char* name;
        int line;
        std::string text;
    } frames[] = {
        {"a name with wide characters on a new line", 0, "kept \xe6\x96\x87\xe4\xbb\xb6.bin"},
        {"a change after them", 0, "kept \xe6\x96\x87\xe4\xbb\xb6.BIN"},
        {"a change before them", 0, "KEPT \xe6\x96\x87\xe4\xbb\xb6.BIN"},
        {"a shorter text, with more of them", 0, "\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87 end"},
        {"plain text over them, the end as it was", 0, "plain  end"},
        {"one that fills the line and runs onto the next", 1, "abcdefgh\xe6\x96\x87\xe4\xbb\xb6xyzw12"},
        {"an emoji and a full-width letter", 2, "\xf0\x9f\x98\x80 \xef\xbc\xa1!"},
        {"a wide character in the last column but one", 2, "0123456789abcd\xe6\x96\x87"},
    };
    for (const int wideCells : {2, 1}) {
        SCOPED_TRACE(wideCells == 2 ? "a wide character in two cells" : "a wide character in one cell");
        Console console(columns, lines, wideCells);
        ScreenModel sent = unknownScreen(columns, lines);
        ScreenModel drawn = unknownScreen(columns, lines);
        clearScreen(drawn, true, 0, 0);
        for (const auto& frame : frames) {
            SCOPED_TRACE(frame.name);
            moveCursor(drawn, 0, frame.line);
            writeText(drawn, std::string(columns, ' '));
            moveCursor(drawn, 0, frame.line);
            writeText(drawn, frame.text);
            console.draw(drawn, sent);
            sent = drawn;
            for (int line = 0; line < lines; ++line) {
                EXPECT_EQ(trimmed(console.line(line)), trimmed(shown(drawn, line))) << "line " << line;
                if (wideCells == 2) {
                    EXPECT_EQ(console.line(line), shown(drawn, line)) << "cell for cell, line " << line;
                }
            }
        }
    }
}

// Lines without such characters go in the cell write alone, and so does a line that holds
// one but did not change; a line goes as text from its first change, or from its first
// character the console places where that comes earlier, in runs of one colour, with as
// many cells blanked first at its end as the console can fall short by.
TEST(FrameCells, TextGoesFromTheFirstChangeOrPlacedCharacterInRunsOfOneColour) {
    constexpr int columns = 12;
    ScreenModel sent = unknownScreen(columns, 4);
    clearScreen(sent, true, 0, 0);
    moveCursor(sent, 0, 1);
    writeText(sent, "ab\xe6\x96\x87xy");
    moveCursor(sent, 0, 2);
    writeText(sent, "same \xe6\x96\x87");
    ScreenModel drawn = sent;
    moveCursor(drawn, 0, 0);
    writeText(drawn, "plain");
    moveCursor(drawn, 5, 1);
    selectColors(drawn, 0x02);
    writeText(drawn, "Z");
    selectColors(drawn, 0x04);
    writeText(drawn, "\xe4\xbb\xb6");
    moveCursor(drawn, 1, 3);
    selectColors(drawn, 0x07);
    writeText(drawn, "\xf0\x9d\x90\x80");

    const CellBlock changed = changedCells(drawn, sent, columns, 4);
    EXPECT_EQ((std::vector<int>{changed.top, changed.left, changed.bottom, changed.right}),
              (std::vector<int>{0, 0, 3, 7}));
    const std::vector<TextLine> text = textLines(drawn, sent, changed, columns);
    ASSERT_EQ(text.size(), 2u) << "the plain line, and the unchanged one, go in the cell write";

    EXPECT_EQ(text[0].line, 1);
    EXPECT_EQ(text[0].column, 2) << "from the wide character, which comes before the change";
    ASSERT_EQ(text[0].runs.size(), 4u);
    EXPECT_EQ(text[0].runs[0].text, u"\u6587x");
    EXPECT_EQ(text[0].runs[1].colors, 0x02);
    EXPECT_EQ(text[0].runs[1].text, u"Z");
    EXPECT_EQ(text[0].runs[2].colors, 0x04);
    EXPECT_EQ(text[0].runs[2].text, u"\u4ef6");
    EXPECT_EQ(text[0].runs[3].text, u"    ") << "to the line's end";
    EXPECT_EQ(text[0].blankColumn, 10) << "two wide characters: two cells short at most";
    EXPECT_EQ(text[0].blankEnd, 12);
    EXPECT_EQ(text[0].blankColors, sent.rows[1].fill.colors);

    EXPECT_EQ(text[1].line, 3);
    EXPECT_EQ(text[1].column, 1);
    ASSERT_EQ(text[1].runs.size(), 2u);
    EXPECT_EQ(text[1].runs[0].text, u"\U0001D400") << "one cell in the model, two units for the console";
    EXPECT_EQ(text[1].blankColumn, text[1].blankEnd) << "no second cell, nothing to fall short by";
}

// Where the model does not know what the console shows past the text (nothing drawn there
// yet), the text stops at the last cell it knows.
TEST(FrameCells, TextStopsWhereTheModelStopsKnowing) {
    ScreenModel sent = unknownScreen(10, 1);
    ScreenModel drawn = sent;
    writeText(drawn, "\xe6\x96\x87x");
    const std::vector<TextLine> text = textLines(drawn, sent, changedCells(drawn, sent, 10, 1), 10);
    ASSERT_EQ(text.size(), 1u);
    ASSERT_EQ(text[0].runs.size(), 1u);
    EXPECT_EQ(text[0].runs[0].text, u"\u6587x");
    EXPECT_EQ(text[0].blankColumn, 2);
    EXPECT_EQ(text[0].blankEnd, 3);
}

} // namespace
