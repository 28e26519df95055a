// The screen's escape sequences (see output.cpp) turned into what a console that knows
// no sequences carries out with its own calls: text to write, a cursor move, colours to
// set, the window to clear. Pure, like the key decoder: text in, operations out; the
// attributes in force come in, since a colour change keeps what it does not name.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Console attribute words: bits 0-3 the foreground, bits 4-7 the background, each a sum
// of 1 blue, 2 green, 4 red and 8 bright. Higher bits are the console's own and are kept.

enum class ConsoleAction : std::uint8_t { writeText, moveCursor, setAttributes, clearWindow };

struct ConsoleOperation {
    ConsoleAction action = ConsoleAction::writeText;
    std::string_view text;        // writeText: a stretch of the input, never empty
    int line = 0;                 // moveCursor: line and column counted from 1 on the
    int column = 0;               // visible window
    std::uint16_t attributes = 0; // setAttributes: the whole word to set
};

// The operations that draw text on a console whose attributes in force are attributes,
// in order. A reset gives resetAttributes, the console's own colours (those it had
// before hexpage changed them). Sequences of kinds that output.cpp never sends, and one
// cut off at the end of text, are skipped; a clear blanks the window in the attributes
// in force by then.
std::vector<ConsoleOperation> consoleOperations(std::string_view text, std::uint16_t attributes,
                                                std::uint16_t resetAttributes);
