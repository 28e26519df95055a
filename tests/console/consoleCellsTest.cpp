#include "console/terminal/consoleCells.h"

#include "console/console.h"
#include "console/terminal/outputTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t ownColours = 0x07;

// A window of marks ('.' where nothing was painted) and, below it, the cursor and the
// attributes, so that a table can hold what a flush leaves.
std::string picture(const ConsoleWindow& window) {
    std::string out;
    for (int line = 0; line < window.lines; ++line) {
        if (line > 0) out += '|';
        for (int column = 0; column < window.columns; ++column) {
            const ConsoleCell& cell = window.cells[static_cast<std::size_t>(line * window.columns + column)];
            out += cell.painted ? static_cast<char>(cell.character) : '.';
        }
    }
    return out + " at " + std::to_string(window.cursorLine) + "," + std::to_string(window.cursorColumn);
}

struct Result {
    std::size_t done;
    std::size_t total;
    std::string picture;
    CellRectangle changed;
};

Result paint(const std::string& text, int columns = 6, int lines = 3, int line = 0, int column = 0) {
    ConsoleWindow window = windowOf(columns, lines, line, column, ownColours);
    const std::vector<ConsoleOperation> operations = consoleOperations(text, ownColours, ownColours);
    const Painted painted = paintOperations(window, operations);
    return {painted.done, operations.size(), picture(window), painted.changed};
}

// The copy acts as the console does with processed output and wrapping at the edge, and
// stops where it could not: what it stopped at is the caller's, call by call.
TEST(ConsoleCells, PaintAsTheConsoleWouldOrStop) {
    const struct {
        const char* name;
        std::string text;
        int line, column; // the cursor before
        std::size_t done; // operations carried out; the rest the caller's
        std::string picture;
    } cases[] = {
        {"text at the cursor", "ab", 1, 2, 1, "......|..ab..|...... at 1,4"},
        {"a move, then text", "\x1b[3;4Hxy", 0, 0, 2, "......|......|...xy. at 2,5"},
        {"text to the edge goes on on the next line", "\x1b[1;5Habc", 0, 0, 2, "....ab|c.....|...... at 1,1"},
        {"a line end goes to the next line's start", "ab\ncd", 0, 3, 1, "...ab.|cd....|...... at 1,2"},
        {"a return to the line's start", "abc\rd", 0, 0, 1, "dbc...|......|...... at 0,1"},
        {"a backspace one back, and not past the first column", "ab\b\b\bc", 0, 0, 1, "cb....|......|...... at 0,1"},
        {"the echo's rub-out", "41\b \b", 0, 0, 1, "4 ....|......|...... at 0,1"},
        {"a clear paints every cell", "\x1b[H\x1b[2J", 1, 1, 2, "      |      |       at 0,0"},
        {"a line end on the last line would scroll: stopped before it", "ab\x1b[3;1Hc\nd", 0, 0, 2,
         "ab....|......|...... at 2,0"},
        {"as would the last cell of the last line", "\x1b[3;6Hz", 0, 0, 1, "......|......|...... at 2,5"},
        {"a move outside the window is the console's to refuse", "a\x1b[4;1Hb", 0, 0, 1, "a.....|......|...... at 0,1"},
        {"a byte beyond ASCII is the console's code page's", "a\x1b[2;1H\xc3\xa9", 0, 0, 2,
         "a.....|......|...... at 1,0"},
        {"a tab is the console's", "a\tb", 0, 0, 0, "......|......|...... at 0,0"},
        {"a cursor the console put outside the window: nothing here", "ab", 3, 0, 0, "......|......|...... at 3,0"},
    };
    for (const auto& row : cases) {
        const Result result = paint(row.text, 6, 3, row.line, row.column);
        EXPECT_EQ(result.done, row.done) << row.name;
        EXPECT_EQ(result.picture, row.picture) << row.name;
    }
}

// The changed rectangle holds every painted cell and nothing beyond them; the colours in
// force are each cell's.
TEST(ConsoleCells, TheChangedRectangleAndTheColours) {
    const Result result = paint("\x1b[2;3Hab\x1b[3;2Hc", 6, 3);
    EXPECT_EQ(result.done, result.total);
    EXPECT_EQ(result.changed.top, 1);
    EXPECT_EQ(result.changed.bottom, 2);
    EXPECT_EQ(result.changed.left, 1);
    EXPECT_EQ(result.changed.right, 3);
    EXPECT_TRUE(isEmpty(paint("\x1b[2;3H").changed)) << "a move alone paints nothing";

    ConsoleWindow window = windowOf(4, 2, 0, 0, ownColours);
    paintOperations(window, consoleOperations("\x1b[0;92;44ma\x1b[0;97;40mb", ownColours, ownColours));
    EXPECT_EQ(window.cells[0].attributes, 0x1a);
    EXPECT_EQ(window.cells[1].attributes, 0x0f);
    EXPECT_EQ(window.attributes, 0x0f) << "the attributes in force at the end, for the console";
}

// A whole page turn, as the display sends it, is painted whole on a window the screen
// fits, so it reaches the console in one write.
TEST(ConsoleCells, APageTurnIsPaintedWhole) {
    std::vector<std::uint8_t> bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    discardOutput();
    printPage(1, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    setCursor(1, 0, 0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ConsoleWindow window = windowOf(80, 24, 0, 0, ownColours);
    const std::vector<ConsoleOperation> operations = consoleOperations(pendingOutput(), ownColours, ownColours);
    discardOutput();
    EXPECT_EQ(paintOperations(window, operations).done, operations.size());
    EXPECT_EQ(window.cells[static_cast<std::size_t>(2 * 80 + 4)].character, u'8');
    EXPECT_EQ(window.cells[static_cast<std::size_t>(2 * 80 + 5)].character, u'0');
}

} // namespace
