// The Windows backend's control events: close, Ctrl-C, Ctrl-Break, logoff and shutdown
// end the program as the ending signals do elsewhere.
//
// The console calls the handler on a thread of its own. It records the signal the event
// stands for (see consoleControl) and sets an event that every wait of the reads waits on
// beside the console's input, so the key read and the token read give up at once; the
// entry then keeps unsaved edits, gives the console its modes and attribute back, and
// ends the process with the status a console program ended this way gets. After close,
// logoff and shutdown the system ends the process as soon as the handler returns, so the
// handler waits while the program ends itself, for a bounded time: past it, the
// console's own handler ends the process. A call under way when the event comes (a save's
// write) finishes first: only the reads look at the record.

#include "console/terminal/terminal.h"

#include "console/terminal/consoleControl.h"
#include "console/terminal/windows/windows.h"

#include <atomic>
#include <csignal>

namespace {

static_assert(interruptSignal == SIGINT && terminateSignal == SIGTERM && breakSignal == SIGBREAK);

// Longer than the system waits for a closed window's process (5 s) and than a rescue of
// a large file takes; bounded, so that a program that cannot end still does.
constexpr DWORD endingGraceMilliseconds = 20000;

std::atomic<int> caughtSignal{0};

// Set, never reset, by the handler: the waits end for good.
HANDLE endingEvent = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    const ControlDecision decision = decideControlEvent(event);
    if (decision.signal == 0) return FALSE;
    caughtSignal.store(decision.signal);
    SetEvent(endingEvent);
    if (decision.holdsProcess) {
        // The program ends the process itself meanwhile, which ends this thread with it.
        Sleep(endingGraceMilliseconds);
        return FALSE;
    }
    return TRUE;
}

} // namespace

void catchControlEvents() {
    endingEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

bool endingRequested() { return caughtSignal.load() != 0; }

Wait waitForInput(DWORD milliseconds) {
    if (endingRequested()) return Wait::ending;
    const HANDLE handles[] = {endingEvent, consoleInput()};
    const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, milliseconds);
    if (woken == WAIT_TIMEOUT) return Wait::timedOut;
    // A failed wait is left to the read after it, which reports it.
    return woken == WAIT_OBJECT_0 ? Wait::ending : Wait::input;
}

int endingSignal() { return caughtSignal.load(); }

// Every control event ends a console process with one status (see consoleControl).
void endBySignal(int) { ExitProcess(controlExitStatus); }
