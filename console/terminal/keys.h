// The keys a backend delivers, the same on every system: a key the keyboard names (an
// arrow, a page, editing or function key), or a plain key's byte, which is everything
// else: a letter, a control character, Esc, or one byte of a character beyond ASCII.
#pragma once

#include <cstdint>

inline constexpr unsigned char escapeByte = 27;

enum class KeyName : std::uint8_t {
    plain, // not a named key: the byte says which
    up,
    down,
    left,
    right,
    pageUp,
    pageDown,
    home,
    end,
    insert,
    deleteKey,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

struct Key {
    KeyName name = KeyName::plain;
    unsigned char byte = 0; // a plain key's; 0 for a named one
    bool operator==(const Key&) const = default;
};

constexpr Key plainKey(unsigned char byte) { return {KeyName::plain, byte}; }
constexpr Key namedKey(KeyName name) { return {name, 0}; }

// Function key number (1 to 12).
constexpr Key functionKey(int number) {
    return namedKey(static_cast<KeyName>(static_cast<int>(KeyName::f1) + number - 1));
}
