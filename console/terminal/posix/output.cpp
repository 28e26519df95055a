// The POSIX backend's way out: frames of escape sequences (see frameSequences), each in one
// write to the screen's descriptor (see descriptors.cpp), paced by the terminal's answers
// where it gives them (see framePacing); text sent as it is; and diagnostics to standard
// error's descriptor, the same way.

#include "console/terminal/keys.h"
#include "console/terminal/posix/frameSequences.h"
#include "console/terminal/posix/posixBackend.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a write to the descriptor may wait inside the system, where no signal ends it.
bool writesWait(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

// Whether the descriptor takes a write now, waiting for room as long as it takes unless
// the program is to end: an ending signal ends the wait, and once one has come only room
// already there counts.
bool roomToWrite(int fd) {
    pollfd request{fd, POLLOUT, 0};
    if (endingRequested()) return poll(&request, 1, 0) > 0;
    return waitFor(&request, 1, -1, Redraw::waitsOn) != Wait::ending;
}

// Sends all bytes through fd, in as few writes as it takes. A descriptor that does not
// block says when it is full; one that does is asked for room before each write, so that
// the program never waits inside a write where an ending signal could not reach it (but
// for a write larger than the room a pipe said it had). Before the terminal is open
// nothing is caught, and a write waits as any program's does. Nothing is written to a
// terminal while the program is a background job: it waits to be brought to the
// foreground, and once it is to end, drops what is left.
void sendThrough(int fd, std::string_view bytes) {
    const bool waits = terminalDescriptor() >= 0 && writesWait(fd);
    const bool terminal = isatty(fd) != 0;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (terminal && !waitUntilForeground()) return;
        if (waits && !roomToWrite(fd)) return;
        const ssize_t count = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            // The terminal takes nothing more for now. Once the program is to end, what it
            // has not taken is dropped, so that the end is not held up; until then the
            // output waits for room as long as it takes, and an ending signal ends the wait.
            if (!roomToWrite(fd)) return;
        } else {
            return; // the terminal is gone; what it did not take is lost with it
        }
    }
}

// DSR 6: the terminal answers with the cursor's position (CPR, ESC [ line ; column R),
// once it has read everything sent before the question.
constexpr char positionQuestion[] = {static_cast<char>(escapeByte), '[', '6', 'n'};

std::int64_t milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t sendFrame(Terminal& terminal, ColorsAfter colorsAfter, bool paced) {
    if (!frameDiffers(terminal.screen, terminal.sent, colorsAfter)) return -1;
    BackendState& backend = terminal.backend;
    FrameStep step{true, false, false, 0};
    if (paced) step = nextFrame(backend.pacing, milliseconds());
    if (!step.send) return step.holdFor;
    std::string& bytes = backend.frame;
    bytes.clear();
    if (step.askBefore) bytes.append(positionQuestion, sizeof positionQuestion);
    appendFrame(terminal.screen, terminal.sent, colorsAfter, bytes);
    if (step.askAfter) bytes.append(positionQuestion, sizeof positionQuestion);
    sendToTerminal(bytes);
    return -1;
}

} // namespace

void sendToTerminal(std::string_view bytes) { sendThrough(outputDescriptor(), bytes); }

void terminalWriteError(std::string_view text) { sendThrough(errorDescriptor(), text); }

void terminalFlush(Terminal& terminal) { sendFrame(terminal, ColorsAfter::asLeft, false); }

std::int64_t flushPaced(Terminal& terminal) { return sendFrame(terminal, ColorsAfter::asLeft, true); }

void flushLastFrame(Terminal& terminal) { sendFrame(terminal, ColorsAfter::inForce, false); }

std::int64_t nowInMilliseconds() { return milliseconds(); }

// Any terminal emulator may lack back-colour erase.
bool eraseUsesSelectedColors() { return false; }
