// Value entry: the key e asks for a hexadecimal value and puts its low 8 bits in place
// of the byte under the cursor.
#pragma once

#include "editor/cursorModel.h"
#include "editor/files/fileBuffer.h"
#include "editor/screen.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Room for a token and its terminating zero: as much as a terminal's line holds. A longer
// token is read in pieces of that size and converted as they come.
inline constexpr std::size_t valueTextCapacity = 4096;

// The conversion of a token to its value in base 16, in signed 32-bit arithmetic, fed the
// token's characters as they come, a piece at a time: leading white space, one optional
// sign, an optional 0x or 0X, then digits up to the first character that is not one. No
// digit gives 0; a magnitude past the 32-bit range saturates at 7FFFFFFF, or at 80000000
// with a minus sign. However the token is cut into pieces, the value is the same.
struct HexConversion {
    enum class Stage : std::uint8_t {
        leadingSpace, // nothing but white space yet
        afterSign,    // past the white space and the sign, if any
        afterZero,    // a first digit 0, which an x or X after it makes a prefix
        digits,       // taking digits
        finished,     // past the digits: nothing after changes the value
    };
    Stage stage = Stage::leadingSpace;
    bool negative = false;
    std::uint64_t magnitude = 0; // held just above 80000000 once past it
};

// Takes the next characters of the token.
void convertHex(HexConversion& conversion, std::string_view characters);

// The value of the characters taken so far.
std::int32_t hexValue(const HexConversion& conversion);

// Whether no character still to come can change the value: the digits have ended, or
// their magnitude is past every limit.
bool hexValueSettled(const HexConversion& conversion);

// Stores the low 8 bits of value at offset of fileBuffer.
void setValue(std::int32_t value, std::uint8_t* fileBuffer, std::int32_t offset);

// Prompts on the input line, reads one token through valueText, a piece at a time when it
// is longer, and stores its value at the cursor, then draws the page again with the
// cursor on it. At end of input nothing is stored; an empty file has no byte to store into. A byte that changes marks
// the file as holding unsaved edits. When the terminal asks for the screen to be drawn again meanwhile, it is, the
// prompt and what is typed so far with it (see redrawScreen); drawn, unless the run ended while the terminal was too
// small for the screen.
Redrawn valueEntry(Terminal& terminal, char* valueText, EditedFile& file, const CursorModel& cursor);
