// UTF-8's two rules that every layer needs, written once: which bytes continue a character,
// and the bytes of a code point. The terminal layer reads and writes characters by them,
// the file layer cuts names and turns Windows' UTF-16 names into UTF-8 by them, and the
// tests read the screen back by them. Standalone, with nothing but the C++ library, so
// that the file layer may include it without knowing anything else of the terminal's.
#pragma once

#include <string>

// A byte that carries on the character before it (10xxxxxx), rather than starting one.
constexpr bool isContinuationByte(unsigned char byte) { return (byte & 0xc0) == 0x80; }
constexpr bool isContinuationByte(char byte) { return isContinuationByte(static_cast<unsigned char>(byte)); }

// Appends the UTF-8 bytes of point, at most U+10FFFF, in the shortest form. A surrogate's
// value is written as the three bytes it would take, as Windows names need (a lone one is a
// valid name there), so that such a name comes back unit for unit.
inline void appendUtf8(std::string& out, char32_t point) {
    const auto byte = [&](char32_t value) { out += static_cast<char>(value); };
    if (point < 0x80) {
        byte(point);
    } else if (point < 0x800) {
        byte(0xc0 | (point >> 6));
        byte(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        byte(0xe0 | (point >> 12));
        byte(0x80 | ((point >> 6) & 0x3f));
        byte(0x80 | (point & 0x3f));
    } else {
        byte(0xf0 | (point >> 18));
        byte(0x80 | ((point >> 12) & 0x3f));
        byte(0x80 | ((point >> 6) & 0x3f));
        byte(0x80 | (point & 0x3f));
    }
}
