// The Windows backend's reads: whole keys from the console (readKey), which the key loop
// takes, and the token read edits into a line when standard input is the console; and
// standard input as it is otherwise (readRedirectedInput).
//
// Keys come from the console's own key events, read from the console itself whatever
// standard input is; each names its key and the modifiers held, so nothing needs
// decoding and no Esc ever waits for a sequence (see keyEvents for the mapping).
// The events the console has queued are read in one call, and both reads take their keys
// from them: a burst of keys costs one read, and the output is sent only when a read is
// about to wait, so that a burst ends in one drawing of the last screen.
//
// At the console the token read edits the line with the same line editor as
// everywhere (see lineEditor), and stops at its end: keys typed after it stay queued for
// the key read. The console's own line input would take every key typed ahead, and would
// echo a line end on every Enter and let a long line wrap and scroll the screen.
//
// A change of the window's size comes as an event of its own; it is also looked for
// whenever input comes, since not every console sends the event.

#include "console/terminal/windows/keyEvents.h"
#include "console/terminal/windows/windowsBackend.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr unsigned char controlD = 0x04;
constexpr unsigned char controlU = 0x15;
constexpr unsigned char controlW = 0x17;
constexpr unsigned char controlZ = 0x1a;
constexpr unsigned char backspaceKey = 0x08;

// The editing keys a Windows user has at a prompt, with Ctrl-D and Ctrl-U as elsewhere.
constexpr LineEditingKeys windowsEditingKeys{backspaceKey, controlU, controlW, controlD, controlZ};

// Events read from the console and not yet taken.
struct QueuedEvents {
    INPUT_RECORD records[256];
    DWORD count = 0;
    DWORD next = 0;
};
QueuedEvents queued;

// The keys of the last key event and how many of them are taken.
KeyEventReader keyEvents;
std::vector<Key> eventKeys;
std::size_t eventKeyIndex = 0;

void rememberSize(BackendState& backend, TerminalSize size) {
    backend.sizeColumns = size.columns;
    backend.sizeLines = size.lines;
}

bool sizeChanged(BackendState& backend) {
    const TerminalSize now = terminalSize();
    if (now.columns == backend.sizeColumns && now.lines == backend.sizeLines) return false;
    rememberSize(backend, now);
    return true;
}

// Reads what the console has queued, waiting for it when there is nothing. The read
// itself waits, not a wait on the input beside it: a console whose terminal has gone (a
// pseudo-console closed under it) keeps its input quiet but fails a read. A control
// event wakes the read (see controlHandler.cpp).
KeyRead refill(Terminal& terminal) {
    DWORD available = 0;
    if (GetNumberOfConsoleInputEvents(consoleInput(), &available) == 0) return KeyRead::ended;
    // Nothing left to act on: the screen so far is what the person sees meanwhile.
    if (available == 0) terminalFlush(terminal);
    DWORD count = 0;
    const auto room = static_cast<DWORD>(std::size(queued.records));
    if (ReadConsoleInputW(consoleInput(), queued.records, room, &count) == 0 || count == 0) return KeyRead::ended;
    queued.count = count;
    queued.next = 0;
    // Not every console tells of a change of the window's size alone (one whose buffer is
    // taller than the window does not): it is looked at whenever input comes.
    return sizeChanged(terminal.backend) ? KeyRead::redraw : KeyRead::key;
}

} // namespace

// The next whole key, as the console names it.
KeyRead readKey(Terminal& terminal, Key& key) {
    for (;;) {
        // An ending that came behind a queue of keys acts before the next of them.
        if (endingRequested()) return KeyRead::ended;
        if (eventKeyIndex < eventKeys.size()) {
            key = eventKeys[eventKeyIndex++];
            return KeyRead::key;
        }
        if (queued.next == queued.count) {
            if (const KeyRead refilled = refill(terminal); refilled != KeyRead::key) return refilled;
        }
        const INPUT_RECORD& record = queued.records[queued.next++];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            rememberSize(terminal.backend, terminalSize());
            return KeyRead::redraw;
        }
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        eventKeys = keysOf(keyEvents, {event.bKeyDown != 0, event.wRepeatCount, event.wVirtualKeyCode,
                                       static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState});
        eventKeyIndex = 0;
    }
}

// Standard input when it is not the console: a file or a pipe, read as it comes.
Supply readRedirectedInput(Terminal& terminal, LineEditor&, std::string& bytes) {
    terminalFlush(terminal);
    const HANDLE standardInput = GetStdHandle(STD_INPUT_HANDLE);
    DWORD count = 0;
    bytes.resize(redirectedReadSize);
    const bool read = standardInput != nullptr && standardInput != INVALID_HANDLE_VALUE &&
                      readCancellably(standardInput, reinterpret_cast<unsigned char*>(bytes.data()),
                                      static_cast<DWORD>(bytes.size()), count);
    bytes.resize(read ? count : 0);
    if (endingRequested()) return Supply::cancelled;
    return bytes.empty() ? Supply::ended : Supply::bytes;
}

// Nothing is kept from one read of a token to the next.
void beginTokenRead(Terminal&) {}

void rememberDrawnSize(Terminal& terminal) { rememberSize(terminal.backend, terminalSize()); }

LineEditingKeys lineEditingKeys() { return windowsEditingKeys; }

bool standardInputIsTheTerminal() { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }
