// The key stream the key loop reads, the same on every system: a plain key is its own
// byte; an arrow, page, editing or function key is a prefix byte followed by the key's
// code, as a PC keyboard reports them.
#pragma once

inline constexpr unsigned char escapeByte = 27;

// The byte before the code of an extended key: 224 for most, 0 for F1 to F10.
inline constexpr unsigned char extendedKeyPrefix = 224;
inline constexpr unsigned char functionKeyPrefix = 0;

// Codes that follow the prefix.
inline constexpr unsigned char keyUp = 72;
inline constexpr unsigned char keyPageUp = 73;
inline constexpr unsigned char keyLeft = 75;
inline constexpr unsigned char keyRight = 77;
inline constexpr unsigned char keyDown = 80;
inline constexpr unsigned char keyPageDown = 81;
inline constexpr unsigned char keyHome = 71;
inline constexpr unsigned char keyEnd = 79;
inline constexpr unsigned char keyInsert = 82;
inline constexpr unsigned char keyDelete = 83;
inline constexpr unsigned char keyF1 = 59; // F1 to F10 run 59 to 68
inline constexpr unsigned char keyF11 = 133;
inline constexpr unsigned char keyF12 = 134;

// One key of the stream, or none: a plain key's byte, or a prefix and a code.
struct KeyBytes {
    unsigned char bytes[2] = {0, 0};
    int count = 0;
};

// The key readKeyByte is handing on, and how many of its bytes it has given.
struct KeyStream {
    KeyBytes key;
    int given = 0;
};
