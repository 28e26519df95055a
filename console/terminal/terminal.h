// The terminal layer as the rest of the program asks it: the console primitives, the page
// view and the editor use this and nothing else of the layer. Everything drawn goes into
// one model of the screen (screenModel), owned with the rest of the layer's state by one
// Terminal; a flush sends the terminal the difference between that and what it was last
// sent. Keys come typed (keys.h); a value is read as a token, by rules every system shares
// (tokenScanner). Each system's backend (posix/ or windows/, chosen at build time) answers
// what backend.h lists, and nothing here tells which one runs.
#pragma once

#include "console/terminal/keys.h"
#include "console/terminal/lineEditor.h"
#include "console/terminal/screenModel.h"

// What the backend keeps for a run (BackendState): the frames it has sent, the keys it has
// read and not yet delivered; each system's own, in the backend's folder, which the build
// names.
#include HEXPAGE_BACKEND_STATE

#include <cstddef>
#include <string>
#include <string_view>

// The terminal's size in columns and lines, as it reports it once terminalOpen has
// succeeded; 0 by 0 when it does not say.
struct TerminalSize {
    int columns = 0;
    int lines = 0;
};
TerminalSize terminalSize();

// Input buffered by hand so that end of input is never sticky: at a terminal, Ctrl-D
// ends one token read and the next read asks the supply again. What follows a token is
// the next read's, so the token read keeps this from one prompt to the next.
struct TokenInput {
    std::string bytes;
    std::size_t start = 0; // the first byte not yet taken
};

// All the terminal layer keeps for one run of the program, owned by the program's entry
// and passed to whatever draws or reads keys.
struct Terminal {
    ScreenModel screen = unknownScreen(1, 1); // what the program has drawn
    ScreenModel sent = unknownScreen(1, 1);   // what the terminal was last sent
    BackendState backend;
    TokenInput tokenInput; // standard input read for tokens and not yet taken
};

// ---- Output -------------------------------------------------------------------------
// Everything drawn goes into terminal.screen through the model's operations (moveCursor,
// selectColors, writeText) and this clear; nothing reaches the terminal but by a flush.

// Every cell blank in the colours selected, the cursor at the top left, the model made the
// terminal's size (the smallest screen that fits, where it does not say). Where the
// terminal's erase may leave cells in its default background (no back-colour erase, as
// GNU screen by default), the part of the screen in use (the top left columns by lines of
// used) is written blank cell by cell as well; the rest is left to the erase.
void terminalClearScreen(Terminal& terminal, TerminalSize used);

// The terminal may show anything now (its size changed, or another program used it while
// this one was stopped): the next frame assumes nothing of its cells, colours or cursor.
void forgetWhatWasSent(Terminal& terminal);

// Sends the terminal what differs between terminal.screen and what it was last sent, at
// once. The key read and the token read send it themselves before they wait.
void terminalFlush(Terminal& terminal);

// Sends bytes to standard output as they are, at once: what the program says where there
// is no screen (before it is drawn, or instead of it).
void sendToTerminal(std::string_view bytes);

// Sends text to standard error at once, not through the screen. Once the terminal is open
// it goes as the screen's output goes: a terminal, or a pipe, that takes nothing holds it
// up only until an ending signal comes, and then what is left is dropped. A console
// (Windows) is given the characters its UTF-8 spells, whatever its code page.
void terminalWriteError(std::string_view text);

// ---- Keys and tokens -----------------------------------------------------------------

// Opens the controlling terminal for key reads and puts it in raw input mode: no echo,
// no line editing, no signal keys, no translation of input. Output processing stays on,
// so a line end still returns to column 1. From then on a signal that ends the process
// only asks it to end (see endingSignal), and is acted on however the program waits,
// for keys or for a terminal that takes no output; a suspended process gives the
// terminal its modes back until it continues, and then takes its own again; a change of
// size, or a resume, is told by the reads (KeyRead::redraw); and a write past a file-size
// limit or to a terminal that has gone fails with an error instead of ending the
// process. A background job touches the terminal not at all: it waits, stopped, to be
// brought to the foreground, here and whenever it would read, write or change the
// modes, and once an ending signal came it writes nothing and changes no mode. False,
// with nothing changed, when the process has no controlling terminal, or is a
// background job that nothing could bring to the foreground.
bool terminalOpen(Terminal& terminal);

