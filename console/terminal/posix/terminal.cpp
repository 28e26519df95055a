// The POSIX backend's start and end: the terminal opened, its modes taken and the signals
// caught, and at the end the terminal handed back as it was.

#include "console/terminal/terminal.h"

#include "console/terminal/posix/posix.h"

#include <unistd.h>

bool terminalOpen() {
    if (!openTerminalDescriptors()) return false;
    if (!takeTerminalModes()) {
        closeTerminalDescriptors();
        return false;
    }
    catchSignals();
    enterKeyModes();
    return true;
}

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

void terminalRestore() {
    terminalDefaultColors();
    terminalFlush();
    handModesBack();
}

// A terminal outlives the program, and shows what it wrote.
void waitBeforeWindowCloses() {}
