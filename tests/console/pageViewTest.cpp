#include "console/console.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFits, EveryColumnAndLineTheScreenReaches) {
    // The rows' trailing blanks end at column 68; Enter at the prompt on line 21 moves to 22.
    ASSERT_EQ(screenColumns, 68);
    ASSERT_EQ(screenLines, 22);
    const struct {
        int columns, lines;
        bool fits;
    } cases[] = {
        {80, 24, true},  {68, 22, true}, {200, 60, true}, {67, 22, false}, {68, 21, false},
        {60, 15, false}, {80, 0, false}, {0, 24, false},  {0, 0, true}, // the terminal did not say: trusted
    };
    for (const auto& row : cases)
        EXPECT_EQ(screenFits(row.columns, row.lines), row.fits) << row.columns << " by " << row.lines;
}

} // namespace
