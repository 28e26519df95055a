// The POSIX backend's word on the terminal's size.

#include "console/terminal/posix/posixBackend.h"

#include <sys/ioctl.h>

TerminalSize terminalSize() {
    winsize size{};
    if (terminalDescriptor() < 0 || ioctl(terminalDescriptor(), TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row};
}
