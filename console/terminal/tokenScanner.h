// The token read's scanning, the same on every system: white space skipped, one token
// taken, in pieces when it is longer than the text holds. The token read (tokenRead.cpp)
// keeps the input (in the Terminal), and says where its bytes come from (an InputSupply) on each read: the
// line edited at the terminal, or the backend's read of standard input.
#pragma once

#include "console/terminal/terminal.h"

#include <cstddef>
#include <string>

enum class Supply {
    bytes,     // put in the bytes given
    ended,     // the end of input: a token begun is whole
    cancelled, // the prompt was left, the terminal has gone, or the program is to end: no token
    redraw,    // the screen must be drawn again before the read goes on
};

// Puts in bytes, which is empty, what input has next (Supply::bytes), or says why there is
// nothing. A terminal whose line is edited by hexpage supplies one whole line with its
// line end a call, typed through line and echoed on terminal's screen.
using InputSupply = Supply (*)(Terminal& terminal, LineEditor& line, std::string& bytes);

// How much of standard input, when it is not the terminal, one read takes at most.
inline constexpr std::size_t redirectedReadSize = 4096;

// Skips white space, line ends included, then takes the token up to the next white space
// into text (capacity bytes, at least 2, zero-terminated). A token longer than capacity - 1
// characters comes in pieces of that many (TokenRead::piece), each read once the character
// after it is at hand, the rest on the calls after. What follows the token stays in input
// for the next call; the supply is asked only when input holds nothing more, so a token
// whose line end came with it takes nothing beyond. The prompt's token progress is kept in
// prompt.
TokenRead scanToken(Terminal& terminal, TokenInput& input, PromptInput& prompt, InputSupply supply, char* text,
                    std::size_t capacity);
