// The POSIX backend's descriptors of the terminal: our own open of the controlling
// terminal (/dev/tty), which keys are read from and its modes set on. It does not block,
// and since it is a file description of our own, that changes nothing for the shell or
// anyone else sharing standard input or output.

#include "console/terminal/posix.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int terminalFd = -1;

} // namespace

bool openTerminalDescriptors() {
    terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    return terminalFd >= 0;
}

void closeTerminalDescriptors() {
    if (terminalFd >= 0) close(terminalFd);
    terminalFd = -1;
}

int terminalDescriptor() { return terminalFd; }

// Our descriptor was opened through /dev/tty, whose device number is its own, so the
// test is the one a terminal answers only for its own session: whether it is the
// controlling terminal.
bool standardInputIsTheTerminal() { return isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) == getsid(0); }
