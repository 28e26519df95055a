// The screen as a person sees it: the frame, the three forms of cell, the cursor
// highlight as it moves, and page turns.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

using namespace hexpageScreen;

TEST(Screen, FirstScreenOfAShortFile) {
    Hexpage run(fileOf(20));
    TerminalSession& screen = run.session;

    EXPECT_EQ(screen.line(1), "    00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F");
    EXPECT_EQ(formOf(screen.cell(1, 53)), "text");
    EXPECT_EQ(screen.text(1, 53, 2), "0C") << "the label stands over the cells of its column";
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(screen.text(cellLine(row), 1, 2), "0" + std::to_string(row));
        EXPECT_EQ(formOf(screen.cell(cellLine(row), 1)), "text");
        EXPECT_EQ(screen.line(cellLine(row) + 1), "") << "line " << cellLine(row) + 1 << " stays empty";
    }
    EXPECT_EQ(screen.line(2), "");

    // Twenty bytes: row 0 and four cells of row 1 hold data, the rest is filler; (0, 0)
    // is the cursor; the page count stands behind it over the separator and cell (0, 1).
    EXPECT_EQ(screen.text(3, 5, 16), "03pt: 1 0D  12  ");
    EXPECT_EQ(cellForm(screen, 0, 0), "cursor");
    EXPECT_EQ(cellForm(screen, 0, 1), "text");
    const std::string bytes = fileOf(20);
    for (int offset = 2; offset < 128; ++offset) {
        const int row = offset / 16, column = offset % 16;
        SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
        if (offset < 20) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset)]));
            EXPECT_EQ(cellText(screen, row, column), hex);
            EXPECT_EQ(cellForm(screen, row, column), "data");
        } else {
            EXPECT_EQ(cellText(screen, row, column), "00");
            EXPECT_EQ(cellForm(screen, row, column), "filler");
        }
        if (offset >= 8) {
            EXPECT_EQ(screen.text(cellLine(row), cellColumn(column) + 2, 2), "  ");
            EXPECT_EQ(formOf(screen.cell(cellLine(row), cellColumn(column) + 2)), "text") << "separator";
        }
    }
    EXPECT_EQ(screen.text(19, 1, 10), "  Page: 1 ");
    EXPECT_EQ(formOf(screen.cell(19, 3)), "text");
    EXPECT_EQ(screen.line(21), "");
    EXPECT_EQ(formOf(screen.cell(21, 3)), "text") << "the cleared input line takes the text colours";
    EXPECT_EQ(screen.cursor(), (CursorPosition{21, 3}));

    // Every cell of the terminal but the highlight, past the frame too, on the text
    // colours' background, whether or not the terminal's erase paints it.
    for (int line = 1; line <= 24; ++line) {
        for (int column = 1; column <= 80; ++column) {
            if (formOf(screen.cell(line, column)) == "cursor") continue;
            ASSERT_EQ(screen.cell(line, column).background, black) << "line " << line << ", column " << column;
        }
    }
}

