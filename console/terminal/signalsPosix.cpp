// The POSIX backend's signals.
//
// Every signal sent from outside whose default action ends the process (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, the user, timer and real-time signals, and the like) only sets a flag. They are
// held blocked except while a read waits for input, and every read first looks for one
// pending, so one that comes at any other moment is acted on before the next byte is
// taken, queued input or not, and never lost between a look at the flag and a read that
// would block. The reads give up, the key loop ends, and the entry keeps unsaved edits and
// gives the terminal its modes back before it ends the process by the same signal. A
// signal therefore never cuts a save short. SIGTSTP gives the terminal its modes back
// while the process is stopped, and puts the program's own mode back when it continues.
//
// A fault or an abort cannot be finished cleanly: memory may be corrupt. Its handler only
// gives the terminal its modes back, then lets the action that was there before (the
// default, or a sanitizer's report) take the signal.

#include "console/terminal/terminal.h"

#include "console/terminal/posix.h"

#include <cerrno>

#include <termios.h>

namespace {

// Read by the signal handlers.
volatile std::sig_atomic_t caughtSignal = 0;

constexpr int namedEndingSignals[] = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The named ones and the real-time signals, which also end a process unless caught; the
// real-time range is known only when the program runs.
sigset_t endingSet;

void collectEndingSignals() {
    sigemptyset(&endingSet);
    for (const int number : namedEndingSignals) sigaddset(&endingSet, number);
#ifdef SIGRTMIN
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&endingSet, number);
#endif
}

constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
constexpr int faultCount = sizeof faultSignals / sizeof faultSignals[0];

// The action each fault signal had before ours, taken again once the modes are back.
struct sigaction previousFaultActions[faultCount];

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

void onFault(int number) {
    giveModesBack();
    for (int i = 0; i < faultCount; ++i) {
        if (faultSignals[i] == number) sigaction(number, &previousFaultActions[i], nullptr);
    }
    // A fault comes again when the handler returns to the instruction that caused it; a
    // signal that was raised must be raised again. Either way the earlier action takes it.
    raise(number);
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
    collectEndingSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &endingSet, &previous);
    waitingMask = previous;
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&endingSet, number) != 1) continue;
        sigdelset(&waitingMask, number);
        catchUnlessIgnored(number, onEndingSignal);
    }
    catchUnlessIgnored(SIGTSTP, onSuspend);
    for (int i = 0; i < faultCount; ++i) {
        sigaction(faultSignals[i], nullptr, &previousFaultActions[i]);
        if (previousFaultActions[i].sa_handler != SIG_IGN) catchSignal(faultSignals[i], onFault);
    }

    // A write past a file-size limit, or to a terminal that has gone, must come back as
    // an error to report, not end the process on the spot.
    catchSignal(SIGXFSZ, SIG_IGN);
    catchSignal(SIGPIPE, SIG_IGN);
}

bool endingRequested() {
    if (caughtSignal != 0) return true;
    // Blocked, a signal waits until a read waits, and a read with input queued never
    // does (nor does a wait that finds input at once): take one that is pending now.
    static constexpr timespec noWait{0, 0};
    const int taken = sigtimedwait(&endingSet, nullptr, &noWait);
    if (taken <= 0) return false;
    caughtSignal = taken;
    return true;
}

const sigset_t* waitingSignalMask() { return &waitingMask; }

int endingSignal() {
    // A hang-up that came with the terminal itself going away is the terminal going away,
    // whichever of the two the program noticed first.
    termios modes;
    if (caughtSignal == SIGHUP && tcgetattr(terminalDescriptor(), &modes) != 0) return 0;
    return caughtSignal;
}

void endBySignal(int number) { actByDefault(number); }
