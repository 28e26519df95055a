// The POSIX backend's terminal modes: the raw modes of the key read, the modes of the
// token read, and giving the terminal back the modes it had. Nothing else: the terminal
// is opened in descriptors.cpp, and the signals that call for the modes to be given
// back and taken again are caught in signals.cpp.

#include "console/terminal/posix/posixBackend.h"

#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace {

// The process's own, as the signal handlers put these modes back (see signals.cpp).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
// The terminal whose modes are below, once they are known; -1 before.
int modesFd = -1;
termios originalModes;
termios keyModes;
termios tokenModes;

// Read by the signal handlers, to know which of our modes to put back, if any.
volatile std::sig_atomic_t tokenModeActive = 0;
volatile std::sig_atomic_t givenBackForGood = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// A terminal that refuses modes has gone away, and the reads learn that next; there is
// nothing else to try, so only an interrupted call is made again. A background job
// changes nothing: the terminal is the foreground job's, and the modes it found were given
// back when it was stopped; a resume in the foreground sets its own again. Should the
// terminal pass to another job between the look and the change, the change is made rather
// than the program stopped in the middle of it. Safe in a signal handler.
void setModes(const termios& modes) {
    if (modesFd < 0 || !holdsTerminal()) return;
    sigset_t outputStop, outside;
    sigemptyset(&outputStop);
    sigaddset(&outputStop, SIGTTOU);
    sigprocmask(SIG_BLOCK, &outputStop, &outside);
    int result;
    do {
        result = tcsetattr(modesFd, TCSANOW, &modes);
    } while (result != 0 && errno == EINTR);
    sigprocmask(SIG_SETMASK, &outside, nullptr);
}

// No echo, no line editing, no signal keys, no translation of input.
termios rawModes() {
    termios modes = originalModes;
    modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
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

} // namespace

bool takeTerminalModes() {
    const int fd = terminalDescriptor();
    if (fd < 0 || tcgetattr(fd, &originalModes) != 0) return false;
    keyModes = rawModes();
    tokenModes = tokenReadModes();
    modesFd = fd;
    return true;
}

void enterKeyModes() { setModes(keyModes); }

void enterTokenModes() {
    tokenModeActive = 1;
    setModes(tokenModes);
}

void leaveTokenModes() {
    tokenModeActive = 0;
    setModes(keyModes);
}

// The editing characters of the modes the terminal had before terminalOpen.
LineEditingKeys lineEditingKeys() {
    return {originalModes.c_cc[VERASE], originalModes.c_cc[VKILL], originalModes.c_cc[VWERASE],
            originalModes.c_cc[VEOF]};
}

unsigned char suspendKey() {
    const cc_t key = originalModes.c_cc[VSUSP];
    return key == static_cast<cc_t>(_POSIX_VDISABLE) ? 0 : key;
}

void giveModesBackForNow() { setModes(originalModes); }

void takeModesAgain() {
    if (!givenBackForGood) setModes(tokenModeActive ? tokenModes : keyModes);
}

void giveModesBackForGood() {
    givenBackForGood = 1;
    setModes(originalModes);
}
