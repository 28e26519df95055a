#include "console/terminal/consoleKeyEvents.h"

#include "console/terminal/keys.h"

namespace {

// The console's virtual-key codes of the keys that have a code of their own.
constexpr std::uint16_t virtualPageUp = 0x21;
constexpr std::uint16_t virtualPageDown = 0x22;
constexpr std::uint16_t virtualEnd = 0x23;
constexpr std::uint16_t virtualHome = 0x24;
constexpr std::uint16_t virtualLeft = 0x25;
constexpr std::uint16_t virtualUp = 0x26;
constexpr std::uint16_t virtualRight = 0x27;
constexpr std::uint16_t virtualDown = 0x28;
constexpr std::uint16_t virtualInsert = 0x2d;
constexpr std::uint16_t virtualDelete = 0x2e;
constexpr std::uint16_t virtualF1 = 0x70;
constexpr std::uint16_t virtualF10 = 0x79;
constexpr std::uint16_t virtualF11 = 0x7a;
constexpr std::uint16_t virtualF12 = 0x7b;

constexpr char16_t lastAscii = 0x7f;

constexpr std::uint32_t altPressed = rightAltPressed | leftAltPressed;
constexpr std::uint32_t modifiersPressed = altPressed | rightCtrlPressed | leftCtrlPressed | shiftPressed;

// The prefix and code of a key that types no character, or an empty string.
std::string extendedKeyOf(std::uint16_t virtualKeyCode) {
    auto extended = [](unsigned char code) { return std::string{char(extendedKeyPrefix), char(code)}; };
    switch (virtualKeyCode) {
    case virtualPageUp: return extended(keyPageUp);
    case virtualPageDown: return extended(keyPageDown);
    case virtualEnd: return extended(keyEnd);
    case virtualHome: return extended(keyHome);
    case virtualLeft: return extended(keyLeft);
    case virtualUp: return extended(keyUp);
    case virtualRight: return extended(keyRight);
    case virtualDown: return extended(keyDown);
    case virtualInsert: return extended(keyInsert);
    case virtualDelete: return extended(keyDelete);
    case virtualF11: return extended(keyF11);
    case virtualF12: return extended(keyF12);
    default: break;
    }
    if (virtualKeyCode >= virtualF1 && virtualKeyCode <= virtualF10) {
        return {char(functionKeyPrefix), char(keyF1 + (virtualKeyCode - virtualF1))};
    }
    return {};
}

std::string keyOf(const ConsoleKeyEvent& event) {
    // A character of the keyboard's own, Ctrl's control characters and Shift's capitals
    // included; characters beyond ASCII are no key of the table and would be read as a
    // prefix byte. With Alt it is a chord, which no key means.
    if (event.character != 0) {
        if ((event.controlKeyState & altPressed) != 0 || event.character > lastAscii) return {};
        return std::string(1, static_cast<char>(event.character));
    }
    if ((event.controlKeyState & modifiersPressed) != 0) return {};
    return extendedKeyOf(event.virtualKeyCode);
}

} // namespace

std::string keyStreamOf(const ConsoleKeyEvent& event) {
    if (!event.keyDown) return {};
    const std::string key = keyOf(event);
    std::string stream;
    for (int i = 0; i < event.repeatCount; ++i) stream += key;
    return stream;
}
