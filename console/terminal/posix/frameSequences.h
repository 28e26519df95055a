// The bytes that bring a terminal from what it was last sent to what the program has drawn
// (see screenModel), as few as it can: only cells that differ are written, the cursor is
// moved and the colours changed only where that is needed, and the cursor is left where
// the drawing left it. Escape sequences sent, all ECMA-48 / VT100, understood by every
// terminal emulator in use and by the Linux console:
//
//   CUP  ESC [ line ; column H     cursor position, both counted from 1 (ESC [ line H
//                                  for the first column)
//   CUF  ESC [ n C                 cursor n columns forward; a backspace goes one back
//   SGR  ESC [ 0 ; fg ; bg m       reset, then foreground 30-37 or 90-97 and background
//                                  40-47 or 100-107, where the colours the terminal has
//                                  are not known; where they are, only the part that
//                                  changes, ESC [ fg m or ESC [ bg m
//   SGR  ESC [ 0 m                 reset: the terminal's own colours
//   ED   ESC [ 2 J                 erase the whole screen in the current background; a
//                                  terminal without back-colour erase uses its default
//                                  background instead (see erasedColors)
//
// A line end scrolls the screen where the drawing scrolled it: at the bottom line, in the
// terminal's own colours, which give the new line the colours the drawing gave it. No
// other line end is sent, and nothing relies on a terminal wrapping text.
//
// Pure: cells in, bytes out.
#pragma once

#include "console/terminal/screenModel.h"

#include <string>
#include <string_view>

// Appends to bytes what turns a terminal showing sent into drawn, and makes sent what the
// terminal then shows: drawn's cells, its cursor, and the colours the terminal has. The
// clear and the scrolling that drawn records since the last frame are sent first, and
// spent. sent's colours are unknownColors where the terminal's are not known, its cursor
// line -1 where its place is not, and its cells unknownCell where they are not: a sent
// that knows nothing draws the whole screen. A cell that an erase left (erasedColors) is
// never written: a clear makes it.
void appendFrame(ScreenModel& drawn, ScreenModel& sent, ColorsAfter colorsAfter, std::string& bytes);

// What selects the terminal's own colours (SGR 0), for what must send it itself: a signal
// handler, which may not touch the screen model.
std::string_view defaultColorsSequence();
