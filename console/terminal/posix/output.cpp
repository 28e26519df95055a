// The POSIX backend's way out: the collected output (see output.cpp) written to the
// screen's descriptor (see descriptors.cpp).

#include "console/terminal/posix/posix.h"

#include <cerrno>

#include <unistd.h>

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
