// What each system's backend supplies to the code the systems share: the output is
// collected and flushed in output.cpp, the token read scanned in tokenScanner.cpp, and
// only the bytes' way out and in differs. Nothing outside the terminal layer includes this.
#pragma once

#include "console/terminal/terminal.h"
#include "console/terminal/tokenScanner.h"

#include <cstddef>
#include <string_view>

// Sends bytes to standard output, in as few writes as it accepts (one, normally), and
// returns when all are sent or the output has gone away, which drops what is left.
void sendToTerminal(std::string_view bytes);

// Sends the pending output once it has grown past what one write should carry: a key read
// that lets output gather while keys are queued calls it between keys, so that a burst
// that never lets the read wait cannot grow the output without bound.
void flushWhenFull();

// What terminalDefaultColors sends, for a backend that must send it itself, in a signal
// handler.
std::string_view defaultColorsSequence();

// The screen a clear must also write blank cell by cell: the terminal's size where its
// erase may leave the default background, 0 by 0 where the erase itself paints every
// cell in the colours selected.
TerminalSize sizeToPaintOnClear();

// Waits for standard input and reads what it has into bytes (see InputSupply): the end of
// input on an error too, and the prompt left when the program is asked to end.
Supplied readStandardInput(LineEditor& line, unsigned char* bytes, std::size_t capacity);
