// What the POSIX backend's files share among themselves, besides what they supply to the
// layer (backend.h). Each keeps its own state and offers these to the others, and none
// calls back into a file that calls it: the descriptors (descriptors.cpp) depend on
// nothing, the modes (modes.cpp) on the descriptors, the signals (signals.cpp) on both,
// and the reads, the output and the start and end (reads.cpp, output.cpp, terminal.cpp)
// on any of them. Nothing outside the POSIX backend includes this.
#pragma once

#include "console/terminal/backend.h"

#include <cstdint>

#include <poll.h>

// ---- Output --------------------------------------------------------------------------

// Sends the frame, paced by the terminal's answers (see framePacing); returns how many
// milliseconds it is held, waiting for the terminal to have read the last, or -1 when
// nothing is held.
std::int64_t flushPaced(Terminal& terminal);

// Sends the last frame, with the colours in force (the terminal's own, for what comes
// after the program), unpaced.
void flushLastFrame(Terminal& terminal);

// A steady clock, in milliseconds.
std::int64_t nowInMilliseconds();

// ---- Reads ---------------------------------------------------------------------------

// Takes the answer to a question still out, if it comes within a short while, reading
// nothing typed after it: at the end, an answer would reach whatever reads the terminal
// next.
void awaitLastAnswer(Terminal& terminal);

// ---- Descriptors ----------------------------------------------------------------------

// Opens the controlling terminal; false when the process has none.
bool openTerminalDescriptors();
void closeTerminalDescriptors();

// Our own descriptor of the controlling terminal, or -1 before it is open.
int terminalDescriptor();

// Where the screen is written: once the terminal is open, a descriptor of our own that
// does not block on the terminal standard output names (the controlling terminal's, or
// another terminal opened afresh); standard output itself before that, or when it is not
// a terminal or cannot be opened again, and a write there may wait for room.
int outputDescriptor();

// Where diagnostics are written: once the terminal is open, when standard error is a
// terminal, a descriptor of our own on it that does not block (the screen's, when it is
// the same terminal); standard error itself before that, and when it is no terminal or
// cannot be opened again, and a write there may wait for room.
int errorDescriptor();

// True unless the program is a background job: the terminal then belongs to the
// foreground job, whose modes and screen are left alone. True as well before the terminal
// is open, and when the terminal does not say (it has gone away, which the call that
// follows learns). Safe in a signal handler.
bool holdsTerminal();

// ---- Modes --------------------------------------------------------------------------

// Learns the modes the terminal has now, to give them back at the end; false when it
// cannot. Nothing is changed yet.
bool takeTerminalModes();

// The raw modes of the key read.
void enterKeyModes();

// The terminal's suspend key (Ctrl-Z, unless its settings name another) in the modes it
// had before terminalOpen; 0 when they name none.
unsigned char suspendKey();

// The modes the terminal had before terminalOpen, for now (while the job is stopped, or
// as a fault ends it), and then ours again (the token read's or the key read's, whichever
// was in force), unless they were given back for good (giveModesBackForGood). Both are
// safe in a signal handler.
void giveModesBackForNow();
void takeModesAgain();

// ---- Signals ------------------------------------------------------------------------

// Catches the ending signals, the suspend signal, and those after which the screen must
// be drawn again (SIGCONT, SIGWINCH). From then on an ending signal only records that the
// program is to end.
void catchSignals();

// Stops the job the program runs in, as the terminal's suspend key does where the signal
// keys are on: SIGTSTP to the whole process group, which gives the terminal its modes
// back until the program continues (see catchSignals). In a process group that no shell
// controls the system drops the stop, and nothing changes.
void stopTheJob();

// True once the program may use the terminal: at once in the foreground; in the
// background, once it is brought to the foreground, for which it waits stopped, as the
// system stops a background job that touches its terminal (a shell shows it as stopped for
// tty output). False when an ending signal comes first, or when the program cannot be
// stopped: in a process group that no shell controls, which nothing would continue.
bool waitUntilForeground();

// True, once, after the terminal's size changed or the program was resumed since the
// last time it said so.
bool takeRedrawRequest();

enum class Wait {
    ready, // a descriptor is ready, or reports an end or an error that the call after tells
    timedOut,
    ending, // an ending signal came, before the wait or during it
    redraw, // the screen must be drawn again (taken: takeRedrawRequest says no more)
};

// Whether a request for a redraw ends a wait: a read's, so that the screen is drawn again
// before the person goes on; not an output's, which has a screen to finish first.
enum class Redraw { endsWait, waitsOn };

// Waits for what the descriptors ask (poll's events) for at most milliseconds, or
// without limit when that is negative, with the ending signals and those asking for a
// redraw let through: an ending one that came before the wait, or comes during it, ends
// it, and so does a request for a redraw when redraw says so.
Wait waitFor(pollfd* descriptors, nfds_t count, int milliseconds, Redraw redraw);
