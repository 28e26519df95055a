// The POSIX backend's signals.
//
// SIGTERM, SIGHUP, SIGINT and SIGQUIT only set a flag. They are held blocked except while
// a read waits for input, so one that comes at any other moment is taken as soon as the
// next wait begins, never lost between a look at the flag and a read that would block.
// The reads give up when they see the flag, the key loop ends, and the entry gives the
// terminal its modes back before it ends the process by the same signal. A signal
// therefore never cuts a save short. SIGTSTP gives the terminal its modes back while the
// process is stopped, and puts the program's own mode back when it continues.

#include "console/terminal/terminal.h"

#include "console/terminal/posix.h"

#include <cerrno>

#include <termios.h>

namespace {

// Read by the signal handlers.
volatile std::sig_atomic_t caughtSignal = 0;

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The signal mask while a read waits: the ending signals let through.
sigset_t waitingMask;

void onEndingSignal(int number) { caughtSignal = number; }

void catchSignal(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read must return and see the flag
    sigaction(number, &action, nullptr);
}

// Takes the default action of signal number at once, the signal let through for that
// moment: the process ends, or stops until it is continued. Safe in a signal handler.
void actByDefault(int number) {
    catchSignal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    sigprocmask(SIG_BLOCK, &only, nullptr);
}

void onSuspend(int) {
    const int savedErrno = errno;
    giveModesBack();
    actByDefault(SIGTSTP);
    // Continued.
    catchSignal(SIGTSTP, onSuspend);
    takeModesAgain();
    errno = savedErrno;
}

// A signal that was ignored when the program started (nohup, a background job) stays ignored.
void catchUnlessIgnored(int number, void (*handler)(int)) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    if (current.sa_handler != SIG_IGN) catchSignal(number, handler);
}

} // namespace

void catchSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int number : endingSignals) sigaddset(&ending, number);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ending, &previous);
    waitingMask = previous;
    for (const int number : endingSignals) sigdelset(&waitingMask, number);

    for (const int number : endingSignals) catchUnlessIgnored(number, onEndingSignal);
    catchUnlessIgnored(SIGTSTP, onSuspend);

    // A write past a file-size limit, or to a terminal that has gone, must come back as
    // an error to report, not end the process on the spot.
    catchSignal(SIGXFSZ, SIG_IGN);
    catchSignal(SIGPIPE, SIG_IGN);
}

bool endingRequested() { return caughtSignal != 0; }

const sigset_t* waitingSignalMask() { return &waitingMask; }

int endingSignal() {
    // A hang-up that came with the terminal itself going away is the terminal going away,
    // whichever of the two the program noticed first.
    termios modes;
    if (caughtSignal == SIGHUP && tcgetattr(terminalDescriptor(), &modes) != 0) return 0;
    return caughtSignal;
}

void endBySignal(int number) { actByDefault(number); }
