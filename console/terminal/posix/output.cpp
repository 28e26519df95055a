// The POSIX backend's way out: frames of escape sequences (see frameSequences), each in one
// write to the screen's descriptor (see descriptors.cpp), paced by the terminal's answers
// where it gives them (see framePacing); and text sent as it is.

#include "console/terminal/terminal.h"

#include "console/terminal/frameSequences.h"
#include "console/terminal/keys.h"
#include "console/terminal/posix/posix.h"

#include <cerrno>
#include <chrono>

#include <unistd.h>

namespace {

// DSR 6: the terminal answers with the cursor's position (CPR, ESC [ line ; column R),
// once it has read everything sent before the question.
constexpr char positionQuestion[] = {static_cast<char>(escapeByte), '[', '6', 'n'};

std::int64_t milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t sendFrame(Terminal& terminal, ColorsAfter colorsAfter, bool paced) {
    if (!frameDiffers(terminal.screen, terminal.sent, colorsAfter)) return -1;
    BackendScreen& backend = terminal.backend;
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

void sendToTerminal(std::string_view bytes) {
    const int fd = outputDescriptor();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            // The terminal takes nothing more for now. Once the program is to end, what it
            // has not taken is dropped, so that the end is not held up; until then the
            // output waits for room as long as it takes, and an ending signal ends the wait.
            if (endingRequested()) return;
            pollfd request{fd, POLLOUT, 0};
            if (waitFor(&request, 1, -1, Redraw::waitsOn) == Wait::ending) return;
        } else {
            return; // the terminal is gone; what it did not take is lost with it
        }
    }
}

void terminalFlush(Terminal& terminal) { sendFrame(terminal, ColorsAfter::asLeft, false); }

std::int64_t flushPaced(Terminal& terminal) { return sendFrame(terminal, ColorsAfter::asLeft, true); }

void flushLastFrame(Terminal& terminal) { sendFrame(terminal, ColorsAfter::inForce, false); }

std::int64_t nowInMilliseconds() { return milliseconds(); }

// Any terminal emulator may lack back-colour erase.
bool eraseUsesSelectedColors() { return false; }
