#include "console/terminal/posix/frameSequences.h"

#include "console/console.h"
#include "tests/console/posix/emulatedTerminal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The emulated terminal shows exactly what the model holds: every cell's character and
// colours (a cell an erase left only as a blank, its colours being the terminal's to
// choose), and the cursor where the model has it.
testing::AssertionResult showsModel(const EmulatedTerminal& terminal, const ScreenModel& screen) {
    for (int line = 0; line < screen.lines; ++line) {
        for (int column = 0; column < screen.columns; ++column) {
            const ScreenCell expected = cellAt(screen.rows[static_cast<std::size_t>(line)], column);
            const ScreenCell actual = terminal.cell(column, line);
            const bool same = expected.colors == erasedColors ? actual.glyph == blankGlyph : actual == expected;
            if (!same) {
                return testing::AssertionFailure() << "cell " << column << "," << line << ": expected glyph "
                                                   << std::hex << expected.glyph << " colours " << expected.colors
                                                   << ", actual glyph " << actual.glyph << " colours " << actual.colors;
            }
        }
    }
    if (screen.line >= 0 && (terminal.cursorColumn() != screen.column || terminal.cursorLine() != screen.line)) {
        return testing::AssertionFailure() << "cursor: expected " << screen.column << "," << screen.line << ", actual "
                                           << terminal.cursorColumn() << "," << terminal.cursorLine();
    }
    return testing::AssertionSuccess();
}

std::string frame(ScreenModel& drawn, ScreenModel& sent, ColorsAfter colorsAfter = ColorsAfter::asLeft) {
    std::string bytes;
    appendFrame(drawn, sent, colorsAfter, bytes);
    return bytes;
}

// Any drawing, sent frame by frame to a terminal that has seen every frame before, leaves
// it showing what was drawn: the frames send every change, and what they leave out the
// terminal already shows. The drawing is random: moves, the four colours and the
// terminal's own, text with line ends that scroll, backspaces, characters beyond ASCII
// and wide ones, clears of either kind, and a resize with the clear that follows it.
TEST(FrameSequences, EveryFrameBringsTheTerminalToWhatWasDrawn) {
    const std::vector<std::string> texts = {
        "00",       "  ",           "4F",
        "Page: 12", "\n",           "\b \b",
        "\xc3\xa9", "\xe4\xb8\xad", "abcdefghijklmnop",
        "\r\nxy",   "\b",           "    00  01  02  03",
        "z",        "pt: 1\n",
    };
    const CellColors colors[] = {colorText, colorData, colorPadding, colorCursor, ownColors};
    std::mt19937 random(23);
    for (int run = 0; run < 200; ++run) {
        int columns = 20 + static_cast<int>(random() % 60);
        int lines = 3 + static_cast<int>(random() % 20);
        EmulatedTerminal terminal(columns, lines);
        ScreenModel drawn = unknownScreen(columns, lines);
        ScreenModel sent = unknownScreen(columns, lines);
        selectColors(drawn, colorText);
        clearScreen(drawn, false, 10, 2);
        for (int step = 0; step < 40; ++step) {
            for (int operations = 1 + static_cast<int>(random() % 8); operations > 0; --operations) {
                switch (random() % 10) {
                case 0:
                case 1:
                    moveCursor(drawn, static_cast<int>(random() % static_cast<unsigned>(columns + 2)),
                               static_cast<int>(random() % static_cast<unsigned>(lines + 2)));
                    break;
                case 2:
                case 3: selectColors(drawn, colors[random() % 5]); break;
                case 9:
                    if (random() % 4 == 0) {
                        if (random() % 3 == 0) {
                            columns = 20 + static_cast<int>(random() % 60);
                            lines = 3 + static_cast<int>(random() % 20);
                            terminal.resize(columns, lines);
                            resizeScreen(drawn, columns, lines);
                        }
                        clearScreen(drawn, drawn.colors == ownColors, static_cast<int>(random() % 30),
                                    static_cast<int>(random() % 10));
                        break;
                    }
                    [[fallthrough]];
                default: writeText(drawn, texts[random() % texts.size()]); break;
                }
            }
            terminal.feed(frame(drawn, sent));
            ASSERT_TRUE(showsModel(terminal, drawn)) << "run " << run << ", step " << step;
            ASSERT_EQ(frame(drawn, sent), "") << "nothing is sent twice";
        }
    }
}

