// The Windows backend's control events: close, Ctrl-C, Ctrl-Break, logoff and shutdown
// end the program as the ending signals do elsewhere.
//
// The console calls the handler on a thread of its own. It records the signal the event
// stands for (see controlEvents) and puts a record of no meaning in the console's input,
// which wakes a read waiting there, so the key read and the token read give up at once; the
// entry then keeps unsaved edits, gives the console its modes and attribute back, and
// ends the process with the status a console program ended this way gets. After close,
// logoff and shutdown the system ends the process as soon as the handler returns, so the
// handler waits while the program ends itself, for a bounded time: past it, the
// console's own handler ends the process. A read of redirected standard input (a pipe
// that stays silent) cannot be waited on beside the event, so the handler cancels it; any
// other call under way when the event comes (a save's write) finishes first: only the
// reads look at the record.

#include "console/terminal/windows/controlEvents.h"
#include "console/terminal/windows/windowsBackend.h"

#include <atomic>
#include <csignal>

namespace {

static_assert(interruptSignal == SIGINT && terminateSignal == SIGTERM && breakSignal == SIGBREAK);
static_assert(controlCEvent == CTRL_C_EVENT && controlBreakEvent == CTRL_BREAK_EVENT &&
              controlCloseEvent == CTRL_CLOSE_EVENT && controlLogoffEvent == CTRL_LOGOFF_EVENT &&
              controlShutdownEvent == CTRL_SHUTDOWN_EVENT);

// Longer than the system waits for a closed window's process (5 s) and than a rescue of
// a large file takes; bounded, so that a program that cannot end still does.
constexpr DWORD endingGraceMilliseconds = 20000;

// How long the handler keeps cancelling a read of redirected input that may not have
// begun yet when it first tries, and how often it tries.
constexpr int cancelTries = 100;
constexpr DWORD cancelPauseMilliseconds = 10;

std::atomic<int> caughtSignal{0};
// Every event caught, counted, and whether one of them closes the window.
std::atomic<int> eventsCaught{0};
std::atomic<bool> closing{false};

// The main thread, and whether it is in a read the handler may cancel.
HANDLE mainThread = nullptr;
std::atomic<bool> inCancellableRead{false};

BOOL WINAPI onControlEvent(DWORD event) {
    const ControlDecision decision = decideControlEvent(event);
    if (decision.signal == 0) return FALSE;
    caughtSignal.store(decision.signal);
    if (decision.holdsProcess) closing.store(true);
    eventsCaught.fetch_add(1);
    // A focus record: the reads pass over every record that is not a key, and look at
    // the ending first.
    INPUT_RECORD wake{};
    wake.EventType = FOCUS_EVENT;
    DWORD written = 0;
    WriteConsoleInputW(consoleInput(), &wake, 1, &written);
    // The read may be just about to begin, past its look at the record: it is cancelled
    // until it is over.
    for (int i = 0; i < cancelTries && inCancellableRead.load(); ++i) {
        CancelSynchronousIo(mainThread);
        Sleep(cancelPauseMilliseconds);
    }
    if (decision.holdsProcess) {
        // The program ends the process itself meanwhile, which ends this thread with it.
        Sleep(endingGraceMilliseconds);
        return FALSE;
    }
    return TRUE;
}

} // namespace

void catchControlEvents() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, THREAD_TERMINATE, FALSE,
                    0);
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

bool endingRequested() { return caughtSignal.load() != 0; }

int controlEventsCaught() { return eventsCaught.load(); }

bool windowClosing() { return closing.load(); }

bool readCancellably(HANDLE file, unsigned char* bytes, DWORD capacity, DWORD& count) {
    inCancellableRead.store(true);
    const bool read = !endingRequested() && ReadFile(file, bytes, capacity, &count, nullptr) != 0;
    inCancellableRead.store(false);
    return read;
}

int endingSignal() { return caughtSignal.load(); }

// Every control event ends a console process with one status (see controlEvents).
void endBySignal(int) { ExitProcess(controlExitStatus); }
