// The value prompt's line editing, done by hexpage itself rather than by the terminal's
// canonical mode: the terminal would take every byte typed ahead into the line, keys
// meant for the key loop included, and cannot be told that Esc erases the line. Here
// the reader hands over one key at a time and stops at the line's end, so whatever was
// typed after it stays queued for the key read.
//
// Nothing typed moves the screen: the echo of a line longer than its room is cut at the
// edge of the room (the line itself is kept whole), and an Enter on a line that holds no
// token erases it and waits on, without going down a line.
//
// Pure: no input, no output. Each step says what to echo, and whether the line is done.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

// The most a line holds: far more than any value a person types or pastes, so that a
// value is taken whole, and yet a bound on what a key held down, or a paste without end,
// costs. What is typed beyond it is dropped.
inline constexpr std::size_t lineCapacity = std::size_t{1} << 20;

// The editing characters, as the terminal's own settings name them (VERASE, VKILL,
// VWERASE, VEOF). Backspace and Delete erase whatever the settings say, since terminals
// disagree on which of the two the Backspace key sends.
struct LineEditingKeys {
    unsigned char erase = 0x7f;
    unsigned char kill = 0x15;      // Ctrl-U
    unsigned char wordErase = 0x17; // Ctrl-W
    unsigned char endOfFile = 0x04; // Ctrl-D
    // The Windows console's end of input, Ctrl-Z then Enter: the key marks the line's end
    // (shown as ^Z), and Enter then ends the input when the line holds no token, or ends
    // the line as usual when it does. Until Enter, erasing takes the mark back, and other
    // keys add nothing. 0 where there is no such key.
    unsigned char endOfFileMark = 0;
};

struct LineEditor {
    LineEditingKeys keys;
    std::string line; // typed and not erased
    // The cells the echo may take, from where the line starts: the echo shows the line's
    // start, as many whole characters as fit (an ASCII character taking one cell, any
    // other counted as two, as a wide one takes), a tab as a blank.
    std::size_t room = std::numeric_limits<std::size_t>::max();
    bool marked = false; // endOfFileMark typed at the end of the line
};

enum class LineState {
    editing,    // the line goes on
    ended,      // Enter (or end of file after a token): the line is in LineStep::line
    inputEnded, // end of file on an empty line: no more input
};

struct LineStep {
    LineState state = LineState::editing;
    std::string echo; // what the screen shows for this key
    std::string line; // the finished line, without its line end, once state is ended
};

// A plain key's byte.
LineStep typeByte(LineEditor& editor, unsigned char byte);

// The Esc key: the line typed so far is erased and the prompt keeps waiting.
LineStep typeEscape(LineEditor& editor);

// What the screen shows of the line typed so far, for drawing it again.
std::string shownLine(const LineEditor& editor);
