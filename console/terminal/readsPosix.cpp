// The POSIX backend's reads: the key read from the controlling terminal and the bytes of
// the token read from standard input (see tokenScanner).
//
// Keys are read one byte per read, so that bytes typed ahead of a value prompt stay in
// the terminal's queue for the token read.

#include "console/terminal/terminal.h"

#include "console/terminal/backend.h"
#include "console/terminal/keyDecoder.h"
#include "console/terminal/posix.h"
#include "console/terminal/tokenScanner.h"

#include <cerrno>

#include <sys/select.h>
#include <unistd.h>

namespace {

// How long an ESC waits for the rest of a sequence before it counts as the Esc key.
// Terminals send a key's sequence in one burst, so the gap is far shorter than this
// even over a network; a person never presses Esc and [ this close together.
constexpr int escapeWaitMilliseconds = 40;

KeyDecoder keyDecoder;
KeyBytes pendingKey;
int pendingKeyIndex = 0;

enum class Wait { ready, timedOut, ending };

// Waits until fd has something to read (or reports an end or error, which the read then
// tells), for at most milliseconds, or without limit when that is negative.
Wait waitForInput(int fd, int milliseconds) {
    for (;;) {
        if (endingRequested()) return Wait::ending;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        const timespec timeout{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        const int result = pselect(fd + 1, &readable, nullptr, nullptr, milliseconds < 0 ? nullptr : &timeout,
                                   waitingSignalMask());
        if (result > 0) return Wait::ready;
        if (result == 0) return Wait::timedOut;
        if (errno != EINTR) return Wait::ready;
    }
}

} // namespace

std::size_t readStandardInput(unsigned char* bytes, std::size_t capacity) {
    ssize_t count;
    do {
        if (waitForInput(STDIN_FILENO, -1) == Wait::ending) return 0;
        count = read(STDIN_FILENO, bytes, capacity);
    } while (count < 0 && errno == EINTR);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

int readKeyByte() {
    terminalFlush();
    if (endingRequested()) return -1;
    if (pendingKeyIndex < pendingKey.count) return pendingKey.bytes[pendingKeyIndex++];
    const int terminalFd = terminalDescriptor();
    for (;;) {
        // The descriptor does not block: a byte already queued is taken at once, and only
        // when none is there does the read wait, with the ending signals let through.
        unsigned char byte;
        const ssize_t count = read(terminalFd, &byte, 1);
        KeyBytes key;
        if (count == 1) {
            key = decodeByte(keyDecoder, byte);
        } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            const Wait wait =
                waitForInput(terminalFd, decoderAwaitsPause(keyDecoder) ? escapeWaitMilliseconds : -1);
            if (wait == Wait::ending) return -1;
            if (wait == Wait::timedOut) key = decodePause(keyDecoder);
        } else {
            return -1; // hang-up or error: the terminal has gone away
        }
        if (key.count > 0) {
            pendingKey = key;
            pendingKeyIndex = 1;
            return key.bytes[0];
        }
        if (endingRequested()) return -1;
    }
}

bool readToken(char* text, std::size_t capacity) {
    // Line mode before the prompt shows, so that what is typed once it is seen is echoed.
    const bool lineEdited = enterTokenModes();
    terminalFlush();

    const bool found = scanToken(text, capacity);

    if (lineEdited) leaveTokenModes();
    // A token cut off by a signal is not a token: nothing typed so far may be stored.
    return found && !endingRequested();
}
