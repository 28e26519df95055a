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

} // namespace
