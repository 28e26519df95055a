// The POSIX backend's reads: whole keys from the controlling terminal (readKey), which the
// key loop takes, and the token read edits into a line when standard input is the
// terminal; and standard input as it is otherwise (readRedirectedInput), with the terminal
// watched meanwhile.
//
// What the terminal has queued is read at once, in one call, into one queue here, and
// both reads take their bytes from it: a burst of keys costs one read, not one a key, and
// a key that is queued never waits. The screen is sent only when a read is about to wait,
// so that a burst of keys ends in one frame of the last screen, and then only once the
// terminal has read the frame before, where it answers the question sent after it (see
// framePacing): the decoder takes every answer, a late one too, and none is ever a key.
// A lone Esc is known only once the queue is empty and the Esc wait has passed with
// nothing more: whatever is typed after the Esc that ends the program is still the
// terminal's, for the shell.
//
// When standard input is the terminal itself, the token read takes its bytes from the
// same queue, through the same decoder and the same wait, and edits the line (see
// lineEditor): it stops at the line's end, and every key typed after it stays queued for
// the key read, in order. The terminal's own line mode would take the whole queue.

#include "console/terminal/posix/keyDecoder.h"
#include "console/terminal/posix/posixBackend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>

#include <unistd.h>

namespace {

// How long the decoder's part of a key waits for the rest: an ESC alone is then the Esc
// key, and a sequence still unfinished is dropped. Terminals send a key's sequence in one
// burst, yet a slow link may split it by tens of milliseconds; a person never presses Esc
// and [ this close together, and a lone Esc still acts at once to the eye.
constexpr int escapeWaitMilliseconds = 100;

enum class Refill { some, none, gone };

// Reads into the empty queue all that the terminal has, without waiting. A background
// job reads nothing: it waits to be brought to the foreground, and once it is to end, or
// never can be brought back, the terminal counts as gone. A stop may come between that
// look and the read, and the job be continued in the background: its read is then
// interrupted (see signals.cpp), and the look made again.
Refill refill(TypedBytes& typed) {
    for (;;) {
        if (!waitUntilForeground()) return Refill::gone;
        const ssize_t count = read(terminalDescriptor(), typed.bytes, sizeof typed.bytes);
        if (count > 0) {
            typed.start = 0;
            typed.end = static_cast<std::size_t>(count);
            return Refill::some;
        }
        if (count < 0 && errno == EINTR) continue;
        // The descriptor does not block: nothing queued is no error. A hang-up or any
        // other error means the terminal has gone away.
        return count < 0 && errno == EAGAIN ? Refill::none : Refill::gone;
    }
}

// How long the program, at its end, waits for the answer to a question still out, which
// would otherwise reach whatever reads the terminal next.
constexpr std::int64_t lastAnswerMilliseconds = 250;

// The byte fed to decoder, and an answer it completes taken.
std::optional<Key> decodeTyped(Terminal& terminal, KeyDecoder& decoder, unsigned char byte) {
    const std::optional<Key> key = decodeByte(decoder, byte);
    if (decoder.positionReported) {
        decoder.positionReported = false;
        takeAnswer(terminal.backend.pacing);
    }
    return key;
}

// How long a wait may last: the Esc wait while the decoder holds part of a key, else until
// a held frame goes all the same, else without limit.
int waitMilliseconds(const KeyDecoder& decoder, std::int64_t held) {
    if (decoderAwaitsPause(decoder)) return escapeWaitMilliseconds;
    return held < 0 ? -1 : static_cast<int>(held);
}

// After a stop, the shell may have drawn on the terminal, and read the answer to the last
// question.
void forgetTheTerminal(Terminal& terminal) {
    forgetWhatWasSent(terminal);
    forgetQuestion(terminal.backend.pacing);
}

KeyRead redrawAsked(Terminal& terminal) {
    forgetTheTerminal(terminal);
    return KeyRead::redraw;
}

bool isSuspendKey(Key key) {
    const unsigned char suspend = suspendKey();
    return suspend != 0 && key == plainKey(suspend);
}

// The suspend key, read with the terminal's signal keys off, acts as the terminal's own
// would with them on: the job stops, and what was typed after the key, which the terminal
// would have left to the shell, is not acted on. The screen goes first, as drawn, and then
// the terminal's own colours for whatever the shell writes meanwhile; the answer to a
// question still out is taken, so that it does not reach the shell. Continued, the program
// draws its screen again (SIGCONT asks for it).
void suspend(Terminal& terminal) {
    TypedBytes& typed = terminal.backend.typed;
    typed.start = typed.end;
    ScreenModel& screen = terminal.screen;
    const CellColors drawing = screen.colors;
    selectColors(screen, ownColors);
    flushLastFrame(terminal);
    selectColors(screen, drawing);
    awaitLastAnswer(terminal);
    stopTheJob();
}

} // namespace

// The next whole key from the terminal, as the decoder delivers it.
KeyRead readKey(Terminal& terminal, Key& key) {
    for (;;) {
        // A signal or a resize that came behind a queue of keys acts before the next of them.
        if (endingRequested()) return KeyRead::ended;
        if (takeRedrawRequest()) return redrawAsked(terminal);
        TypedBytes& typed = terminal.backend.typed;
        KeyDecoder& keyDecoder = terminal.backend.keyDecoder;
        std::optional<Key> typedKey;
        if (typed.start < typed.end) {
            typedKey = decodeTyped(terminal, keyDecoder, typed.bytes[typed.start++]);
        } else if (const Refill refilled = refill(typed); refilled == Refill::gone) {
            return KeyRead::ended;
        } else if (refilled == Refill::none) {
            // Nothing left to act on: the screen so far is what the person sees while
            // the read waits.
            const std::int64_t held = flushPaced(terminal);
            pollfd request{terminalDescriptor(), POLLIN, 0};
            const Wait wait = waitFor(&request, 1, waitMilliseconds(keyDecoder, held), Redraw::endsWait);
            if (wait == Wait::ending) return KeyRead::ended;
            if (wait == Wait::redraw) return redrawAsked(terminal);
            if (wait == Wait::timedOut && decoderAwaitsPause(keyDecoder)) typedKey = decodePause(keyDecoder);
        }
        if (!typedKey) continue;
        if (isSuspendKey(*typedKey)) {
            suspend(terminal);
            continue;
        }
        key = *typedKey;
        return KeyRead::key;
    }
}

void awaitLastAnswer(Terminal& terminal) {
    // A background job's read would stop it, and the answer, if any, is the job's to lose.
    if (!holdsTerminal()) return;
    const FramePacing& pacing = terminal.backend.pacing;
    TypedBytes& typed = terminal.backend.typed;
    KeyDecoder& keyDecoder = terminal.backend.keyDecoder;
    const std::int64_t deadline =
        nowInMilliseconds() + std::min(answerDueWithin(pacing, nowInMilliseconds()), lastAnswerMilliseconds);
    // A byte at a time, so that nothing typed after the answer is taken from the terminal.
    while (pacing.asked && pacing.answers != Answers::none) {
        if (typed.start < typed.end) {
            decodeTyped(terminal, keyDecoder, typed.bytes[typed.start++]);
            continue;
        }
        const std::int64_t left = deadline - nowInMilliseconds();
        pollfd request{terminalDescriptor(), POLLIN, 0};
        if (left <= 0 || poll(&request, 1, static_cast<int>(left)) <= 0) return;
        unsigned char byte = 0;
        if (read(terminalDescriptor(), &byte, 1) != 1) return;
        decodeTyped(terminal, keyDecoder, byte);
    }
}

