// The editor's whole screen: the page view for the cursor model, drawn whole at start and
// again whenever the terminal asks for it (a resize, a resume); the status line; and the
// size message shown instead while the terminal is too small for the screen.
#pragma once

#include "console/terminal/terminal.h"
#include "editor/cursorModel.h"
#include "editor/files/fileBuffer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "Page: n" on the status line, written over what stood there.
void drawStatusLine(ScreenModel& screen, std::int32_t page);

// The frame, the page in view and its highlighted cell, drawn whole for the cursor model:
// what a step or a page turn leaves on the screen, drawn in one go. The cursor ends just
// right of the highlighted cell.
void drawScreen(Terminal& terminal, const EditedFile& file, const CursorModel& cursor);

// What a terminal too small for the screen is told.
std::string sizeNeededMessage();

// text in lines of at most width characters, broken at blanks, each word whole on one
// line; only a word longer than a line is broken, where the line ends. One line, as it
// is, when width is 0 or less.
std::vector<std::string> wrapWords(std::string_view text, int width);

enum class Redrawn {
    drawn, // the screen is drawn: frame, page, highlight and status line
    quit,  // Esc, while the terminal was too small
    ended, // key input ended, while the terminal was too small
};

// Draws the whole screen again for the page and cursor in view, and the status line; the
// page count is not written again. While the terminal is too small for the screen, it
// shows the size message alone, in the terminal's own colours, and waits until it fits:
// Esc quits, and any other key is dropped, since nothing may act on a screen that is not
// shown.
Redrawn redrawScreen(Terminal& terminal, const EditedFile& file, const CursorModel& cursor);
