// What the Windows backend's files share among themselves, besides what they supply to
// the layer (backend.h). Each keeps its own state and offers these to the others: the
// console (handles.cpp) depends on nothing, the control events (controlHandler.cpp) on the
// console, and the reads, the output, standard error, the start and end and the wait
// before a window closes (reads.cpp, output.cpp, errorOutput.cpp, terminal.cpp,
// closingWindow.cpp) on either. Nothing outside the Windows backend includes this.
#pragma once

#include "console/terminal/backend.h"

#include <cstdint>

#include <windows.h>

// ---- Console ----------------------------------------------------------------------------

// True when handle is a console's, whose modes are then in modes.
bool isConsole(HANDLE handle, DWORD& modes);
bool isConsole(HANDLE handle);

// Opens the console's input, whatever standard input is, and learns the modes of it and
// of standard output when that is a console too, to give them back at the end; false,
// with nothing changed, when the process has no console.
bool openConsole();

// The console's input, once open.
HANDLE consoleInput();

// Standard output when it is a console, or INVALID_HANDLE_VALUE.
HANDLE consoleOutput();
inline bool drawsOnConsole() { return consoleOutput() != INVALID_HANDLE_VALUE; }

// The text attribute the console had when it was opened: its own colours.
std::uint16_t consoleOwnAttributes();

// The modes of the key read.
void enterKeyModes();

// ---- Control events ---------------------------------------------------------------------

// From now on close, Ctrl-C, Ctrl-Break, logoff and shutdown only record that the program
// is to end (see controlEvents) and wake a read of the console's input.
void catchControlEvents();

// How many control events have come, so that a wait can tell a new one; and whether one
// of them closes the window (close, logoff, shutdown), which the system ends the process
// with shortly.
int controlEventsCaught();
bool windowClosing();

// ReadFile on a file or pipe that cannot be waited on, given up when a control event asks
// the program to end, before the read or during it; false then, and when the read fails.
bool readCancellably(HANDLE file, unsigned char* bytes, DWORD capacity, DWORD& count);

// ---- Output ---------------------------------------------------------------------------

// Draws what differs between terminal.screen and what the console shows, with the colours
// left as given (see ColorsAfter).
void sendFrame(Terminal& terminal, ColorsAfter colorsAfter);

// ---- Reads ------------------------------------------------------------------------------

// The window's size as the screen is first drawn for it; a read tells a change from it.
void rememberDrawnSize(Terminal& terminal);

// ---- The window -------------------------------------------------------------------------

// Where the window's view of a buffer wider than it starts, across, on the console screen
// is a handle to; 0 where it cannot be learned.
int viewLeft(HANDLE screen);

// Puts the view back to start at left across, where the console moved it to follow a
// cursor that text took past the window's right edge: that hides the start of every line.
void keepViewLeft(HANDLE screen, int left);
