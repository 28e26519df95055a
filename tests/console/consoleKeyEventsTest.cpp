/*
 * Checks keyStreamOf, which turns one console key event into the bytes a key stream gets from it.
 * Plain keys and control characters pass as their own byte. Arrows, paging and editing keys, F11
 * and F12 give 0xE0 and a second byte, while F1 and F10 give a zero byte and a second byte; a
 * repeat count repeats the whole sequence. Modified extended keys, Alt chords, releases, Shift
 * alone and characters beyond ASCII give nothing.
 */
#include "console/terminal/consoleKeyEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Virtual-key codes for the keys the rows press, named so that each row reads as its key.
constexpr std::uint16_t vkReturn = 0x0d, vkEscape = 0x1b, vkBack = 0x08, vkTab = 0x09, vkShift = 0x10;
constexpr std::uint16_t vkPrior = 0x21, vkNext = 0x22, vkEnd = 0x23, vkHome = 0x24;
constexpr std::uint16_t vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28;
constexpr std::uint16_t vkInsert = 0x2d, vkDelete = 0x2e;
constexpr std::uint16_t vkF1 = 0x70, vkF10 = 0x79, vkF11 = 0x7a, vkF12 = 0x7b;
constexpr std::uint16_t vkC = 0x43, vkE = 0x45, vkM = 0x4d;
constexpr std::uint32_t leftCtrl = leftCtrlPressed, shift = shiftPressed, leftAlt = leftAltPressed;

// One key down with repeat count 1; arrows and function keys pass character 0, since they give
// none.
ConsoleKeyEvent pressed(std::uint16_t virtualKey, char16_t character = 0, std::uint32_t modifiers = 0) {
    return {true, 1, virtualKey, character, modifiers};
}

TEST(ConsoleKeyEvents, DeliverTheKeyStreamAsTheTerminalsDo) {
    const struct {
        const char* name;
        ConsoleKeyEvent event;
        // The expected bytes are a std::string, so that the leading zero byte of F1 and F10
        // counts; a plain literal would stop at it.
        std::string keys;
    } cases[] = {
        {"letter", pressed(vkE, u'e'), "e"},
        {"Shift gives the capital, which is a key of its own", pressed(vkM, u'M', shift), "M"},
        {"Enter", pressed(vkReturn, u'\r'), "\r"},
        {"Esc", pressed(vkEscape, 0x1b), "\x1b"},
        {"Backspace", pressed(vkBack, 0x08), "\x08"},
        {"Tab", pressed(vkTab, u'\t'), "\t"},
        {"Ctrl-C is a key while keys are read", pressed(vkC, 0x03, leftCtrl), "\x03"},
        {"Up", pressed(vkUp), "\xe0H"},
        {"Down", pressed(vkDown), "\xe0P"},
        {"Left", pressed(vkLeft), "\xe0K"},
        {"Right", pressed(vkRight), "\xe0M"},
        {"Page Up", pressed(vkPrior), "\xe0I"},
        {"Page Down", pressed(vkNext), "\xe0Q"},
        {"Home", pressed(vkHome), "\xe0G"},
        {"End", pressed(vkEnd), "\xe0O"},
        {"Insert", pressed(vkInsert), "\xe0R"},
        {"Delete", pressed(vkDelete), "\xe0S"},
        {"F1", pressed(vkF1), std::string("\0;", 2)},
        {"F10", pressed(vkF10), std::string("\0D", 2)},
        {"F11", pressed(vkF11), "\xe0\x85"},
        {"F12", pressed(vkF12), "\xe0\x86"},
        {"a held key repeats", {true, 3, vkRight, 0, 0}, "\xe0M\xe0M\xe0M"},
        // Held with a modifier, no extended key may pass for one of the table.
        {"Ctrl-Left", pressed(vkLeft, 0, leftCtrl), ""},
        {"Ctrl-Left with the right Ctrl", pressed(vkLeft, 0, rightCtrlPressed), ""},
        {"Shift-Down", pressed(vkDown, 0, shift), ""},
        {"Alt-Page Up", pressed(vkPrior, 0, leftAlt), ""},
        {"Ctrl-F1", pressed(vkF1, 0, leftCtrl), ""},
        {"Alt-e is a chord", pressed(vkE, u'e', leftAlt), ""},
        {"Alt-M with the right Alt", pressed(vkM, u'M', rightAltPressed | shift), ""},
        {"Shift alone", pressed(vkShift, 0, shift), ""},
        {"a character beyond ASCII", pressed(0, u'\u00e9'), ""},
        {"a key released", {false, 1, vkRight, 0, 0}, ""},
        {"a letter released", {false, 1, vkE, u'e', 0}, ""},
    };
    // Every row runs even after one fails, and each failure is named by its row.
    for (const auto& row : cases) EXPECT_EQ(keyStreamOf(row.event), row.keys) << row.name;
}

} // namespace
