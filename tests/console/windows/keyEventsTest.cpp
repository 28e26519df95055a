/*
 * Checks how KeyEventReader, through keysOf, turns console key events into the keys the editor
 * reads, compared after spelled() gives each key as a string: a typed character comes as its UTF-8
 * bytes, one key per byte, a named key as its name, and a held key as many times as the event's
 * repeat count. A reader keeps state between events, since the first half of a UTF-16 pair waits
 * in it for the second, so each row gets a fresh reader unless the row is a sequence of events.
 * pressesAnyKey decides on one event alone and needs no reader.
 */
#include "console/terminal/windows/keyEvents.h"

#include "tests/console/spelledKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Virtual-key codes in the Windows numbering, written as plain numbers; the modifier masks come
// from the header under test and get short names below.
constexpr std::uint16_t vkReturn = 0x0d, vkEscape = 0x1b, vkBack = 0x08, vkTab = 0x09, vkShift = 0x10, vkAlt = 0x12;
constexpr std::uint16_t vkPrior = 0x21, vkNext = 0x22, vkEnd = 0x23, vkHome = 0x24;
constexpr std::uint16_t vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28;
constexpr std::uint16_t vkInsert = 0x2d, vkDelete = 0x2e;
constexpr std::uint16_t vkF1 = 0x70, vkF10 = 0x79, vkF11 = 0x7a, vkF12 = 0x7b;
constexpr std::uint16_t vk4 = 0x34, vkC = 0x43, vkE = 0x45, vkM = 0x4d, vkQ = 0x51, vkU = 0x55;
constexpr std::uint16_t vkOem6 = 0xdd; // the dead circumflex of a French layout
constexpr std::uint32_t leftCtrl = leftCtrlPressed, shift = shiftPressed, leftAlt = leftAltPressed;
// What the console reports for AltGr: the right Alt, and the left Ctrl that Windows adds.
constexpr std::uint32_t altGr = rightAltPressed | leftCtrlPressed;

// A key going down once, in the field order the tables below also use when they spell an event
// out: down or up, repeat count, virtual key, character (0 for none), modifier mask.
ConsoleKeyEvent pressed(std::uint16_t virtualKey, char16_t character = 0, std::uint32_t modifiers = 0) {
    return {true, 1, virtualKey, character, modifiers};
}

using Keys = std::vector<std::string>;

// An empty list means the event gives no key at all. As the rows show, a named key passes only
// with no Ctrl, Alt or Shift held, and a character held with Alt alone is a chord and dropped. The
// right Alt with the left Ctrl, or the left Ctrl with the left Alt, counts as AltGr and lets the
// character through. A key going up gives nothing, except Alt's release carrying a character,
// which is how a character typed by its number arrives. A repeat count of 0 still gives one key.
TEST(KeyEvents, DeliverTheKeysAsTheTerminalsDo) {
    const struct {
        const char* name;
        ConsoleKeyEvent event;
        Keys keys;
    } cases[] = {
        {"letter", pressed(vkE, u'e'), {"e"}},
        {"Shift gives the capital, which is a key of its own", pressed(vkM, u'M', shift), {"M"}},
        {"Enter", pressed(vkReturn, u'\r'), {"\r"}},
        {"Esc", pressed(vkEscape, 0x1b), {"\x1b"}},
        {"Backspace", pressed(vkBack, 0x08), {"\x08"}},
        {"Tab", pressed(vkTab, u'\t'), {"\t"}},
        {"Ctrl-C is a key while keys are read", pressed(vkC, 0x03, leftCtrl), {"\x03"}},
        {"Up", pressed(vkUp), {"Up"}},
        {"Down", pressed(vkDown), {"Down"}},
        {"Left", pressed(vkLeft), {"Left"}},
        {"Right", pressed(vkRight), {"Right"}},
        {"Page Up", pressed(vkPrior), {"PageUp"}},
        {"Page Down", pressed(vkNext), {"PageDown"}},
        {"Home", pressed(vkHome), {"Home"}},
        {"End", pressed(vkEnd), {"End"}},
        {"Insert", pressed(vkInsert), {"Insert"}},
        {"Delete", pressed(vkDelete), {"Delete"}},
        {"F1", pressed(vkF1), {"F1"}},
        {"F10", pressed(vkF10), {"F10"}},
        {"F11", pressed(vkF11), {"F11"}},
        {"F12", pressed(vkF12), {"F12"}},
        {"a held key repeats", {true, 3, vkRight, 0, 0}, {"Right", "Right", "Right"}},
        {"a held letter repeats", {true, 2, vkE, u'e', 0}, {"e", "e"}},
        {"a count of 0 from a program's event is one key", {true, 0, vkE, u'e', 0}, {"e"}},
        // Held with a modifier, no named key may pass for one of the table.
        {"Ctrl-Left", pressed(vkLeft, 0, leftCtrl), {}},
        {"Ctrl-Left with the right Ctrl", pressed(vkLeft, 0, rightCtrlPressed), {}},
        {"Shift-Down", pressed(vkDown, 0, shift), {}},
        {"Alt-Page Up", pressed(vkPrior, 0, leftAlt), {}},
        {"AltGr-Page Up", pressed(vkPrior, 0, altGr), {}},
        {"Ctrl-F1", pressed(vkF1, 0, leftCtrl), {}},
        {"Alt-e is a chord", pressed(vkE, u'e', leftAlt), {}},
        {"Alt-M with the right Alt", pressed(vkM, u'M', rightAltPressed | shift), {}},
        {"Ctrl-Alt-U, a control character, is a chord", pressed(vkU, 0x15, leftCtrl | leftAlt), {}},
        {"Shift alone", pressed(vkShift, 0, shift), {}},
        {"a key released", {false, 1, vkRight, 0, 0}, {}},
        {"a letter released", {false, 1, vkE, u'e', 0}, {}},
        // Every character the layout makes, one key a byte, as a terminal sends it.
        {"AltGr's digit", pressed(vk4, u'4', altGr), {"4"}},
        {"AltGr's @ on a German layout", pressed(vkQ, u'@', altGr), {"@"}},
        {"AltGr's euro sign", pressed(vkE, u'\u20ac', altGr), {"\xe2", "\x82", "\xac"}},
        {"Ctrl and Alt held as AltGr", pressed(vkE, u'\u20ac', leftCtrl | leftAlt), {"\xe2", "\x82", "\xac"}},
        {"a letter beyond ASCII", pressed(0, u'\u00e9'), {"\xc3", "\xa9"}},
        {"a dead key alone types nothing yet", pressed(vkOem6, 0), {}},
        {"the letter it makes with the next key", pressed(vkE, u'\u00ea'), {"\xc3", "\xaa"}},
        {"a letter whose first byte is the PC prefix stays bytes", pressed(0, u'\u0939'), {"\xe0", "\xa4", "\xb9"}},
        {"a character typed by its number, on Alt's release", {false, 1, vkAlt, u'\u00e9', 0}, {"\xc3", "\xa9"}},
        {"Alt released alone", {false, 1, vkAlt, 0, 0}, {}},
    };
    // A fresh reader for each row, so a held half pair or other state from one case cannot reach
    // the next.
    for (const auto& row : cases) {
        KeyEventReader reader;
        EXPECT_EQ(spelled(keysOf(reader, row.event)), row.keys) << row.name;
    }
}

