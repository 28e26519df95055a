// The POSIX backend's descriptors of the terminal: our own open of the controlling
// terminal (/dev/tty), which keys are read from and its modes set on, and the descriptor
// the screen is written through.
//
// Neither blocks. Standard output usually does, and is a file description shared with the
// shell, which must never be made non-blocking: so the screen goes through a descriptor of
// our own on the same terminal, and a terminal that stops taking output (a suspended ssh
// client, a frozen window, flow control) leaves the program free to wait for room with
// the ending signals let through, as the key read waits for keys.

#include "console/terminal/posix/posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int terminalFd = -1;
// Standard output itself until the terminal is open, and when it cannot be opened afresh.
int screenFd = STDOUT_FILENO;

bool isControllingTerminal(int fd) { return isatty(fd) && tcgetsid(fd) == getsid(0); }

bool sameDevice(int first, int second) {
    struct stat one {};
    struct stat other {};
    return fstat(first, &one) == 0 && fstat(second, &other) == 0 && S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode) &&
           one.st_rdev == other.st_rdev;
}

// Standard output, when it is a terminal, opened afresh by its name, which gives a file
// description of our own; -1 when that is not possible (a device node we may not open,
// though we were handed it open).
int openStandardOutputAgain() {
    char name[PATH_MAX];
    if (!isatty(STDOUT_FILENO) || ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return -1;
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    // The name may have come to mean another device since standard output was opened.
    if (!sameDevice(fd, STDOUT_FILENO)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool openTerminalDescriptors() {
    terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminalFd < 0) return false;
    if (isControllingTerminal(STDOUT_FILENO)) {
        screenFd = terminalFd;
    } else if (const int fd = openStandardOutputAgain(); fd >= 0) {
        screenFd = fd;
    }
    return true;
}

void closeTerminalDescriptors() {
    if (screenFd != terminalFd && screenFd != STDOUT_FILENO) close(screenFd);
    if (terminalFd >= 0) close(terminalFd);
    terminalFd = -1;
    screenFd = STDOUT_FILENO;
}

int terminalDescriptor() { return terminalFd; }

int outputDescriptor() { return screenFd; }

// Our descriptor was opened through /dev/tty, whose device number is its own, so the
// test is the one a terminal answers only for its own session: whether it is the
// controlling terminal.
bool standardInputIsTheTerminal() { return isControllingTerminal(STDIN_FILENO); }
