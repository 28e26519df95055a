// The editor's whole screen: the status line, the screen drawn again from the editor's
// state when the terminal asks for it (a resize, a resume), and the size message shown
// instead while the terminal is too small for it.
#pragma once

#include "editor/cursorModel.h"
#include "editor/files/fileBuffer.h"

#include <cstdint>
#include <string>

// "Page: n" on the status line, written over what stood there.
void drawStatusLine(std::int32_t page);

// What a terminal too small for the screen is told.
std::string sizeNeededMessage();

enum class Redrawn {
    drawn, // the screen is drawn: frame, page, highlight and status line
    quit,  // Esc, while the terminal was too small
    ended, // key input ended, while the terminal was too small
};

// Draws the whole screen again for the page and cursor in view; the page count is not
// written again. While the terminal is too small for the screen, it shows the size
// message alone, in the terminal's own colours, and waits until it fits: Esc quits, and
// any other key is dropped, since nothing may act on a screen that is not shown.
Redrawn redrawScreen(const EditedFile& file, const CursorModel& cursor);
