#include "console/terminal/windows/keyEvents.h"

#include "console/terminal/utf8.h"

#include <string>

namespace {

// The console's virtual-key codes of the keys that have a name of their own, and of the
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
constexpr std::uint16_t virtualF12 = 0x7b; // F1 to F12 run 0x70 to 0x7b

constexpr char16_t firstPrintable = 0x20;
constexpr char16_t lastAscii = 0x7f; // Delete, a control character too
constexpr char16_t firstHalfStart = 0xd800, secondHalfStart = 0xdc00, halvesEnd = 0xe000;
constexpr char32_t firstBeyondSixteenBits = 0x10000;

constexpr std::uint32_t altPressed = rightAltPressed | leftAltPressed;
constexpr std::uint32_t ctrlPressed = rightCtrlPressed | leftCtrlPressed;
constexpr std::uint32_t modifiersPressed = altPressed | ctrlPressed | shiftPressed;

// The name of a key that types no character, or none.
std::vector<Key> namedKeyOf(std::uint16_t virtualKeyCode) {
    auto named = [](KeyName name) { return std::vector<Key>{namedKey(name)}; };
    switch (virtualKeyCode) {
    case virtualPageUp: return named(KeyName::pageUp);
    case virtualPageDown: return named(KeyName::pageDown);
    case virtualEnd: return named(KeyName::end);
    case virtualHome: return named(KeyName::home);
    case virtualLeft: return named(KeyName::left);
    case virtualUp: return named(KeyName::up);
    case virtualRight: return named(KeyName::right);
    case virtualDown: return named(KeyName::down);
    case virtualInsert: return named(KeyName::insert);
    case virtualDelete: return named(KeyName::deleteKey);
    default: break;
    }
    const bool functionKeyPressed = virtualKeyCode >= virtualF1 && virtualKeyCode <= virtualF12;
    if (functionKeyPressed) return {functionKey(virtualKeyCode - virtualF1 + 1)};
    return {};
}

// The character's UTF-8 bytes, each a plain key of its own, as a terminal sends them.
std::vector<Key> characterKeys(char32_t character) {
    std::string bytes;
    appendUtf8(bytes, character);
    std::vector<Key> keys;
    for (const char byte : bytes) keys.push_back(plainKey(static_cast<unsigned char>(byte)));
    return keys;
}

// A typed character, the second half of a pair joined to the first; a half without its
// other half is no character.
std::vector<Key> typedCharacter(KeyEventReader& reader, char16_t character) {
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

std::vector<Key> keyOf(KeyEventReader& reader, const ConsoleKeyEvent& event) {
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
    return namedKeyOf(event.virtualKeyCode);
}

} // namespace

std::vector<Key> keysOf(KeyEventReader& reader, const ConsoleKeyEvent& event) {
    // A character typed as its number on the keypad with Alt held comes with Alt's release.
    if (!event.keyDown) {
        if (event.virtualKeyCode == virtualAlt && event.character != 0) return typedCharacter(reader, event.character);
        return {};
    }
    const std::vector<Key> key = keyOf(reader, event);
    std::vector<Key> keys;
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
