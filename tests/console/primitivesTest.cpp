/*
 * Checks that printHex writes each byte as exactly two upper-case hex digits into the pending
 * output, such as 171 as "AB".
 */
#include "console/console.h"
#include "console/terminal/outputTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintHex, WritesTwoUpperCaseDigitsAndNothingElse) {
    const struct {
        std::uint8_t byte;
        const char* text;
    } cases[] = {{0, "00"}, {9, "09"}, {10, "0A"}, {16, "10"}, {171, "AB"}, {255, "FF"}};
    for (const auto& row : cases) {
        // Discarded before each print, so the comparison sees only this byte's digits.
        discardOutput();
        printHex(row.byte);
        EXPECT_EQ(std::string(pendingOutput()), row.text) << int(row.byte);
    }
    // Nothing printed here is left pending after the test.
    discardOutput();
}

} // namespace
