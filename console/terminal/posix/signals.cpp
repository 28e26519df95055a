// The POSIX backend's signals: it alone knows which signals end the program and holds
// what their handlers record.
//
// Every signal sent from outside whose default action ends the process (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, the user, timer and real-time signals, and the like) only sets a flag,
// which the reads and the output look at in the program itself: before every key, so
// that one is acted on before the next key is taken however many are queued, and before
// every wait. Around a wait the ending signals are blocked, the flag looked at, and then
// let through for the wait alone, so that none can come between the look and the wait
// and be left unseen while the program waits on. Once the flag is set the reads give up,
// the key loop ends, and the entry keeps unsaved edits and gives the terminal its modes
// back before it ends the process by the same signal. A call the handler interrupts
// carries on afterwards, so a signal never cuts a save short. SIGTSTP gives the terminal
// its modes back while the process is stopped, and puts the program's own back when it
// continues, or at once when the stop never comes. SIGCONT, after any stop (SIGTSTP,
// SIGSTOP or whatever else), and SIGWINCH, a change of the terminal's size, ask for the
// screen to be drawn again, and waits for input let them through as they do the ending
// signals; a resumed program also takes its own modes again, whatever the shell left on
// the terminal while it was stopped.
//
// A fault or an abort cannot be finished cleanly: memory may be corrupt. Its handler only
// gives the terminal its modes back, then lets the action that was there before (the
// default, or a sanitizer's report) take the signal as it came: a fault by returning to
// the instruction that caused it, which faults again with its own address and code, and a
// signal that was sent by raising it again.

#include "console/terminal/posix/frameSequences.h"
#include "console/terminal/posix/posixBackend.h"

#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace {

// The process's signal dispositions and what its handlers record, the process's own as
// signals are: a handler reaches nothing but these.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)

// Written by the signal handlers.
volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t redrawWanted = 0;
// How many times the program was continued: a stop it asked for that changes nothing here
// never came.
volatile std::sig_atomic_t resumes = 0;

constexpr int namedEndingSignals[] = {
    SIGTERM,   SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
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

// The signals blocked around a wait and let through while it waits: the ending ones, and
// those that ask for a redraw.
sigset_t wakingSet;

// The signal mask while a wait waits.
sigset_t waitingMask;

// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void onEndingSignal(int number) { caughtSignal = number; }

void onResize(int) { redrawWanted = 1; }

// A background job that reads the terminal: one put in the background between its look at
// whose the terminal is and its read. Left to the default, the stop would come back with
// every restart of the read, whatever signal came meanwhile; caught, the read fails with
// EINTR and the reader looks again, and waits stopped as it should, or ends.
void onBackgroundRead(int) {}

void onResume(int) {
    const int savedErrno = errno;
    takeModesAgain();
    redrawWanted = 1;
    resumes = resumes + 1;
    errno = savedErrno;
}

// flags: SA_RESTART for a handler that only records, so that a call it interrupts (a
// save's write, its fsync) carries on as if nothing had happened; the waits are never
// restarted, whatever the flag says, and see the record at once.
//
// Here and below, sigaction and sigprocmask are not checked: they fail only for a signal
// number that cannot be caught or a mask that does not exist, and every one given here is
// valid on every POSIX system.
void catchSignal(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

// Takes the default action of signal number at once, the signal let through for that
// moment: the process ends, or stops until it is continued. Safe in a signal handler.
void actByDefault(int number) {
    catchSignal(number, SIG_DFL, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // NOLINTNEXTLINE(cert-err33-c): it fails only for a signal number that is not one
    raise(number);
    sigprocmask(SIG_BLOCK, &only, nullptr);
}

// Whether returning from the handler runs the faulting instruction again. A positive
// code is the kernel's, for an instruction that faulted; zero or less is a signal that
// was sent (kill, raise, abort). A breakpoint's SIGTRAP and a refused system call's
// SIGSYS come from the kernel too, but return past their instruction.
bool faultsAgainOnReturn(int number, int code) {
    const bool instructionFault = number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL;
    return instructionFault && code > 0;
}

void onFault(int number, siginfo_t* info, void*) {
    giveModesBackForNow();
    // What comes after the screen comes in the terminal's own colours. Pending output is
    // dropped: the buffer may be what is corrupt.
    if (holdsTerminal()) {
        const std::string_view reset = defaultColorsSequence();
        [[maybe_unused]] const ssize_t sent = write(outputDescriptor(), reset.data(), reset.size());
    }
    for (int i = 0; i < faultCount; ++i) {
        if (faultSignals[i] == number) sigaction(number, &previousFaultActions[i], nullptr);
    }
    // Blocked while this handler runs, a signal raised here reaches the earlier action as
    // soon as it returns.
    // NOLINTNEXTLINE(cert-err33-c): if the fault cannot be raised again, returning is all that is left
    if (!faultsAgainOnReturn(number, info->si_code)) raise(number);
}

void catchFault(int number) {
    struct sigaction action {};
    action.sa_sigaction = onFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(number, &action, nullptr);
}

// Continued, the program takes its modes again in onResume; and here as well, since in a
// process group that no shell controls (an orphaned one, as a program run by tmux
// new-session) the system drops the stop, and no SIGCONT ever comes.
void onSuspend(int) {
    const int savedErrno = errno;
    giveModesBackForNow();
    actByDefault(SIGTSTP);
    takeModesAgain();
    catchSignal(SIGTSTP, onSuspend, SA_RESTART);
    errno = savedErrno;
}

// A signal that was ignored when the program started (nohup, a background job) stays ignored.
void catchUnlessIgnored(int number, void (*handler)(int)) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    if (current.sa_handler != SIG_IGN) catchSignal(number, handler, SA_RESTART);
}

} // namespace

void catchSignals() {
    collectEndingSignals();
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&endingSet, number) == 1) catchUnlessIgnored(number, onEndingSignal);
    }
    catchUnlessIgnored(SIGTSTP, onSuspend);
    catchSignal(SIGCONT, onResume, SA_RESTART);
    catchSignal(SIGWINCH, onResize, SA_RESTART);
    catchSignal(SIGTTIN, onBackgroundRead, 0);
    for (int i = 0; i < faultCount; ++i) {
        sigaction(faultSignals[i], nullptr, &previousFaultActions[i]);
        if (previousFaultActions[i].sa_handler != SIG_IGN) catchFault(faultSignals[i]);
    }
    // Whatever blocked them when the program started, these signals reach it now, and so
    // does the stop of a background job that touches its terminal.
    wakingSet = endingSet;
    sigaddset(&wakingSet, SIGCONT);
    sigaddset(&wakingSet, SIGWINCH);
    sigprocmask(SIG_UNBLOCK, &wakingSet, nullptr);
    sigset_t outputStop;
    sigemptyset(&outputStop);
    sigaddset(&outputStop, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &outputStop, nullptr);
    sigprocmask(SIG_BLOCK, nullptr, &waitingMask);

    // A write past a file-size limit, or to a terminal that has gone, must come back as
    // an error to report, not end the process on the spot.
    catchSignal(SIGXFSZ, SIG_IGN, 0);
    catchSignal(SIGPIPE, SIG_IGN, 0);
}