// A character beyond 16 bits comes as two events, one for each half of its UTF-16 pair;
// a half without its other half is nothing.
TEST(KeyEvents, JoinTheHalvesOfACharacterBeyondSixteenBits) {
    const char16_t first = 0xd83d, second = 0xde00; // U+1F600
    const struct {
        const char* name;
        std::vector<char16_t> characters;
        Keys keys;
    } cases[] = {
        {"both halves", {first, second}, {"\xf0", "\x9f", "\x98", "\x80"}},
        {"the second half alone", {second}, {}},
        {"the first half, then a letter", {first, u'a'}, {"a"}},
        {"the first half twice, then the second", {first, first, second}, {"\xf0", "\x9f", "\x98", "\x80"}},
    };
    // One reader serves the whole row, because a first half is held in it and only the event after
    // it decides what comes out. A lone second half gives nothing. A first half followed by
    // anything else is dropped while that key passes. Of two first halves in a row, only the later
    // one joins the second half, so the character's four UTF-8 bytes come out once.
    for (const auto& row : cases) {
        KeyEventReader reader;
        Keys keys;
        for (const char16_t character : row.characters) {
            for (const std::string& key : spelled(keysOf(reader, pressed(0, character)))) keys.push_back(key);
        }
        EXPECT_EQ(keys, row.keys) << row.name;
    }
}

// A wait for any key ends at a key that is pressed, whatever it types or does not, but not
// at a key released or a modifier or lock key alone.
TEST(KeyEvents, AnyKeyIsAKeyPressedThatIsMoreThanAModifier) {
    // More virtual-key codes: Ctrl, Caps Lock, the left Windows key, Num Lock, and the codes that
    // name the left Shift and the right Alt by their side.
    constexpr std::uint16_t vkControl = 0x11, vkCapital = 0x14, vkLeftWindows = 0x5b, vkNumLock = 0x90;
    constexpr std::uint16_t vkLeftShift = 0xa0, vkRightMenu = 0xa5;
    const struct {
        const char* name;
        ConsoleKeyEvent event;
        bool ends;
    } cases[] = {
        {"a letter", pressed(vkE, u'e'), true},
        {"Enter", pressed(vkReturn, u'\r'), true},
        {"Esc", pressed(vkEscape, 0x1b), true},
        {"Ctrl-C, read as a key", pressed(vkC, 0x03, leftCtrl), true},
        {"an arrow", pressed(vkLeft), true},
        {"F1", pressed(vkF1), true},
        {"a dead key", pressed(vkOem6), true},
        {"Alt-e", pressed(vkE, u'e', leftAlt), true},
        {"a letter released", {false, 1, vkE, u'e', 0}, false},
        {"Shift alone", pressed(vkShift, 0, shift), false},
        {"Ctrl alone", pressed(vkControl, 0, leftCtrl), false},
        {"Alt alone", pressed(vkAlt, 0, leftAlt), false},
        {"the left Shift, named as such", pressed(vkLeftShift, 0, shift), false},
        {"the right Alt, named as such", pressed(vkRightMenu, 0, altGr), false},
        {"Caps Lock", pressed(vkCapital), false},
        {"Num Lock", pressed(vkNumLock), false},
        {"a Windows key", pressed(vkLeftWindows), false},
    };
    // A dead key ends the wait though it types nothing, and so does Alt-e, though keysOf drops it
    // as a chord; a modifier key does not, whether it is named generically or by its side.
    for (const auto& row : cases) EXPECT_EQ(pressesAnyKey(row.event), row.ends) << row.name;
}

} // namespace
