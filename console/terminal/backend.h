// What a system's backend supplies to the terminal layer, and nothing else. A backend
// (posix/ or windows/, chosen at build time) defines every call below and reaches the
// layer through this header alone, with the pure vocabularies it includes.
//
// The first calls are the program's own, which the backend answers itself: terminal.h
// says what each must do. The rest are hooks, for the steps every system shares, written
// once above the backends: the clear (output.cpp), the end (restore.cpp) and the token
// read (tokenRead.cpp).
#pragma once

#include "console/terminal/lineEditor.h"
#include "console/terminal/terminal.h"
#include "console/terminal/tokenScanner.h"

#include <string>
#include <string_view>

// ---- The program's calls that the backend answers (see terminal.h) ---------------------

bool terminalOpen(Terminal& terminal);
bool outputIsTerminal();
TerminalSize terminalSize();
void terminalFlush(Terminal& terminal);
void sendToTerminal(std::string_view bytes);
void terminalWriteError(std::string_view text);
KeyRead readKey(Terminal& terminal, Key& key);
void waitBeforeWindowCloses();
int endingSignal();
void endBySignal(int number);

// ---- For the clear ----------------------------------------------------------------------

// Whether the terminal's erase paints every cell in the colours selected (as the Windows
// console's does), rather than perhaps in its default background.
bool eraseUsesSelectedColors();

// ---- For the end --------------------------------------------------------------------------

// Sends the screen as drawn, with the colours in force (the terminal's own, for whatever
// comes after the program), and takes what the terminal still owes an answer to, which
// would otherwise reach whatever reads the terminal next. Safe when terminalOpen failed.
void sendLastFrame(Terminal& terminal);

// Gives the terminal back, for good, the modes it had before terminalOpen, and whatever
// else of its own the backend changed (the Windows console's text attribute): the program
// reads no more keys, so nothing takes them again, a resume included. Safe to call more
// than once, and when terminalOpen failed.
void giveModesBackForGood();

// ---- For the token read ---------------------------------------------------------------------

// True once a signal (on Windows, a console control event) has asked the program to end.
// A look in memory, cheap enough for every key.
bool endingRequested();

// The modes of the token read, from before the prompt shows to the end of the read: the
// key read's, but for the signal keys, on, so that Ctrl-C (and on POSIX Ctrl-\ and
// Ctrl-Z) act as at any prompt, whether the line is typed here or the value comes from
// elsewhere. leaveTokenModes goes back to the key read's.
void enterTokenModes();
void leaveTokenModes();

// The keys that edit the line at the prompt: the terminal's own settings where it has
// them, the system's usual ones where it does not.
LineEditingKeys lineEditingKeys();

// Standard input is the very terminal the keys come from, not a file, a pipe or another
// terminal: the token read then edits the line itself, from the keys readKey delivers.
bool standardInputIsTheTerminal();

// The token read's supply (see tokenScanner) when standard input is not the terminal:
// what standard input has next, read as it comes. The terminal is still the program's
// while the read waits: an ending, a redraw, and the keys there that leave the prompt
// (Esc, or the end-of-file key, where the backend can tell them) end the wait.
Supply readRedirectedInput(Terminal& terminal, LineEditor& line, std::string& bytes);

// A token read begins that goes on with no token begun: what the backend keeps for the
// reads of one token (the POSIX watch of the terminal for Esc) starts afresh. A read that
// goes on with the next piece of a token, or after a redraw in the middle of one, keeps it.
void beginTokenRead(Terminal& terminal);
