// The screen as the program draws it: a grid of character cells, each a character and its
// colours, with the cursor and the colours in force. Every drawing operation writes here,
// and nothing else; what reaches the terminal is the difference between this and a second
// grid of the same kind that holds what the terminal was last sent (see frameSequences and
// each backend's flush).
//
// Text is taken as a terminal takes it, autowrap and output processing on: a character
// goes at the cursor in the colours in force and moves the cursor right; one written into
// the last column leaves the cursor there until the next, which goes on the next line; a
// line end (a terminal's output processing makes it a return as well) goes to the first
// column of the next line, and below the last line scrolls the screen up, the new line
// blank in the terminal's own colours; a return goes to the first column, a backspace one
// column back. A character beyond ASCII is its UTF-8 bytes, as a terminal reads them
// (a lead byte and the continuation bytes it calls for; a stray byte stands alone), and
// takes two cells where the terminal gives it two (East Asian wide and full-width forms);
// writing over either half of such a character blanks the other, as terminals do.
//
// Pure: cells in, cells out. Coordinates count from 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A console attribute word (bits 0-3 the foreground, bits 4-7 the background, each a sum
// of 1 blue, 2 green, 4 red and 8 bright), or one of the values above them.
using CellColors = std::uint16_t;
inline constexpr CellColors consoleColorBits = 0xff;
inline constexpr CellColors ownColors = 0x100; // the terminal's own colours
// A blank as the terminal's erase left it, where an erase paints in colours it does not
// say (the colours selected, or its own where it lacks back-colour erase): only another
// erase of the same kind makes such a cell again.
inline constexpr CellColors erasedColors = 0x200;
inline constexpr CellColors unknownColors = 0x400; // what the terminal shows is not known

// One character's UTF-8 bytes, the first in the low byte.
inline constexpr std::uint32_t blankGlyph = ' ';
inline constexpr std::uint32_t continuationGlyph = 0; // the right half of a wide character
inline constexpr std::uint32_t unknownGlyph = 0xffffffff;

struct ScreenCell {
    std::uint32_t glyph = blankGlyph;
    CellColors colors = ownColors;
    bool operator==(const ScreenCell&) const = default;
};

// Never equal to a cell drawn: a terminal's cell whose content is not known.
inline constexpr ScreenCell unknownCell{unknownGlyph, unknownColors};

struct ScreenLine {
    std::vector<ScreenCell> cells; // from the first column; every cell past them is fill
    ScreenCell fill;
};

// Text written in one stretch, in the colours it was written in.
struct WrittenText {
    CellColors colors = ownColors;
    std::string text;
};

// As many lines as a screen is given: a terminal that reports more is drawn on as if it
// had these, since nothing hexpage writes goes near its bottom.
inline constexpr int mostScreenLines = 1024;

struct ScreenModel {
    int columns = 0;
    int lines = 0;
    std::vector<ScreenLine> rows; // one a line
    int column = 0;               // the cursor; line -1 until it is placed (for a terminal: where it is not known)
    int line = 0;
    bool wrapPending = false;      // a character stands in the last column: the next goes on the next line
    CellColors colors = ownColors; // for the text written next
    // What happened to the whole screen since it was last sent.
    bool cleared = false;
    CellColors clearColors = ownColors; // the colours it cleared in
    ScreenCell clearFill;               // what it left in every cell it did not paint
    int scrolled = 0;                   // lines scrolled off the top since then
    // The text written since then, in order, as long as nothing else was drawn (no move,
    // no clear): text that flows on from where the cursor stood, which a terminal given
    // it as it stands shows as drawn, scrolling and all.
    std::vector<WrittenText> written;
    bool writtenAlone = true;
};

// A screen of that size (at least 1 by 1, and no more lines than mostScreenLines) whose
// every cell is not known, nor where its cursor stands, nor its colours: what a terminal
// shows before anything is drawn on it. Text written before the cursor is placed starts at
// the top left.
ScreenModel unknownScreen(int columns, int lines);

// To that size, the cells that still fit kept and the cursor brought inside.
void resizeScreen(ScreenModel& screen, int columns, int lines);

// The cursor to that cell, brought inside the screen as a terminal brings it.
void moveCursor(ScreenModel& screen, int column, int line);

// The colours of whatever is written from now on.
void selectColors(ScreenModel& screen, CellColors colors);

// Text at the cursor, as a terminal writes it (see above). Other control characters, which
// the program never writes, are passed over.
void writeText(ScreenModel& screen, std::string_view text);

// Whether the two show the same cells (past a line's cells, its fill).
bool sameCells(const ScreenModel& one, const ScreenModel& other);

// How far along a line two screens' cells may differ: the whole width where the lines'
// fills differ, else as far as the longer of them holds cells of its own.
int differingExtent(const ScreenLine& one, const ScreenLine& other, int columns);

// Whether a frame writes the drawn cell where the terminal shows sent: where the two
// differ, but for a blank an erase left (erasedColors), which only another erase makes.
bool cellDiffers(ScreenCell drawn, ScreenCell sent);

// The colours a frame leaves the terminal with.
enum class ColorsAfter {
    asLeft,  // whatever the last cell written needed: the next frame changes them as it needs
    inForce, // those the drawing has in force, for whatever comes after the frame
};

// Whether a frame has anything to send to a terminal showing sent for it to show drawn:
// a clear or a scroll drawn since, another size, the cursor elsewhere, the colours in force
// when they are to be left so, or a cell (see cellDiffers).
bool frameDiffers(const ScreenModel& drawn, const ScreenModel& sent, ColorsAfter colorsAfter);

// A frame has reached the terminal: sent shows drawn's cells, and drawn's account of what
// happened to the whole screen since (a clear, a scroll, a stretch of written text) begins
// again. Where the terminal's cursor stands and which colours it has are the backend's to
// set, since the frame's bytes may leave them elsewhere than drawn has them.
void frameSent(ScreenModel& drawn, ScreenModel& sent);

// Every cell blank in the colours in force, the cursor at the top left. exact: the
// terminal's erase paints every cell in those colours; otherwise it may not (see
// erasedColors), and only the top left paintedColumns by paintedLines, which the caller
// needs in those colours, are painted blank.
void clearScreen(ScreenModel& screen, bool exact, int paintedColumns, int paintedLines);

ScreenCell cellAt(const ScreenLine& line, int column);

// How far line (from 0) holds anything drawn: one past its last cell that is not as the
// last clear left every cell it did not paint (its fill); 0 when no cell is.
int drawnExtent(const ScreenModel& screen, int line);

// How many cells the character takes, 1 or 2; and how many bytes it has.
int glyphWidth(std::uint32_t glyph);
int glyphLength(std::uint32_t glyph);
