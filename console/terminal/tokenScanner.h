// The token read's scanning, the same on every system: white space skipped, one token
// taken, the rest of a longer token dropped. Each terminal backend keeps the input, and
// says where its bytes come from (an InputSupply) on each read.
#pragma once

#include "console/terminal/terminal.h"

#include <cstddef>

enum class Supply {
    bytes,  // Supplied::count of them
    ended,  // the end of input: a token begun is whole
    left,   // the prompt was left, or the program is to end: no token
    redraw, // the screen must be drawn again before the read goes on
};

struct Supplied {
    Supply what = Supply::ended;
    std::size_t count = 0;
};

// Fills bytes with what input has next, up to capacity. A terminal whose line is edited
// by hexpage supplies one line with its line end a call, typed through line and echoed on
// terminal's screen.
using InputSupply = Supplied (*)(Terminal& terminal, LineEditor& line, unsigned char* bytes, std::size_t capacity);

// The supply of a prompt typed at the terminal itself, for every backend: one line, edited
// in line and echoed as it is typed from the keys readKey delivers, with its line end; an
// extended key adds nothing to it. Keys after the line stay queued for the key read.
Supplied readEditedLine(Terminal& terminal, LineEditor& line, unsigned char* bytes, std::size_t capacity);

// Input buffered by hand so that end of input is never sticky: at a terminal, Ctrl-D
// ends one token read and the next read asks the supply again. What follows a token is
// the next read's, so the backend keeps this from one prompt to the next.
struct TokenInput {
    unsigned char bytes[4096];
    std::size_t start = 0;
    std::size_t end = 0;
};

// Skips white space, line ends included, then takes the token up to the next white space
// into text (capacity bytes, zero-terminated), dropping what does not fit; a token that
// runs on past 4095 bytes ends there. What follows the token stays in input for the next
// call; the supply is asked only when input holds nothing more, so a token whose line end
// came with it takes nothing beyond. The prompt's token progress is kept in prompt.
TokenRead scanToken(Terminal& terminal, TokenInput& input, PromptInput& prompt, InputSupply supply, char* text,
                    std::size_t capacity);