TEST(Screen, EmptyFileShowsOnlyFillerAndACursorThatCannotMove) {
    Hexpage run("");
    TerminalSession& screen = run.session;
    EXPECT_EQ(screen.text(3, 7, 5), "pt: 0");
    EXPECT_EQ(cellText(screen, 0, 0), "00");
    EXPECT_EQ(cellForm(screen, 0, 0), "cursor");
    EXPECT_EQ(cellForm(screen, 7, 15), "filler");

    // Every step right or down is refused, which draws the page again (wiping the count).
    screen.send(right);
    ASSERT_SCREEN(screen, textAt(screen, 3, 7, "  00 "));
    screen.send(down + pageUp + left + up);
    screen.send("e");
    ASSERT_SCREEN(screen, textAt(screen, 21, 3, "Value: "));
    screen.send("41\r");
    screen.send("s");
    screen.send(esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_TRUE(highlightAt(screen, 0, 0));
    EXPECT_EQ(cellText(screen, 0, 0), "00") << "an empty file has no byte to replace";
    EXPECT_EQ(statusLine(screen), "Page: 1   ");
    EXPECT_EQ(run.file.bytes(), "");
}

TEST(Screen, StepsMoveTheHighlightWithinThePageAndNeverWrap) {
    Hexpage run(fileOf(300));
    TerminalSession& screen = run.session;

    struct Step {
        std::string keys;
        int row, column;
    } steps[] = {
        {left, 0, 0},
        {up, 0, 0}, // nothing to the left of column 0 or above row 0
        {right, 0, 1},
        {down, 1, 1},
        {left, 1, 0},
        {up, 0, 0},
        {std::string(20, 'M'), 0, 15}, // M is Right's code: stops at column 15
        {std::string(20, 'P'), 7, 15}, // P is Down's: stops at row 7, no next page
        {"K", 7, 14},
        {"H", 6, 14},
    };
    for (const Step& step : steps) {
        screen.send(step.keys);
        ASSERT_SCREEN(screen, allOf(highlightAt(screen, step.row, step.column), turnDone(screen)))
            << "after " << quoted(step.keys);
    }
    // The cell left behind is drawn as data again.
    EXPECT_EQ(cellForm(screen, 7, 14), "data");
    EXPECT_EQ(cellForm(screen, 0, 0), "data");
    EXPECT_EQ(statusLine(screen), "Page: 1   ");
    EXPECT_EQ(screen.cursor(), (CursorPosition{21, 3}));
}

TEST(Screen, RefusedStepDrawsThePageAgainAndKeepsTheCursor) {
    Hexpage run(fileOf(2));
    TerminalSession& screen = run.session;

    screen.send(right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 1));
    EXPECT_EQ(screen.text(3, 7, 2), "pt") << "a step repaints two cells and nothing else";

    screen.send(right); // offset 2 holds no data
    ASSERT_SCREEN(screen, allOf(textAt(screen, 3, 7, "  "), turnDone(screen)));
    EXPECT_TRUE(highlightAt(screen, 0, 1));
    EXPECT_EQ(cellForm(screen, 0, 2), "filler");

    screen.send(std::string("0") + down); // a harmless key, then Down from row 0: refused too
    screen.send(left);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 0));
}

TEST(Screen, PageKeysTurnPagesAndPutTheCursorOnTheFirstCell) {
    // 130 bytes: two pages, the second holding offsets 128 and 129 only.
    Hexpage run(fileOf(130));
    TerminalSession& screen = run.session;

    screen.send(down + down + right);
    ASSERT_SCREEN(screen, highlightAt(screen, 2, 1));
    screen.send(pageUp); // Page Up goes towards the end of the file
    ASSERT_SCREEN(screen, allOf(statusIs(screen, "Page: 2   "), highlightAt(screen, 0, 0)));
    EXPECT_EQ(cellText(screen, 0, 0), "83"); // byte 128
    EXPECT_EQ(cellForm(screen, 0, 1), "data");
    EXPECT_EQ(cellForm(screen, 0, 2), "filler");
    EXPECT_EQ(cellForm(screen, 2, 1), "filler") << "the cell highlighted before is repainted as filler";

    // The last page: Page Up changes nothing; steps past the data are refused.
    screen.send(pageUp + right + right + down);
    screen.send("I"); // Page Up's code
    // The prompt e opens changes nothing on the page: once it shows, the keys before it
    // have all been read. Ctrl-D on its empty line goes back to the keys.
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    EXPECT_EQ(statusLine(screen), "Page: 2   ");
    EXPECT_TRUE(highlightAt(screen, 0, 1));
    screen.send("\x04");
    ASSERT_SCREEN(screen, turnDone(screen));

    screen.send(pageDown);
    ASSERT_SCREEN(screen, allOf(statusIs(screen, "Page: 1   "), highlightAt(screen, 0, 0)));
    EXPECT_EQ(cellText(screen, 0, 1), "08");

    // Page Down on the first page draws nothing again but still homes the cursor.
    screen.send(right + right + right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 3));
    screen.send("\x1b[1;2H"); // Shift-Home: nothing at all
    screen.send("Q");         // Page Down's code
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 0));
}

