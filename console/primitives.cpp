/*
 * Carries out the console's primitives on the screen model, turning one-based coordinates,
 * attribute words and numbers into its calls and text.
 */
#include "console/console.h"

#include <charconv>
#include <iterator>

void gotoxy(ScreenModel& screen, std::int32_t x, std::int32_t y) { moveCursor(screen, x - 1, y - 1); }

void setColor(ScreenModel& screen, std::int32_t attribute) {
    selectColors(screen, static_cast<CellColors>(attribute & consoleColorBits));
}

void printHex(ScreenModel& screen, std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[2] = {digits[byte >> 4], digits[byte & 0x0f]};
    writeText(screen, {text, 2});
}

void printNumber(ScreenModel& screen, std::int32_t number) {
    // Eleven characters hold every 32-bit number, its sign included.
    char text[11];
    char* const end = std::to_chars(std::begin(text), std::end(text), number).ptr;
    writeText(screen, {text, end});
}
