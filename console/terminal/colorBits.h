// The console numbers its colour bits 1 blue, 2 green, 4 red; ANSI numbers them 1 red,
// 2 green, 4 blue. Swapping red and blue turns either form into the other.
#pragma once

constexpr int swapRedAndBlue(int colorBits) {
    return ((colorBits & 1) << 2) | (colorBits & 2) | ((colorBits & 4) >> 2);
}
