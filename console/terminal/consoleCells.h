// The console operations of one flush (see consoleSequences) carried out on a copy of
// the console window's cells, so that the console gets the result in a few calls (the
// changed rectangle in one write, then the cursor and the colours) instead of one call
// per cell and per colour. The console itself stays the record of the screen: the caller
// reads the cells of the changed rectangle that were not painted here from it.
//
// The copy acts as the console does with its output processed and wrapping at the edge:
// a line end goes to column 1 of the next line, a return to column 1, a backspace one
// column back (never past the first), text that reaches the edge goes on on the next
// line. What the copy cannot do as the console would stops it: text that would scroll
// the window (past its last line), a cursor put outside it, a byte beyond ASCII (which
// the console reads in its code page) or another control character. The caller carries
// out the rest by the console's own calls.
//
// Pure and free of the system's headers, so it is tested on any system.
#pragma once

#include "console/terminal/consoleSequences.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ConsoleCell {
    char16_t character = u' ';
    std::uint16_t attributes = 0;
    bool painted = false; // written here; the others are still the console's
};

// The window, lines and columns counted from 0 from its top left.
struct ConsoleWindow {
    int columns = 0;
    int lines = 0;
    std::vector<ConsoleCell> cells; // line by line, columns a line
    int cursorLine = 0;
    int cursorColumn = 0;
    std::uint16_t attributes = 0; // in force for the next text
};

// A blank window of that size (nothing painted), the cursor and attributes as given.
ConsoleWindow windowOf(int columns, int lines, int cursorLine, int cursorColumn, std::uint16_t attributes);

// Lines and columns from 0, both ends included; empty when nothing was painted.
struct CellRectangle {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
};

inline bool isEmpty(const CellRectangle& rectangle) { return rectangle.bottom < rectangle.top; }

struct Painted {
    std::size_t done = 0;  // operations carried out, from the first; the rest are the caller's
    CellRectangle changed; // the painted cells lie in it
};

Painted paintOperations(ConsoleWindow& window, const std::vector<ConsoleOperation>& operations);
