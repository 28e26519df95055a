// The POSIX backend's way out: the collected output (see output.cpp) written to standard
// output.

#include "console/terminal/backend.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace {

// How long a full output queue may stay full before the terminal counts as gone.
constexpr int stalledOutputMilliseconds = 1000;

} // namespace

void sendToTerminal(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            pollfd request{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&request, 1, stalledOutputMilliseconds) <= 0) break;
        } else {
            break; // the terminal is gone; what it did not take is lost with it
        }
    }
}
