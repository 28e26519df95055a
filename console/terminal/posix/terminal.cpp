// The POSIX backend's start and end: the terminal opened, its modes taken and the signals
// caught, and at the end the last frame sent and no answer left owing.

#include "console/terminal/posix/posixBackend.h"

#include <unistd.h>

bool terminalOpen(Terminal& terminal) {
    if (!openTerminalDescriptors()) return false;
    catchSignals();
    // A background job waits, stopped, to be brought to the foreground before it touches
    // the terminal; an ending signal meanwhile ends it without having touched it at all.
    // The modes to give back are those the terminal has once the program holds it: a
    // shell that brings a job back sets the job's own first.
    if ((!waitUntilForeground() && !endingRequested()) || !takeTerminalModes()) {
        closeTerminalDescriptors();
        return false;
    }
    enterKeyModes();
    // An answer comes only from the terminal keys are read from: the screen written on
    // another would get it as typed input.
    if (outputDescriptor() != terminalDescriptor()) terminal.backend.pacing.answers = Answers::none;
    return true;
}

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

void sendLastFrame(Terminal& terminal) {
    flushLastFrame(terminal);
    awaitLastAnswer(terminal);
    // The terminal is the shell's again: an answer would reach it.
    terminal.backend.pacing.answers = Answers::none;
}

// A terminal outlives the program, and shows what it wrote.
void waitBeforeWindowCloses() {}