TEST(Screen, StatusLineKeepsTheDigitsOfALongerPageNumber) {
    Hexpage run(fileOf(11 * 128));
    TerminalSession& screen = run.session;
    for (int page = 2; page <= 10; ++page) screen.send(pageUp);
    ASSERT_SCREEN(screen, statusIs(screen, "Page: 10  "));
    screen.send(pageDown);
    ASSERT_SCREEN(screen, statusIs(screen, "Page: 90  "));
    EXPECT_EQ(cellText(screen, 0, 0), "03"); // byte 1024 = 8 * 128 on page 9
}

TEST(Screen, ATerminalTooSmallGetsTheSizeNeededAndIsLeftAsItWas) {
    const struct { int columns, lines; } cases[] = {{60, 15}, {67, 24}, {80, 21}};
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.columns) + " by " + std::to_string(row.lines));
        const std::string original = fileOf(300);
        TempFile file(original);
        SessionOptions options;
        options.args = {file.path().string()};
        options.columns = row.columns;
        options.rows = row.lines;
        TerminalSession screen(options);
        ASSERT_SCREEN(screen, exitStatusIs(screen, 1));
        const std::string message = "hexpage needs a terminal of at least 68 columns and 22 lines";
        EXPECT_EQ(screen.line(1), message.substr(0, static_cast<std::size_t>(row.columns)));
        // Nothing cleared or coloured: the rest of the screen stands in the terminal's own colours.
        EXPECT_EQ(screen.cell(row.lines, row.columns).background, defaultColour);
        EXPECT_EQ(screen.cell(1, 1).foreground, defaultColour);
        EXPECT_TRUE(lineModes(screen)) << "the terminal's modes are back";
        EXPECT_EQ(file.bytes(), original);
    }

    // Just big enough is enough.
    SessionOptions options;
    options.columns = 68;
    options.rows = 22;
    Hexpage run(fileOf(300), options);
    EXPECT_TRUE(allOf(textAt(run.session, 1, 65, "0F"), textAt(run.session, 17, 1, "07"),
                      cellShows(run.session, 7, 15, "7E"), highlightAt(run.session, 0, 0)));
    enterValue(run.session, "5");
    EXPECT_TRUE(allOf(cellShows(run.session, 0, 0, "05"), textAt(run.session, 1, 1, "    00")));
}

// However hexpage ends, its last screen stays, and what is written after it (the shell's
// prompt, say) comes in the terminal's own colours.
TEST(Screen, WhatFollowsTheLastScreenComesInTheTerminalsOwnColours) {
    const struct {
        const char* name;
        bool fileReplaced; // by a directory, so that the save fails
        std::string keys;  // empty: ended by SIGTERM
        int status;
    } cases[] = {
        {"Esc", false, esc, 0},
        {"a failed save", true, "s", 1},
        {"SIGTERM", false, "", 128 + SIGTERM},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Hexpage run(fileOf(300));
        TerminalSession& screen = run.session;
        enterValue(screen, "41");
        if (row.fileReplaced) {
            std::filesystem::remove(run.file.path());
            std::filesystem::create_directory(run.file.path());
        }
        if (row.keys.empty()) {
            kill(screen.pid(), SIGTERM);
        } else {
            screen.send(row.keys);
        }
        ASSERT_SCREEN(screen, exitStatusIs(screen, row.status));
        EXPECT_TRUE(allOf(cellShows(screen, 0, 0, "41"), highlightAt(screen, 0, 0), statusIs(screen, "Page: 1   ")));

        const auto [line, column] = screen.cursor();
        screen.injectIntoScreen("$ ");
        const ScreenCell after = screen.cell(line, column);
        EXPECT_EQ(after.text, "$");
        EXPECT_EQ(after.foreground, defaultColour);
        EXPECT_EQ(after.background, defaultColour);
    }
}

// A terminal may report any size; the clear paints no more than the screen uses.
TEST(Screen, AnAbsurdReportedSizeCostsNoMoreThanOneThatFits) {
    SessionOptions options;
    options.reportedRows = 65535;
    options.reportedColumns = 65535;
    Hexpage run(fileOf(300), options);
    EXPECT_TRUE(allOf(textAt(run.session, 1, 65, "0F"), highlightAt(run.session, 0, 0)));
    EXPECT_LT(run.session.output().size(), 16u * 1024) << "the first screen";
    run.session.send(esc);
    EXPECT_SCREEN(run.session, exitStatusIs(run.session, 0));
}

} // namespace