// True when standard output, where the screen is drawn, is a terminal.
bool outputIsTerminal();

// Gives the terminal back the input modes it had before terminalOpen, after sending the
// screen as drawn and its own colours for whatever comes after it (the screen stays as
// drawn), and after taking the answer to any question the backend still has out, which
// would otherwise reach whatever reads the terminal next. Safe to call more than once,
// and when terminalOpen failed. Whatever is drawn after it is flushed as it is.
void terminalRestore(Terminal& terminal);

enum class KeyRead {
    key,    // a key was typed
    redraw, // the terminal's size changed, or the program was resumed after a stop: the
            // whole screen must be drawn again
    ended,  // the terminal has gone away, or a signal asked the program to end
};

// The next key typed, whole: a named key or a plain key's byte (see keys.h), in key.
// After KeyRead::redraw the caller draws the screen again from its own state (whatever
// the terminal showed may be gone or out of place) and reads on. The screen is flushed
// when the read is about to wait, never before a key already typed is taken: a burst of
// keys is drawn once, as its last state.
KeyRead readKey(Terminal& terminal, Key& key);

// How far a token read has come.
struct TokenProgress {
    bool begun = false;     // the token's first character has been read
    std::size_t length = 0; // characters stored in the text so far, since the last piece
};

// The value prompt's input, kept by the caller from the prompt's start to its end: the
// line typed so far when standard input is the terminal (the caller sets its room, and
// shows shownLine of it when it draws the prompt again), and how far the token read has
// come.
struct PromptInput {
    LineEditor line;
    TokenProgress token;
};

// White space to the token read, as to the C library: space, tab, line feed, vertical
// tab, form feed and carriage return. A token ends at it, and the value conversion skips
// it before a token.
constexpr bool isTokenSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

enum class TokenRead {
    token,  // the text holds a token, or the last piece of one
    piece,  // the text is full and the token goes on: it holds the next capacity - 1 of
            // its characters, and a call with the same prompt input reads on. A caller
            // that reads no further leaves the rest of the token to the next prompt's read.
    none,   // input ended before a token, the prompt was left, or a signal asked the
            // program to end; the text is not to be used
    redraw, // as KeyRead::redraw: the caller draws the screen again, the prompt and the
            // line typed so far with it, and calls again with the same prompt input
};

// Reads one white-space-delimited token from standard input into text (capacity bytes,
// at least 2, zero-terminated), a piece of capacity - 1 characters at a time when it is
// longer. When standard input is the terminal, the line is edited and echoed as it is
// typed (Esc erases it, see lineEditor) and the read takes nothing past the end of the
// line that holds the token: keys typed after it stay queued for readKey. Otherwise
// the terminal is still watched while the read waits: Esc or Ctrl-D there leaves the
// prompt, and other keys typed meanwhile are dropped. Ctrl-C, Ctrl-\ and Ctrl-Z act as
// at any prompt.
TokenRead readToken(Terminal& terminal, PromptInput& prompt, char* text, std::size_t capacity);

// Where the window the program runs in closes as it ends (a console window of its own on
// Windows: a double click, a file dropped on the program), says so on a line of its own
// and waits for a key, so that what the program wrote last can be read. For a program
// ending with a message; never waits where a shell or a terminal outlives the program.
void waitBeforeWindowCloses();

// The signal that asked the program to end since terminalOpen, or 0. A hang-up that came
// because the terminal went away counts as the terminal going away: 0.
int endingSignal();

// Ends the process by the default action of signal number, so that its parent sees the
// status that signal conventionally gives (on Windows, where a console control event
// stands for the signal, the status the console gives a program it ends). Returns only if
// that action does not end it.
void endBySignal(int number);
