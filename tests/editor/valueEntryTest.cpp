#include "editor/valueEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();

// The token's value in signed 32-bit arithmetic, and the low byte of it that is stored.
TEST(SetValue, StoresTheLowByteOfTheHexadecimalValue) {
    const struct {
        const char* token;
        std::int32_t value;
        std::uint8_t stored;
    } cases[] = {
        {"41", 0x41, 0x41},
        {"a", 0x0a, 0x0a},
        {"0x7f", 0x7f, 0x7f},
        {"0X7F", 0x7f, 0x7f},
        {"+5", 5, 0x05},
        {"-0x10", -0x10, 0xf0},
        {"1FF", 0x1ff, 0xff},
        {"100", 0x100, 0x00},
        {"-1", -1, 0xff},
        {"-80", -0x80, 0x80},
        {"12zz", 0x12, 0x12},
        {"zz", 0, 0x00},
        {"0x", 0, 0x00},
        {"-", 0, 0x00},
        {"+-1", 0, 0x00},
        {"0xg", 0, 0x00},
        {" \t41", 0x41, 0x41},
        {"", 0, 0x00},
        // Saturated at the signed 32-bit limits.
        {"7FFFFFFF", largest, 0xff},
        {"80000000", largest, 0xff},
        {"100000000", largest, 0xff},
        {"FFFFFFFFFFFFFFFFFFFF", largest, 0xff},
        {"-7FFFFFFF", -largest, 0x01},
        {"-7fffffff", -largest, 0x01},
        {"-80000000", smallest, 0x00},
        {"-80000001", smallest, 0x00},
        {"-123456789ABCDEF", smallest, 0x00},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(hexValue(row.token), row.value) << '"' << row.token << '"';
        std::uint8_t buffer[3] = {0x5a, 0x5a, 0x5a};
        setValue(row.token, buffer, 1);
        EXPECT_EQ(buffer[1], row.stored) << '"' << row.token << '"';
        EXPECT_EQ(buffer[0], 0x5a) << "only the byte at the offset changes";
        EXPECT_EQ(buffer[2], 0x5a) << "only the byte at the offset changes";
    }
}

} // namespace
