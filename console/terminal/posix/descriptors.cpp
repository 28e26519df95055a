// The POSIX backend's descriptors of the terminal: our own open of the controlling
// terminal (/dev/tty), which keys are read from and its modes set on, the descriptor the
// screen is written through, and the one diagnostics are written through.
//
// None blocks where it is a terminal. Standard output and standard error usually do, and
// are file descriptions shared with the shell, which must never be made non-blocking: so
// the screen, and a standard error on a terminal, go through descriptors of our own, and
// a terminal that stops taking output (a suspended ssh client, a frozen window, flow
// control) leaves the program free to wait for room with the ending signals let through,
// as the key read waits for keys.

#include "console/terminal/posix/posixBackend.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The process's own, as its signal handlers must reach them: a fault or a resume gives
// the terminal its modes, and a fault its colours, whatever the program was doing.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
int terminalFd = -1;
// Standard output itself until the terminal is open, and when it cannot be opened afresh.
int screenFd = STDOUT_FILENO;
// Standard error itself until the terminal is open, and when it is no terminal or cannot
// be opened afresh.
int errorFd = STDERR_FILENO;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

bool isControllingTerminal(int fd) { return isatty(fd) && tcgetsid(fd) == getsid(0); }

bool sameDevice(int first, int second) {
    struct stat one {};
    struct stat other {};
    return fstat(first, &one) == 0 && fstat(second, &other) == 0 && S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode) &&
           one.st_rdev == other.st_rdev;
}

// A standard descriptor, when it is a terminal, opened afresh by its name, which gives a
// file description of our own; -1 when that is not possible (a device node we may not
// open, though we were handed it open).
int openTerminalAgain(int standard) {
    char name[PATH_MAX];
    if (!isatty(standard) || ttyname_r(standard, name, sizeof name) != 0) return -1;
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    // The name may have come to mean another device since the descriptor was opened.
    if (!sameDevice(fd, standard)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Where a standard descriptor's output goes once the terminal is open: our own descriptor
// of the controlling terminal when it is that, else the terminal it is opened afresh,
// else itself.
int ownDescriptorFor(int standard) {
    if (isControllingTerminal(standard)) return terminalFd;
    const int fd = openTerminalAgain(standard);
    return fd >= 0 ? fd : standard;
}

} // namespace

bool openTerminalDescriptors() {
    terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminalFd < 0) return false;
    screenFd = ownDescriptorFor(STDOUT_FILENO);
    // Usually the terminal standard output is on: one descriptor serves both.
    errorFd = sameDevice(STDERR_FILENO, STDOUT_FILENO) && screenFd != STDOUT_FILENO ? screenFd
                                                                                    : ownDescriptorFor(STDERR_FILENO);
    return true;
}

void closeTerminalDescriptors() {
    if (errorFd != screenFd && errorFd != terminalFd && errorFd != STDERR_FILENO) close(errorFd);
    if (screenFd != terminalFd && screenFd != STDOUT_FILENO) close(screenFd);
    if (terminalFd >= 0) close(terminalFd);
    terminalFd = -1;
    screenFd = STDOUT_FILENO;
    errorFd = STDERR_FILENO;
}

int terminalDescriptor() { return terminalFd; }

int outputDescriptor() { return screenFd; }

int errorDescriptor() { return errorFd; }

bool holdsTerminal() {
    if (terminalFd < 0) return true;
    const pid_t foreground = tcgetpgrp(terminalFd);
    return foreground < 0 || foreground == getpgrp();
}

// Our descriptor was opened through /dev/tty, whose device number is its own, so the
// test is the one a terminal answers only for its own session: whether it is the
// controlling terminal.
bool standardInputIsTheTerminal() { return isControllingTerminal(STDIN_FILENO); }
