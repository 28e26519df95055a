/*
 * Tests the key loop's helpers: how many 128-byte pages a size fills, when a move is refused,
 * which action each key gives, and where the cursor lands for an offset. The page and cursor cases
 * share one layout of 8 rows of 16 bytes per page, so changing the page size means changing both
 * tables.
 */
#include "editor/keyLoop.h"

#include <gtest/gtest.h>

namespace {

// A partial page counts as a whole one: 129 is one full page plus one byte, so 2, and an empty
// file has none. The last row is the largest int32 size, 0x7fffffff, which is 0xffffff full pages
// plus 127 bytes, so 0x1000000.
TEST(PageCount, CountsAPartialPageAsOne) {
    const struct {
        std::int32_t size, pages;
    } cases[] = {{0, 0}, {1, 1}, {128, 1}, {129, 2}, {130, 2}, {256, 2}, {257, 3}, {0x7fffffff, 0x1000000}};
    for (const auto& row : cases) EXPECT_EQ(pageCount(row.size), row.pages) << row.size;
}

// checkMove takes the target offset and the file size, giving 0 when the offset lies inside the
// file and 1 when it is at or past the end, as at 130 in a 130-byte file.
TEST(CheckMove, RefusesOffsetsAtOrBeyondTheEnd) {
    EXPECT_EQ(checkMove(0, 1), 0);
    EXPECT_EQ(checkMove(129, 130), 0);
    EXPECT_EQ(checkMove(130, 130), 1);
    EXPECT_EQ(checkMove(146, 130), 1);
    EXPECT_EQ(checkMove(1, 0), 1) << "an empty file has no byte to step onto";
}

// The arrows and page keys, and the letters whose bytes are their codes, act alike; every
// other key, named or plain, does nothing.
TEST(KeyTable, ActsOnTheKeysAndTheirLettersAndOnNothingElse) {
    const struct {
        const char* name;
        Key key;
        KeyAction action;
    } cases[] = {
        {"Esc", plainKey(escapeByte), KeyAction::quit},
        {"Up", namedKey(KeyName::up), KeyAction::stepUp},
        {"H, Up's code", plainKey('H'), KeyAction::stepUp},
        {"Left", namedKey(KeyName::left), KeyAction::stepLeft},
        {"K, Left's code", plainKey('K'), KeyAction::stepLeft},
        {"Right", namedKey(KeyName::right), KeyAction::stepRight},
        {"M, Right's code", plainKey('M'), KeyAction::stepRight},
        {"Down", namedKey(KeyName::down), KeyAction::stepDown},
        {"P, Down's code", plainKey('P'), KeyAction::stepDown},
        {"Page Up goes forward", namedKey(KeyName::pageUp), KeyAction::nextPage},
        {"I, Page Up's code", plainKey('I'), KeyAction::nextPage},
        {"Page Down goes back", namedKey(KeyName::pageDown), KeyAction::previousPage},
        {"Q, Page Down's code", plainKey('Q'), KeyAction::previousPage},
        {"e", plainKey('e'), KeyAction::enterValue},
        {"s", plainKey('s'), KeyAction::save},
        {"E", plainKey('E'), KeyAction::none},
        {"S, also Delete's code", plainKey('S'), KeyAction::none},
        {"h", plainKey('h'), KeyAction::none},
        {"Home", namedKey(KeyName::home), KeyAction::none},
        {"End", namedKey(KeyName::end), KeyAction::none},
        {"Insert", namedKey(KeyName::insert), KeyAction::none},
        {"Delete", namedKey(KeyName::deleteKey), KeyAction::none},
        {"F1", functionKey(1), KeyAction::none},
        {"F12", functionKey(12), KeyAction::none},
        {"the prefix byte 224 typed as a byte", plainKey(224), KeyAction::none},
        {"the prefix byte 0 typed as a byte", plainKey(0), KeyAction::none},
        {"a byte above 127", plainKey(0xc3), KeyAction::none},
        {"Enter", plainKey('\r'), KeyAction::none},
    };
    // Only lowercase e and s enter a value and save; their capitals do nothing, and the prefix
    // bytes 0 and 224 arriving as plain keys give no action either.
    for (const auto& row : cases) EXPECT_EQ(keyAction(row.key), row.action) << row.name;
}

// The cases follow page = offset / 128, row = offset % 128 / 16 and column = offset % 16: 418 is
// page 3 with 34 left over, which is row 2, column 2.
TEST(CursorAt, PutsTheCursorOnTheCellThatShowsTheByte) {
    const struct {
        std::int32_t offset, page, row, column;
    } cases[] = {{0, 0, 0, 0},
                 {15, 0, 0, 15},
                 {16, 0, 1, 0},
                 {127, 0, 7, 15},
                 {128, 1, 0, 0},
                 {418, 3, 2, 2},
                 {0x1a2b3c, 0x3456, 3, 12},
                 {0x7ffffffe, 0xffffff, 7, 14}};
    for (const auto& row : cases) {
        const CursorModel cursor = cursorAt(row.offset);
        EXPECT_EQ(cursor.page, row.page) << row.offset;
        EXPECT_EQ(cursor.row, row.row) << row.offset;
        EXPECT_EQ(cursor.column, row.column) << row.offset;
        // The cursor also keeps the offset it was built from, unchanged.
        EXPECT_EQ(cursor.cursorOffset, row.offset);
    }
}

} // namespace
