#include "console/terminal/consoleSequences.h"

#include "console/console.h"
#include "console/terminal/outputTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The operations in a form a table can hold and a failure can show.
// The colours a console had before hexpage changed them, which a reset gives back.
constexpr std::uint16_t ownColours = 0x07;

std::string describe(std::string_view text, std::uint16_t attributes, std::uint16_t resetAttributes = ownColours) {
    std::string out;
    for (const ConsoleOperation& operation : consoleOperations(text, attributes, resetAttributes)) {
        if (!out.empty()) out += " | ";
        char line[64];
        switch (operation.action) {
        case ConsoleAction::writeText: out += "text(" + std::string(operation.text) + ")"; continue;
        case ConsoleAction::moveCursor:
            std::snprintf(line, sizeof line, "move(%d,%d)", operation.line, operation.column);
            break;
        case ConsoleAction::setAttributes: std::snprintf(line, sizeof line, "attr(%04x)", operation.attributes); break;
        case ConsoleAction::clearWindow: std::snprintf(line, sizeof line, "clear"); break;
        }
        out += line;
    }
    return out;
}

struct Case {
    const char* name;
    std::string text;
    std::uint16_t attributes; // in force before the text
    const char* operations;
};

const Case cases[] = {
    {"plain text", "Page: 1", 0x07, "text(Page: 1)"},
    {"cursor position", "\x1b[19;3H", 0x07, "move(19,3)"},
    {"cursor position without parameters", "\x1b[H", 0x07, "move(1,1)"},
    {"cursor position with zeros", "\x1b[0;0H", 0x07, "move(1,1)"},
    {"cursor position, line only", "\x1b[5H", 0x07, "move(5,1)"},
    {"cursor position, column only", "\x1b[;7H", 0x07, "move(1,7)"},

    // ANSI counts red 1 and blue 4, the console the other way round.
    {"reset, red on blue", "\x1b[0;31;44m", 0x07, "attr(0014)"},
    {"reset, bright green on blue", "\x1b[0;92;44m", 0x07, "attr(001a)"},
    {"reset, bright white on bright red", "\x1b[0;97;101m", 0x07, "attr(00cf)"},
    {"reset, black on white", "\x1b[0;30;47m", 0x1e, "attr(0070)"},
    {"no parameters is a reset", "\x1b[m", 0x1e, "attr(0007)"},
    {"foreground alone keeps the background", "\x1b[31m", 0x1e, "attr(0014)"},
    {"background alone keeps the foreground", "\x1b[42m", 0x1e, "attr(002e)"},
    {"the console's own bits stay until a reset", "\x1b[32m\x1b[0m", 0x8007, "attr(8002) | attr(0007)"},
    {"each change starts from the one before", "\x1b[31mA\x1b[44mB", 0x07,
     "attr(0004) | text(A) | attr(0014) | text(B)"},
    {"unknown colour numbers change nothing", "\x1b[1;38;49m", 0x1e, "attr(001e)"},
    {"parameters past the third are not read", "\x1b[0;31;44;92m", 0x07, "attr(0014)"},

    {"erase the whole screen", "\x1b[2J", 0x07, "clear"},
    {"the clear screen output sends", "\x1b[H\x1b[2J", 0x07, "move(1,1) | clear"},
    {"erase below the cursor is not done", "\x1b[J\x1b[0J", 0x07, ""},

    {"text between sequences", "ab\x1b[3;5Hcd\x1b[0;37;40mef", 0x1e,
     "text(ab) | move(3,5) | text(cd) | attr(0007) | text(ef)"},
    {"text after a line end", "00\n\n01", 0x07, "text(00\n\n01)"},
    {"unknown final byte skipped", "a\x1b[5Cb", 0x07, "text(a) | text(b)"},
    {"private sequence skipped", "a\x1b[?25lb", 0x07, "text(a) | text(b)"},
    {"escape without a bracket drops the escape alone",
     "a\x1b"
     "7b",
     0x07, "text(a) | text(7b)"},
    {"sequence cut off at the end", "ab\x1b[12;3", 0x07, "text(ab)"},
    {"escape at the very end", "ab\x1b", 0x07, "text(ab)"},
    {"bracket at the very end", "ab\x1b[", 0x07, "text(ab)"},

    {"a huge line is clamped", "\x1b[99999999999999999999;5H", 0x07, "move(9999,5)"},
    {"a huge colour number is no colour", "\x1b[9999999999999999931m", 0x1e, "attr(001e)"},
    {"many parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16H", 0x07, "move(1,2)"},
};

TEST(ConsoleSequences, TurnsEachSequenceIntoConsoleOperations) {
    for (const Case& row : cases) EXPECT_EQ(describe(row.text, row.attributes), row.operations) << row.name;
}

// Whatever the console's own colours were (a light theme, the console's own bits), a
// reset gives exactly them back, and a colour after it starts from them.
TEST(ConsoleSequences, AResetGivesTheConsolesOwnColoursBack) {
    EXPECT_EQ(describe("\x1b[0;92;44m\x1b[0m", 0x07, 0xf0), "attr(001a) | attr(00f0)");
    EXPECT_EQ(describe("\x1b[m\x1b[31m", 0x1a, 0x80f0), "attr(80f0) | attr(80f4)");
    EXPECT_EQ(describe("\x1b[0;31;44m", 0x07, 0x80f0), "attr(8014)") << "a reset inside a colour change too";
}

// What the display sends comes back as what it meant: its colours are console attribute
// words, so each one must arrive unchanged through both translations.
TEST(ConsoleSequences, CarryOutWhatTheDisplaySends) {
    for (int attribute = 0; attribute <= 0xff; ++attribute) {
        discardOutput();
        setColor(attribute);
        char expected[16];
        std::snprintf(expected, sizeof expected, "attr(%04x)", attribute);
        EXPECT_EQ(describe(pendingOutput(), 0x07), expected) << attribute;
    }
    discardOutput();
    gotoxy(5, 19);
    printHex(0xab);
    EXPECT_EQ(describe(pendingOutput(), 0x07), "move(19,5) | text(AB)");
    discardOutput();
}

} // namespace
