// The Windows console's key events turned into the key stream the key loop reads (see
// keys.h), by the same rules as the terminal's key decoder: a plain key delivers its
// byte, an arrow, page, editing or function key its prefix and code, and a key held with
// Shift, Ctrl or Alt that would otherwise be one of those, or any Alt chord, delivers
// nothing, so none can pass for a key of the table.
//
// Pure and free of the system's headers: the event's fields are copied into plain data,
// so the mapping is tested on any system.
#pragma once

#include <cstdint>
#include <string>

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

// The bytes the event delivers, its repeat count times over; empty for a key release,
// a modifier key alone, or a key that delivers nothing.
std::string keyStreamOf(const ConsoleKeyEvent& event);