// What the terminal is sent for the changes a key makes on the page, each on top of the
// one before: only the cells that changed, a move only where the next cell is not where
// the cursor stands, a colour only where it changes and only the part of it that does, and
// the cursor left where the drawing left it.
TEST(FrameSequences, SendsOnlyWhatChanged) {
    ScreenModel drawn = unknownScreen(80, 24);
    ScreenModel sent = unknownScreen(80, 24);
    selectColors(drawn, colorText);
    clearScreen(drawn, false, 68, 22);
    gotoxy(drawn, 5, 3);
    setColor(drawn, colorCursor);
    printHex(drawn, 0x03);
    setColor(drawn, colorText);
    writeText(drawn, "  ");
    setColor(drawn, colorData);
    printHex(drawn, 0x08);
    setColor(drawn, colorText);
    gotoxy(drawn, 3, 19);
    writeText(drawn, "Page: 1");
    gotoxy(drawn, 3, 21);
    frame(drawn, sent);

    const struct {
        const char* name;
        void (*draw)(ScreenModel&);
        std::string bytes;
    } cases[] = {
        {"nothing", [](ScreenModel&) {}, ""},
        {"the same cells drawn again",
         [](ScreenModel& screen) {
             gotoxy(screen, 9, 3);
             setColor(screen, colorData);
             printHex(screen, 0x08);
             setColor(screen, colorText);
             gotoxy(screen, 3, 21);
         },
         ""},
        {"the highlight one cell on: two cells, past the blanks between them",
         [](ScreenModel& screen) {
             gotoxy(screen, 5, 3);
             setColor(screen, colorData);
             printHex(screen, 0x03);
             gotoxy(screen, 9, 3);
             setColor(screen, colorCursor);
             printHex(screen, 0x08);
             setColor(screen, colorText);
             gotoxy(screen, 3, 21);
         },
         "\x1b[3;5H\x1b[32m03\x1b[2C\x1b[44m08\x1b[21;3H"},
        {"a digit of the status line",
         [](ScreenModel& screen) {
             gotoxy(screen, 3, 19);
             writeText(screen, "Page: 2");
             gotoxy(screen, 3, 21);
         },
         "\x1b[19;9H\x1b[97;40m2\x1b[21;3H"},
        {"an echo", [](ScreenModel& screen) { writeText(screen, "41"); }, "41"},
        {"its rub-out, by backspaces", [](ScreenModel& screen) { writeText(screen, "\b \b"); }, "\b \b"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.draw(drawn);
        EXPECT_EQ(frame(drawn, sent), row.bytes);
    }

    // The terminal's own colours in force after the last frame, for what comes after it.
    selectColors(drawn, ownColors);
    EXPECT_EQ(frame(drawn, sent), "") << "left as they are until a cell needs them";
    EXPECT_EQ(frame(drawn, sent, ColorsAfter::inForce), "\x1b[0m");
}

// A terminal whose screen is not known (after a resize, or a resume) gets every cell
// drawn, in one frame after the clear.
TEST(FrameSequences, ATerminalThatShowsSomethingElseGetsTheWholeScreen) {
    ScreenModel drawn = unknownScreen(30, 6);
    ScreenModel sent = unknownScreen(30, 6);
    selectColors(drawn, colorText);
    clearScreen(drawn, false, 25, 5);
    writeText(drawn, "    00  01\n\n00  ");
    setColor(drawn, colorCursor);
    writeText(drawn, "41");
    EmulatedTerminal stale(30, 6);
    stale.feed("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n\x1b[1;31m~~~~~~~~~~~~~~~~");
    ScreenModel copy = drawn;
    stale.feed(frame(copy, sent));
    EXPECT_TRUE(showsModel(stale, copy));

    // The same drawing once more on the same terminal, as though nothing was known of it:
    // nothing of the colours it had carries over.
    ScreenModel again = drawn;
    ScreenModel unknown = unknownScreen(30, 6);
    stale.feed("\x1b[1;4m");
    stale.feed(frame(again, unknown));
    EXPECT_TRUE(showsModel(stale, again));
}

} // namespace
