// What both readers of control sequences share: the key decoder, which reads what a
// terminal sends, and the screen-sequence reader, which carries out on the Windows console
// what hexpage sends. Both follow ECMA-48.
#pragma once

// A numeric parameter that runs on is held at four digits, more than any key, line, column
// or colour number needs, so that a runaway sequence cannot overflow.
inline constexpr int parameterLimit = 9999;

// A byte from @ to ~ ends a control sequence.
constexpr bool isFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }
