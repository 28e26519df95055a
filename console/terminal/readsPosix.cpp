// The POSIX backend's reads: the key read from the controlling terminal and the bytes of
// the token read (see tokenScanner).
//
// Keys are read one byte per read, so that nothing typed ahead is taken before its turn.
// When standard input is the terminal itself, the token read takes its bytes from the
// same descriptor, through the same decoder and the same wait, and edits the line here
// (see lineEditor): it stops at the line's end, and every key typed after it stays queued
// for the key read, in order. The terminal's own line mode would take the whole queue.

#include "console/terminal/terminal.h"

#include "console/terminal/backend.h"
#include "console/terminal/keyDecoder.h"
#include "console/terminal/lineEditor.h"
#include "console/terminal/posix.h"
#include "console/terminal/tokenScanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/select.h>
#include <unistd.h>

namespace {

// How long the decoder's part of a key waits for the rest: an ESC alone is then the Esc
// key, and a sequence still unfinished is dropped. Terminals send a key's sequence in one
// burst, yet a slow link may split it by tens of milliseconds; a person never presses Esc
// and [ this close together, and a lone Esc still acts at once to the eye.
constexpr int escapeWaitMilliseconds = 100;

KeyDecoder keyDecoder;
KeyBytes pendingKey;
int pendingKeyIndex = 0;

// Set for the length of a token read that edits its line here.
bool tokenLineEdited = false;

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

// The next whole key from the terminal, as the decoder delivers it: one byte, or a prefix
// and a code. Pending output is sent before any wait. False when the terminal has gone
// away or a signal asked the program to end.
bool readKey(KeyBytes& key) {
    const int terminalFd = terminalDescriptor();
    for (;;) {
        // A signal pending behind a queue of keys acts before the next of them.
        if (endingRequested()) return false;
        // The descriptor does not block: a byte already queued is taken at once, and only
        // when none is there does the read wait, with the ending signals let through.
        unsigned char byte;
        const ssize_t count = read(terminalFd, &byte, 1);
        key = {};
        if (count == 1) {
            key = decodeByte(keyDecoder, byte);
        } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            terminalFlush();
            const Wait wait =
                waitForInput(terminalFd, decoderAwaitsPause(keyDecoder) ? escapeWaitMilliseconds : -1);
            if (wait == Wait::ending) return false;
            if (wait == Wait::timedOut) key = decodePause(keyDecoder);
        } else {
            return false; // hang-up or error: the terminal has gone away
        }
        if (key.count > 0) return true;
    }
}

// One line typed at the prompt, edited and echoed here, into bytes with a line end; 0 at
// the end of input or when the read gives up. An extended key adds nothing to the line.
std::size_t readEditedLine(unsigned char* bytes, std::size_t capacity) {
    LineEditor editor{lineEditingKeys(), {}};
    for (;;) {
        KeyBytes key;
        if (!readKey(key)) return 0;
        if (key.count != 1) continue;
        const LineStep step =
            key.bytes[0] == escapeByte ? typeEscape(editor) : typeByte(editor, key.bytes[0]);
        terminalWrite(step.echo);
        if (step.state == LineState::inputEnded) return 0;
        if (step.state == LineState::ended) {
            terminalFlush();
            const std::size_t length = std::min(step.line.size(), capacity - 1);
            std::memcpy(bytes, step.line.data(), length);
            bytes[length] = '\n';
            return length + 1;
        }
    }
}

} // namespace

std::size_t readStandardInput(unsigned char* bytes, std::size_t capacity) {
    if (tokenLineEdited) return readEditedLine(bytes, capacity);
    ssize_t count;
    do {
        if (waitForInput(STDIN_FILENO, -1) == Wait::ending) return 0;
        count = read(STDIN_FILENO, bytes, capacity);
    } while (count < 0 && errno == EINTR);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

int readKeyByte() {
    terminalFlush();
    // The code of an extended key completes the key already read; a signal acts before
    // the next one (see readKey).
    if (pendingKeyIndex < pendingKey.count) return pendingKey.bytes[pendingKeyIndex++];
    if (!readKey(pendingKey)) {
        pendingKey = {};
        return -1;
    }
    pendingKeyIndex = 1;
    return pendingKey.bytes[0];
}

bool readToken(char* text, std::size_t capacity) {
    // Our modes before the prompt shows, so that what is typed once it is seen is echoed.
    tokenLineEdited = enterTokenModes();
    terminalFlush();

    const bool found = scanToken(text, capacity);

    if (tokenLineEdited) leaveTokenModes();
    tokenLineEdited = false;
    // A token cut off by a signal is not a token: nothing typed so far may be stored.
    return found && !endingRequested();
}
