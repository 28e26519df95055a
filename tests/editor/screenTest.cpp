#include "editor/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The size message at the widths a narrow window has: every word whole, as many on a
// line as fit; only a word no line can hold is broken.
TEST(WrapWords, BreaksBetweenWordsAndOnlyWithinAWordThatNoLineHolds) {
    const std::string message = sizeNeededMessage();
    const struct {
        int width;
        Lines lines;
    } cases[] = {
        {80, {message}},
        {60, {message}},
        {59, {"hexpage needs a terminal of at least 68 columns and 22", "lines"}},
        {50, {"hexpage needs a terminal of at least 68 columns", "and 22 lines"}},
        {40, {"hexpage needs a terminal of at least 68", "columns and 22 lines"}},
        {39, {"hexpage needs a terminal of at least 68", "columns and 22 lines"}},
        {38, {"hexpage needs a terminal of at least", "68 columns and 22 lines"}},
        {8, {"hexpage", "needs a", "terminal", "of at", "least 68", "columns", "and 22", "lines"}},
        {3, {"hex", "pag", "e",  "nee", "ds",  "a", "ter", "min", "al",  "of", "at",
             "lea", "st",  "68", "col", "umn", "s", "and", "22",  "lin", "es"}},
        {0, {message}},
    };
    for (const auto& row : cases) EXPECT_EQ(wrapWords(message, row.width), row.lines) << row.width << " columns";
}

TEST(WrapWords, TakesAnyRunOfBlanksAsOneBreak) {
    EXPECT_EQ(wrapWords("  ab   cd ", 5), (Lines{"ab cd"}));
    EXPECT_EQ(wrapWords("abcdef", 3), (Lines{"abc", "def"}));
    EXPECT_EQ(wrapWords("", 3), (Lines{""}));
}

} // namespace
