// A console attribute's colour, as hexpage's colours are numbered: bits 1 blue, 2 green,
// 4 red and 8 bright, the foreground in the low four bits and the background above. ANSI
// numbers its colours 1 red, 2 green, 4 blue, with brightness apart: swapping red and blue
// turns either form into the other.
#pragma once

inline constexpr int brightBit = 8;

constexpr int swapRedAndBlue(int colorBits) {
    return ((colorBits & 1) << 2) | (colorBits & 2) | ((colorBits & 4) >> 2);
}
