#include "console/console.h"

#include "console/terminal/colorBits.h"
#include "console/terminal/terminal.h"

void gotoxy(std::int32_t x, std::int32_t y) { terminalMoveCursor(x, y); }

void setColor(std::int32_t attribute) {
    const int foreground = attribute & 0x0f;
    const int background = (attribute >> 4) & 0x0f;
    // The swap takes the colour bits alone and leaves the bright bit out.
    terminalSelectColors(swapRedAndBlue(foreground), (foreground & brightBit) != 0, swapRedAndBlue(background),
                         (background & brightBit) != 0);
}

void printHex(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[2] = {digits[byte >> 4], digits[byte & 0x0f]};
    terminalWrite({text, 2});
}
