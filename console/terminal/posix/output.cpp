// The POSIX backend's way out: frames of escape sequences (see frameSequences), each in one
// write to the screen's descriptor (see descriptors.cpp); and text sent as it is.

#include "console/terminal/terminal.h"

#include "console/terminal/frameSequences.h"
#include "console/terminal/posix/posix.h"

#include <cerrno>

#include <unistd.h>

namespace {

void sendFrame(Terminal& terminal, ColorsAfter colorsAfter) {
    if (!frameDiffers(terminal.screen, terminal.sent, colorsAfter)) return;
    std::string& bytes = terminal.backend.frame;
    bytes.clear();
    appendFrame(terminal.screen, terminal.sent, colorsAfter, bytes);
    sendToTerminal(bytes);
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

void terminalFlush(Terminal& terminal) { sendFrame(terminal, ColorsAfter::asLeft); }

void flushLastFrame(Terminal& terminal) { sendFrame(terminal, ColorsAfter::inForce); }

// Any terminal emulator may lack back-colour erase.
bool eraseUsesSelectedColors() { return false; }
