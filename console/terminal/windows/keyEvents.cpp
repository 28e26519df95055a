#include "console/terminal/windows/keyEvents.h"

#include <string>

namespace {

// The console's virtual-key codes of the keys that have a code of their own, and of the
// modifier and lock keys.
constexpr std::uint16_t virtualShift = 0x10;
constexpr std::uint16_t virtualCtrl = 0x11;
constexpr std::uint16_t virtualAlt = 0x12;
constexpr std::uint16_t virtualCapsLock = 0x14;
constexpr std::uint16_t virtualLeftWindows = 0x5b;
constexpr std::uint16_t virtualRightWindows = 0x5c;
constexpr std::uint16_t virtualNumLock = 0x90;
constexpr std::uint16_t virtualScrollLock = 0x91;
constexpr std::uint16_t virtualLeftShift = 0xa0; // to the right Alt, 0xa5
constexpr std::uint16_t virtualRightAlt = 0xa5;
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

constexpr char16_t firstPrintable = 0x20;
constexpr char16_t lastAscii = 0x7f; // Delete, a control character too
constexpr char16_t firstHalfStart = 0xd800, secondHalfStart = 0xdc00, halvesEnd = 0xe000;
constexpr char32_t firstBeyondSixteenBits = 0x10000;

constexpr std::uint32_t altPressed = rightAltPressed | leftAltPressed;
constexpr std::uint32_t ctrlPressed = rightCtrlPressed | leftCtrlPressed;
constexpr std::uint32_t modifiersPressed = altPressed | ctrlPressed | shiftPressed;

KeyBytes plainKey(unsigned char byte) { return {{byte, 0}, 1}; }

// The prefix and code of a key that types no character, or none.
std::vector<KeyBytes> extendedKeyOf(std::uint16_t virtualKeyCode) {
    auto extended = [](unsigned char code) { return std::vector<KeyBytes>{{{extendedKeyPrefix, code}, 2}}; };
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
        const auto code = static_cast<unsigned char>(keyF1 + (virtualKeyCode - virtualF1));
        return {{{functionKeyPrefix, code}, 2}};
    }
    return {};
}

// The character's UTF-8 bytes, each a key of its own: none of them is a prefix followed
// by its code, so none can pass for an extended key.
std::vector<KeyBytes> characterKeys(char32_t character) {
    std::string bytes;
    if (character <= lastAscii) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xc0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3f));
    } else if (character < firstBeyondSixteenBits) {
        bytes += static_cast<char>(0xe0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (character & 0x3f));
    } else {
        bytes += static_cast<char>(0xf0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3f));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (character & 0x3f));
    }
    std::vector<KeyBytes> keys;
    for (const char byte : bytes) keys.push_back(plainKey(static_cast<unsigned char>(byte)));
    return keys;
}

// A typed character, the second half of a pair joined to the first; a half without its
// other half is no character.
std::vector<KeyBytes> typedCharacter(KeyEventReader& reader, char16_t character) {
    const char16_t firstHalf = reader.firstHalf;
    reader.firstHalf = 0;
    if (character >= firstHalfStart && character < secondHalfStart) {
        reader.firstHalf = character;
        return {};
    }
    if (character >= secondHalfStart && character < halvesEnd) {
        if (firstHalf == 0) return {};
        return characterKeys(firstBeyondSixteenBits + ((char32_t(firstHalf) - firstHalfStart) << 10) +
                             (char32_t(character) - secondHalfStart));
    }
    return characterKeys(character);
}

std::vector<KeyBytes> keyOf(KeyEventReader& reader, const ConsoleKeyEvent& event) {
    // Ctrl's control characters and Shift's capitals are characters of the keyboard's
    // own. With Alt it is a chord, which no key means, unless Ctrl is held too and the
    // character is one to show: that is how the console reports AltGr, whose characters
    // are the layout's.
    if (event.character != 0) {
        const bool alt = (event.controlKeyState & altPressed) != 0;
        const bool ctrl = (event.controlKeyState & ctrlPressed) != 0;
        const bool shown = event.character >= firstPrintable && event.character != lastAscii;
        if (alt && !(ctrl && shown)) return {};
        return typedCharacter(reader, event.character);
    }
    if ((event.controlKeyState & modifiersPressed) != 0) return {};
    return extendedKeyOf(event.virtualKeyCode);
}

} // namespace

std::vector<KeyBytes> keysOf(KeyEventReader& reader, const ConsoleKeyEvent& event) {
    // A character typed as its number on the keypad with Alt held comes with Alt's release.
    if (!event.keyDown) {
        if (event.virtualKeyCode == virtualAlt && event.character != 0) return typedCharacter(reader, event.character);
        return {};
    }
    const std::vector<KeyBytes> key = keyOf(reader, event);
    std::vector<KeyBytes> keys;
    // A key pressed is there at least once, whatever count a program that made the event
    // put in it.
    const int count = event.repeatCount > 0 ? event.repeatCount : 1;
    for (int i = 0; i < count; ++i) keys.insert(keys.end(), key.begin(), key.end());
    return keys;
}

bool pressesAnyKey(const ConsoleKeyEvent& event) {
    switch (event.virtualKeyCode) {
    case virtualShift:
    case virtualCtrl:
    case virtualAlt:
    case virtualCapsLock:
    case virtualLeftWindows:
    case virtualRightWindows:
    case virtualNumLock:
    case virtualScrollLock: return false;
    default: break;
    }
    const bool sidedModifier = event.virtualKeyCode >= virtualLeftShift && event.virtualKeyCode <= virtualRightAlt;
    return event.keyDown && !sidedModifier;
}
