// The terminal layer's whole contract: what the console primitives and the editor may
// ask of the terminal, and what each system's backend supplies to the code every system
// shares. One buffer collects the output (output.cpp) and the token read's rules are
// shared (tokenScanner); the backend (posix/ or windows/, chosen at build time) sends the
// bytes, reads keys and tokens, and keeps the terminal's modes and signals. The key read
// delivers the key stream described in keys.h.
#pragma once

#include "console/terminal/keys.h"
#include "console/terminal/lineEditor.h"

#include <cstddef>
#include <string_view>

// ---- Output -------------------------------------------------------------------------

// Appends to the pending output; nothing reaches the terminal before terminalFlush.
void terminalWrite(std::string_view text);
void terminalPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends all pending output with as few writes as the terminal accepts (one, normally).
// Output to a terminal that has gone away is dropped rather than retried.
void terminalFlush();

// Sends text to standard error at once, not through the pending output. Once the
// terminal is open it goes as the screen's output goes: a terminal, or a pipe, that takes
// nothing holds it up only until an ending signal comes, and then what is left is dropped.
// A console (Windows) is given the characters its UTF-8 spells, whatever its code page.
void terminalWriteError(std::string_view text);

// Cursor to column x, line y, both counted from 1.
void terminalMoveCursor(int x, int y);

// Colours of the text written from now on, as ANSI colour numbers 0 to 7 (black, red,
// green, yellow, blue, magenta, cyan, white) with a bright flag each.
void terminalSelectColors(int foreground, bool brightForeground, int background, bool brightBackground);

// The terminal's own colours for the text written from now on, unless they are in force
// already (nothing is sent then).
void terminalDefaultColors();

// The terminal's size in columns and lines, as it reports it once terminalOpen has
// succeeded; 0 by 0 when it does not say.
struct TerminalSize {
    int columns = 0;
    int lines = 0;
};
TerminalSize terminalSize();

// Every cell blank in the background now selected, the cursor at the top left. Where the
// terminal's erase may leave cells in its default background (no back-colour erase, as
// GNU screen by default), each cell of the part of the screen in use (the top left
// columns by lines of used) is written blank as well; the rest is left to the erase.
void terminalClearScreen(TerminalSize used);

// ---- Keys and tokens -----------------------------------------------------------------

// Opens the controlling terminal for key reads and puts it in raw input mode: no echo,
// no line editing, no signal keys, no translation of input. Output processing stays on,
// so a line end still returns to column 1. From then on a signal that ends the process
// only asks it to end (see endingSignal), and is acted on however the program waits,
// for keys or for a terminal that takes no output; a suspended process gives the
// terminal its modes back until it continues, and then takes its own again; a change of
// size, or a resume, is told by the reads (screenChanged); and a write past a file-size
// limit or to a terminal that has gone fails with an error instead of ending the
// process. A background job touches the terminal not at all: it waits, stopped, to be
// brought to the foreground, here and whenever it would read, write or change the
// modes, and once an ending signal came it writes nothing and changes no mode. False,
// with nothing changed, when the process has no controlling terminal, or is a
// background job that nothing could bring to the foreground.
bool terminalOpen();

// True when standard output, where the screen is drawn, is a terminal.
bool outputIsTerminal();

// Gives the terminal back the input modes it had before terminalOpen, after sending any
// pending output, and its own colours for whatever comes after it (the screen stays as
// drawn). Safe to call more than once, and when terminalOpen failed.
void terminalRestore();

// What readKeyByte gives besides a byte of the key stream.
inline constexpr int keyStreamEnded = -1; // the terminal has gone away, or a signal asked the program to end
inline constexpr int screenChanged = -2;  // the terminal's size changed, or the program was resumed
                                          // after a stop: the whole screen must be drawn again

// The next byte of the key stream: a plain key's byte, or the prefix and then the code of
// an extended key on two calls; or keyStreamEnded, or screenChanged, after which the
// caller draws the screen again from its own state (whatever the terminal showed may be
// gone or out of place) and reads on. Pending output is sent before the read waits, not
// before a key already typed is taken, unless it has grown past what one write should
// carry.
int readKeyByte();

// How far a token read has come.
struct TokenProgress {
    bool begun = false;      // the token's first character has been read
    std::size_t length = 0;  // characters stored in the text so far
    std::size_t scanned = 0; // characters of the token read so far, stored or dropped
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
// tab, form feed and carriage return. A token ends at it, and hexValue skips it.
constexpr bool isTokenSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

enum class TokenRead {
    token,  // the text holds a token
    none,   // input ended before a token, the prompt was left, or a signal asked the
            // program to end; the text is not to be used
    redraw, // as screenChanged: the caller draws the screen again, the prompt and the
            // line typed so far with it, and calls again with the same prompt input
};

// Reads one white-space-delimited token from standard input into text (capacity bytes,
// zero-terminated), taking at most capacity - 1 characters and dropping the rest of a
// longer token (a token ends after 4095 characters, as a terminal's line). When standard
// input is the terminal, the line is edited and echoed as it is typed (Esc erases it, see
// lineEditor) and the read takes nothing past the end of the line that holds the token:
// keys typed after it stay queued for readKeyByte. Otherwise the terminal is still watched
// while the read waits: Esc or Ctrl-D there leaves the prompt, and other keys typed
// meanwhile are dropped. Ctrl-C, Ctrl-\ and Ctrl-Z act as at any prompt.
TokenRead readToken(PromptInput& prompt, char* text, std::size_t capacity);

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

// ---- What each backend supplies to the shared code ------------------------------------
// Used only inside the terminal layer.

enum class KeyRead {
    key,
    redraw, // the screen must be drawn again first (screenChanged)
    ended,  // the terminal has gone away, or a signal asked the program to end
};

// The next whole key, one byte or a prefix and a code, waiting for it as readKeyByte
// says; readKeyByte (keyStream.cpp) hands it on a byte a call.
KeyRead readKey(KeyBytes& key);

// Sends bytes to standard output, in as few writes as it accepts (one, normally), and
// returns when all are sent or the output has gone away, which drops what is left.
void sendToTerminal(std::string_view bytes);

// The screen a clear must also write blank cell by cell: the terminal's size where its
// erase may leave the default background, 0 by 0 where the erase itself paints every
// cell in the colours selected.
TerminalSize sizeToPaintOnClear();

// ---- What the shared output offers the backends ----------------------------------------

// Sends the pending output once it has grown past what one write should carry: a key read
// that lets output gather while keys are queued calls it between keys, so that a burst
// that never lets the read wait cannot grow the output without bound.
void flushWhenFull();

// What terminalDefaultColors sends, for a backend that must send it itself, in a signal
// handler.
std::string_view defaultColorsSequence();
