// The console display: the primitives that place the cursor, choose colours and write a
// byte in hexadecimal, and the page view drawn with them.
//
// Screen coordinates are column x and line y, both counted from 1. Colours are console
// attribute words: bits 0-3 the foreground, bits 4-7 the background, each a sum of
// 1 blue, 2 green, 4 red and 8 bright.
#pragma once

#include "console/terminal/screenModel.h"
#include "console/terminal/terminal.h"

#include <cstdint>

inline constexpr std::int32_t colorText = 15;   // bright white on black: frame, status, prompt
inline constexpr std::int32_t colorData = 2;    // green on black: a byte of the file
inline constexpr std::int32_t colorPadding = 4; // red on black: a cell past the end of the file
inline constexpr std::int32_t colorCursor = 18; // green on blue: the highlighted cell

inline constexpr std::int32_t bytesPerPage = 128;
inline constexpr std::int32_t rowsPerPage = 8;
inline constexpr std::int32_t bytesPerRow = 16;

// Where the editor writes below the grid.
inline constexpr std::int32_t statusLineX = 3;
inline constexpr std::int32_t statusLineY = 19;
inline constexpr std::int32_t inputLineX = 3;
inline constexpr std::int32_t inputLineY = 21;
inline constexpr std::int32_t inputLineWidth = 30;

// The grid: each cell is two digits and two blanks wide, and its rows stand on every
// other line.
inline constexpr std::int32_t firstGridColumn = 5;
inline constexpr std::int32_t firstGridLine = 3;
inline constexpr std::int32_t cellWidth = 4;

// What the screen reaches: the header and every row end at the last cell's trailing
// blanks, and Enter at the prompt takes the cursor to the line below the input line. A
// smaller terminal would wrap the rows and scroll.
inline constexpr std::int32_t screenColumns = firstGridColumn - 1 + bytesPerRow * cellWidth;
inline constexpr std::int32_t screenLines = inputLineY + 1;

// The screen fits a terminal of this size; one that reports 0 by 0 has not said, and is trusted.
bool screenFits(std::int32_t columns, std::int32_t lines);

// ---- Primitives -----------------------------------------------------------------------
// Each draws on the screen model (see screenModel), which a flush sends to the terminal.

// Moves the cursor to column x, line y.
void gotoxy(ScreenModel& screen, std::int32_t x, std::int32_t y);

// Makes attribute the colours of everything written from now on; text already on the
// screen keeps its colours.
void setColor(ScreenModel& screen, std::int32_t attribute);

// Writes byte as two upper-case hexadecimal digits at the cursor.
void printHex(ScreenModel& screen, std::uint8_t byte);

// Writes number in decimal at the cursor, a minus sign first when it is negative.
void printNumber(ScreenModel& screen, std::int32_t number);

// ---- Page view ------------------------------------------------------------------------
// Each function leaves the colours at colorText.

// A cell of the page, by its row and column: the one that carries the highlight.
struct PageCell {
    std::int32_t row = 0;
    std::int32_t column = 0;
};

// Clears the screen in colorText and draws the column header and the row labels.
// The cursor ends at column 1, line 19.
void screenInit(Terminal& terminal);

// Draws the 128 cells of page (counted from 0): offsets below fileSize as data cells,
// the rest as filler cells (00 in colorPadding). No cell is highlighted.
// The cursor ends at column 5, line 19.
void printPage(ScreenModel& screen, std::int32_t page, const std::uint8_t* fileBuffer, std::int32_t fileSize);

// Moves the highlight from the cell highlighted (by its row and column: it is repainted
// in its ordinary form on this page, whichever page it was highlighted on) to cell (row,
// column) of page, in colorCursor. Returns the new cell's offset. The cursor ends just
// right of the new cell.
std::int32_t setCursor(ScreenModel& screen, PageCell highlighted, std::int32_t page, std::int32_t row,
                       std::int32_t column, const std::uint8_t* fileBuffer, std::int32_t fileSize);
