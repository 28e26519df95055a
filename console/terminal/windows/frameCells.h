// The Windows console's cells for a frame, worked out from the screen model: which cells
// changed, what a console cell holds for each, and the lines the console is given as text.
//
// A console cell holds one UTF-16 unit. A character that is not one unit, or that the model
// gives two cells, is the console's to place, and consoles disagree on how many cells it
// takes: a Windows console gives an East Asian wide character two, as the model does,
// Wine's one. So a line that holds such a character, or held one when it was last sent,
// is never written cell by cell, which would leave a gap or an overlap in it: from its
// first cell that changed, or its first such character where that comes earlier, to the
// end of what the model knows of it, it goes as text, in runs of one colour, and the
// console places every character. Where the console gives characters fewer cells than the
// model, the text ends short of where the model's line ends: as many cells as it can fall
// short by are blanked first, so that nothing stale is left behind it.
//
// Pure and free of the system's headers, so it is tested on any system.
#pragma once

#include "console/terminal/screenModel.h"

#include <string>
#include <vector>

// The rectangle that holds every cell that differs, lines and columns from 0, both ends
// included; bottom below top when nothing does.
struct CellBlock {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
};

// The cells of drawn that differ from sent within the first columns and lines; a wide
// character and its right half go together.
CellBlock changedCells(const ScreenModel& drawn, const ScreenModel& sent, int columns, int lines);

// Whether the model knows what the cell shows; where it does not, the console keeps what
// it has.
bool knownCell(ScreenCell cell);

// The UTF-16 unit a console cell holds for glyph, or 0 where the console must place the
// glyph itself: a character the model gives two cells, or one beyond the basic plane.
// Bytes that spell no character are the replacement character, in a cell of their own.
char16_t cellCharacter(std::uint32_t glyph);

// Whether the console lays the line out itself, within its first columns: a character it
// must place stands on it, as drawn or as it was last sent. A frame's cell write leaves
// such a line as the console has it.
bool laidOutByTheConsole(const ScreenLine& drawnLine, const ScreenLine& sentLine, int columns);

// Characters in one set of colours, as the console is given them.
struct TextRun {
    CellColors colors = ownColors;
    std::u16string text;
};

// One line of a frame given to the console as text: the cells from blankColumn up to
// blankEnd blanked in blankColors, then the runs written from column on.
struct TextLine {
    int line = 0;
    int column = 0;
    std::vector<TextRun> runs;
    int blankColumn = 0;
    int blankEnd = 0;
    CellColors blankColors = ownColors;
};

// The lines of changed, top to bottom, that the console lays out itself and that have a
// cell that changed, within the first columns.
std::vector<TextLine> textLines(const ScreenModel& drawn, const ScreenModel& sent, const CellBlock& changed,
                                int columns);
