#include "editor/keyLoop.h"

#include <gtest/gtest.h>

namespace {

TEST(PageCount, CountsAPartialPageAsOne) {
    const struct {
        std::int32_t size, pages;
    } cases[] = {{0, 0}, {1, 1}, {128, 1}, {129, 2}, {130, 2}, {256, 2}, {257, 3}, {0x7fffffff, 0x1000000}};
    for (const auto& row : cases) EXPECT_EQ(pageCount(row.size), row.pages) << row.size;
}

TEST(CheckMove, RefusesOffsetsAtOrBeyondTheEnd) {
    EXPECT_EQ(checkMove(0, 1), 0);
    EXPECT_EQ(checkMove(129, 130), 0);
    EXPECT_EQ(checkMove(130, 130), 1);
    EXPECT_EQ(checkMove(146, 130), 1);
    EXPECT_EQ(checkMove(1, 0), 1) << "an empty file has no byte to step onto";
}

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
        EXPECT_EQ(cursor.cursorOffset, row.offset);
    }
}

} // namespace
