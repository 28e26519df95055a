// The POSIX backend's terminal modes: opening the controlling terminal, the raw modes of
// the key read, the modes of the token read, and giving the terminal back the modes it
// had.
//
// Keys come from the controlling terminal (/dev/tty) through our own open of it, which
// does not block; standard input and output keep theirs.

#include "console/terminal/terminal.h"

#include "console/terminal/posix.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set once the modes below are known.
int terminalFd = -1;
termios originalModes;
termios keyModes;
termios tokenModes;

// Read by the suspend signal's handler, to know which of our modes to put back.
volatile std::sig_atomic_t tokenModeActive = 0;

void setModes(const termios& modes) {
    if (terminalFd >= 0) tcsetattr(terminalFd, TCSANOW, &modes);
}

// No echo, no line editing, no signal keys, no translation of input.
termios rawModes() {
    termios modes = originalModes;
    modes.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
    modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Raw, with the signal keys the person is used to at a line.
termios tokenReadModes() {
    termios modes = rawModes();
    modes.c_lflag |= ISIG;
    return modes;
}

// Standard input is the very terminal the keys come from, not a file, a pipe or another
// terminal. Our descriptor was opened through /dev/tty, whose device number is its own,
// so the test is the one a terminal answers only for its own session: whether it is the
// controlling terminal.
bool standardInputIsOurTerminal() { return isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) == getsid(0); }

} // namespace

int terminalDescriptor() { return terminalFd; }

bool enterTokenModes() {
    if (terminalFd < 0 || !standardInputIsOurTerminal()) return false;
    tokenModeActive = 1;
    setModes(tokenModes);
    return true;
}

void leaveTokenModes() {
    tokenModeActive = 0;
    setModes(keyModes);
}

LineEditingKeys lineEditingKeys() {
    return {originalModes.c_cc[VERASE], originalModes.c_cc[VKILL], originalModes.c_cc[VWERASE],
            originalModes.c_cc[VEOF]};
}

void giveModesBack() { setModes(originalModes); }

void takeModesAgain() { setModes(tokenModeActive ? tokenModes : keyModes); }

bool terminalOpen() {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    if (tcgetattr(fd, &originalModes) != 0) {
        close(fd);
        return false;
    }
    keyModes = rawModes();
    tokenModes = tokenReadModes();
    terminalFd = fd;
    catchSignals();
    setModes(keyModes);
    return true;
}

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

void terminalRestore() {
    terminalFlush();
    setModes(originalModes);
}
