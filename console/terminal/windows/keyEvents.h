// The Windows console's key events turned into the keys the backend delivers (see
// keys.h), by the same rules as the terminal's key decoder: a plain key delivers its
// byte, an arrow, page, editing or function key its name, and a key held with Shift,
// Ctrl or Alt that would otherwise be one of those, or any Alt chord, delivers nothing,
// so none can pass for a key of the table.
//
// A character the keyboard layout makes is delivered whatever it took to type it: with
// AltGr (which the console reports as Ctrl and Alt held together), after a dead key, or
// beyond ASCII, where it comes as its UTF-8 bytes, one key each, as a terminal sends it.
//
// Pure and free of the system's headers: the event's fields are copied into plain data,
// so the mapping is tested on any system.
#pragma once

#include "console/terminal/keys.h"

#include <cstdint>
#include <vector>

// What a KEY_EVENT_RECORD says, in its own units.
struct ConsoleKeyEvent {
    bool keyDown = true;
    std::uint16_t repeatCount = 1;
    std::uint16_t virtualKeyCode = 0;
    char16_t character = 0; // the UTF-16 character typed, 0 for none
    std::uint32_t controlKeyState = 0;
};

// The console's controlKeyState bits for the modifier keys.
inline constexpr std::uint32_t rightAltPressed = 0x0001;
inline constexpr std::uint32_t leftAltPressed = 0x0002;
inline constexpr std::uint32_t rightCtrlPressed = 0x0004;
inline constexpr std::uint32_t leftCtrlPressed = 0x0008;
inline constexpr std::uint32_t shiftPressed = 0x0010;

// A character beyond the 16-bit range comes as two events, one for each half of its
// UTF-16 pair: the first half waits here for the second.
struct KeyEventReader {
    char16_t firstHalf = 0;
};

// The keys the event delivers, its repeat count times over; none for a key release (but
// the Alt release that ends a character typed by its number), a modifier key alone, a
// dead key, or a key that delivers nothing.
std::vector<Key> keysOf(KeyEventReader& reader, const ConsoleKeyEvent& event);

// True for a key pressed that ends a wait for any key: not a release, and not a modifier
// or lock key alone (Shift, Ctrl, Alt, the Windows keys, Caps Lock, Num Lock, Scroll
// Lock), which a person holds on the way to another key.
bool pressesAnyKey(const ConsoleKeyEvent& event);
