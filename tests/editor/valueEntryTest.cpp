#include "editor/valueEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();

// The token's value in signed 32-bit arithmetic, and the low byte of it that is stored;
// the same however the token comes in pieces, and settled, once it says so, for good.
TEST(SetValue, StoresTheLowByteOfTheHexadecimalValue) {
    const struct {
        std::string token;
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
        {"0x0x1", 0, 0x00},
        {"00x1", 0, 0x00},
        {" \t41", 0x41, 0x41},
        {"", 0, 0x00},
        {std::string("4\0"
                     "1",
                     3),
         4, 0x04},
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
        // Leading zeros never change a value, however many.
        {std::string(62, '0') + "7e", 0x7e, 0x7e},
        {std::string(5000, '0') + "7e", 0x7e, 0x7e},
        {"-0x" + std::string(5000, '0') + "1", -1, 0xff},
        {std::string(62, '0') + "4" + std::string(37, '9'), largest, 0xff},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE('"' + row.token.substr(0, 40) + '"');
        HexConversion whole;
        convertHex(whole, row.token);
        EXPECT_EQ(hexValue(whole), row.value);

        // A character at a time: every cut into pieces at once.
        HexConversion cut;
        bool settled = false;
        for (const char character : row.token) {
            convertHex(cut, {&character, 1});
            if (settled) {
                EXPECT_EQ(hexValue(cut), row.value) << "changed after it had settled";
            } else if (hexValueSettled(cut)) {
                settled = true;
                EXPECT_EQ(hexValue(cut), row.value) << "settled on another value";
            }
        }
        EXPECT_EQ(hexValue(cut), row.value);

        std::uint8_t buffer[3] = {0x5a, 0x5a, 0x5a};
        setValue(hexValue(whole), buffer, 1);
        EXPECT_EQ(buffer[1], row.stored);
        EXPECT_EQ(buffer[0], 0x5a) << "only the byte at the offset changes";
        EXPECT_EQ(buffer[2], 0x5a) << "only the byte at the offset changes";
    }
}

// What a reader past the text's room goes by: a token settles once the digits end or
// saturate, and not while leading zeros, or any digits below the limit, go on.
TEST(SetValue, ATokenSettlesOnlyWhenNothingAfterCanChangeIt) {
    const struct {
        std::string start;
        bool settled;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"-", false},
        {"0", false},
        {"0x", false},
        {std::string(4095, '0'), false},
        {"80000000"
         "0",
         true},
        {"-80000001", true},
        {"12z", true},
        {std::string(4095, '\0'), true},
    };
    for (const auto& row : cases) {
        HexConversion conversion;
        convertHex(conversion, row.start);
        EXPECT_EQ(hexValueSettled(conversion), row.settled) << '"' << row.start.substr(0, 20) << '"';
    }
}

} // namespace