namespace {

// Esc, or the terminal's end-of-file key (Ctrl-D): what leaves a prompt.
bool leavesPrompt(std::optional<Key> key) {
    if (!key) return false;
    const unsigned char endOfFile = lineEditingKeys().endOfFile;
    return key == plainKey(escapeByte) || (endOfFile != 0 && key == plainKey(endOfFile));
}

enum class Watch { input, cancelled, redraw };

// Feeds what the terminal has typed to the watch's decoder: cancelled when a key leaves
// the prompt, or the terminal has gone away (which the key loop learns next).
Watch readWatchedKeys(Terminal& terminal) {
    if (!waitUntilForeground()) return Watch::cancelled;
    unsigned char keys[256];
    const ssize_t count = read(terminalDescriptor(), keys, sizeof keys);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return Watch::input;
    if (count <= 0) return Watch::cancelled;
    PromptWatch& promptWatch = terminal.backend.promptWatch;
    for (ssize_t i = 0; i < count; ++i) {
        if (leavesPrompt(decodeTyped(terminal, promptWatch.decoder, keys[i]))) return Watch::cancelled;
    }
    promptWatch.lastByte = std::chrono::steady_clock::now();
    return Watch::input;
}

// The milliseconds left of the Esc wait, 0 once it is over; -1 while no key is begun.
int escapeWaitLeft(const PromptWatch& promptWatch) {
    if (!decoderAwaitsPause(promptWatch.decoder)) return -1;
    const auto waited = std::chrono::steady_clock::now() - promptWatch.lastByte;
    const auto left = std::chrono::milliseconds(escapeWaitMilliseconds) - waited;
    return left <= std::chrono::milliseconds(0)
               ? 0
               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The sooner of two waits in milliseconds, where -1 is a wait without limit.
int soonest(int milliseconds, std::int64_t other) {
    if (other < 0) return milliseconds;
    const int bounded = static_cast<int>(std::min<std::int64_t>(other, std::numeric_limits<int>::max()));
    return milliseconds < 0 ? bounded : std::min(milliseconds, bounded);
}

// Until standard input, when it is not the terminal, has something, the terminal is
// watched: Esc or Ctrl-D there leaves the prompt, and Ctrl-C and the other signal keys act
// as at any prompt, since its modes have them on. Any other key typed meanwhile is
// dropped, so that nothing acts on the screen unseen once the value comes; keys read
// before the prompt stay for the key loop. The terminal is looked at even when standard
// input has something at once, so that input that never pauses cannot hold an Esc up,
// and the screen is sent only before a wait, so the prompt shows.
Watch watchTheTerminal(Terminal& terminal) {
    PromptWatch& promptWatch = terminal.backend.promptWatch;
    bool looked = false;
    for (;;) {
        int milliseconds = escapeWaitLeft(promptWatch);
        if (milliseconds == 0) {
            if (leavesPrompt(decodePause(promptWatch.decoder))) return Watch::cancelled;
            milliseconds = -1;
        }
        // The first look waits for nothing; the waits after it send the screen first, and
        // end in time to send a frame the terminal's pace held back.
        milliseconds = looked ? soonest(milliseconds, flushPaced(terminal)) : 0;
        pollfd requests[] = {{STDIN_FILENO, POLLIN, 0}, {terminalDescriptor(), POLLIN, 0}};
        const Wait wait = waitFor(requests, 2, milliseconds, Redraw::endsWait);
        if (wait == Wait::ending) return Watch::cancelled;
        if (wait == Wait::redraw) {
            forgetTheTerminal(terminal);
            return Watch::redraw;
        }
        if (wait == Wait::timedOut) {
            looked = true;
            continue;
        }
        if (requests[1].revents != 0 && readWatchedKeys(terminal) == Watch::cancelled) return Watch::cancelled;
        if (requests[0].revents != 0) return Watch::input;
    }
}

} // namespace

// Standard input when it is not the terminal: a file, a pipe, another terminal. No line is
// edited here.
Supply readRedirectedInput(Terminal& terminal, LineEditor&, std::string& bytes) {
    // The first look of a prompt takes input at hand without a look at the terminal, and
    // without sending the screen first, so that keys typed ahead of a value from a file
    // stay queued for the key loop.
    pollfd request{STDIN_FILENO, POLLIN, 0};
    const Wait wait =
        terminal.backend.promptWatch.looks++ == 0 ? waitFor(&request, 1, 0, Redraw::endsWait) : Wait::timedOut;
    if (wait == Wait::ending) return Supply::cancelled;
    if (wait == Wait::redraw) {
        forgetTheTerminal(terminal);
        return Supply::redraw;
    }
    if (wait == Wait::timedOut) {
        const Watch watch = watchTheTerminal(terminal);
        if (watch == Watch::cancelled) return Supply::cancelled;
        if (watch == Watch::redraw) return Supply::redraw;
    }
    bytes.resize(redirectedReadSize);
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        return count > 0 ? Supply::bytes : Supply::ended;
    }
}

// The watch goes on from one piece of a long token to the next, so that a token that
// never ends still lets the terminal leave the prompt.
void beginTokenRead(Terminal& terminal) { terminal.backend.promptWatch = {}; }