void stopTheJob() {
    // NOLINTNEXTLINE(cert-err33-c): it fails only for a group that is not ours
    kill(0, SIGTSTP);
}

bool endingRequested() { return caughtSignal != 0; }

bool waitUntilForeground() {
    while (!holdsTerminal()) {
        if (caughtSignal != 0) return false;
        const std::sig_atomic_t before = resumes;
        // Sent to the whole group, as the system sends it: the job stops as one. Whatever
        // continues it (fg, bg, or a kill that sends SIGCONT after an ending signal) has
        // resumed it by the time this returns, and the look is made again.
        // NOLINTNEXTLINE(cert-err33-c): it fails only for a group that is not ours
        kill(0, SIGTTOU);
        if (resumes == before) return false;
    }
    return true;
}

bool takeRedrawRequest() {
    if (redrawWanted == 0) return false;
    redrawWanted = 0;
    return true;
}

Wait waitFor(pollfd* descriptors, nfds_t count, int milliseconds, Redraw redraw) {
    // A look that does not wait needs the signals held off no more than the rest of the
    // program does: one that comes meanwhile is seen at the next look. Input that never
    // pauses is looked at so for every read.
    const bool waits = milliseconds != 0;
    sigset_t outside;
    if (waits) sigprocmask(SIG_BLOCK, &wakingSet, &outside);
    Wait result = Wait::ending;
    while (caughtSignal == 0) {
        if (redraw == Redraw::endsWait && takeRedrawRequest()) {
            result = Wait::redraw;
            break;
        }
        const timespec timeout{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        const int ready = waits ? ppoll(descriptors, count, milliseconds < 0 ? nullptr : &timeout, &waitingMask)
                                : poll(descriptors, count, 0);
        if (ready > 0) {
            result = Wait::ready;
            break;
        }
        if (ready == 0) {
            result = Wait::timedOut;
            break;
        }
        // Interrupted: by a signal the loop looks for, or by another, for which the wait
        // goes on. Any other error leaves the call that follows to report it.
        if (errno != EINTR) {
            result = Wait::ready;
            break;
        }
    }
    if (waits) sigprocmask(SIG_SETMASK, &outside, nullptr);
    return result;
}

int endingSignal() {
    // A hang-up that came with the terminal itself going away is the terminal going away,
    // whichever of the two the program noticed first.
    termios modes;
    if (caughtSignal == SIGHUP && tcgetattr(terminalDescriptor(), &modes) != 0) return 0;
    return caughtSignal;
}

void endBySignal(int number) { actByDefault(number); }
