// The output side of the terminal layer: everything drawn is collected in one buffer,
// so that a whole screen update leaves in a single write. Escape sequences sent, all
// ECMA-48 / VT100, understood by every terminal emulator in use and by the Linux console:
//
//   CUP  ESC [ line ; column H   cursor position, both counted from 1
//   SGR  ESC [ 0 ; fg ; bg m     reset, then foreground 30-37 or 90-97 and
//                                background 40-47 or 100-107; never the default colours,
//                                and nothing of the colours before carries over
//   ED   ESC [ 2 J               erase the whole screen in the current background; a
//                                terminal without back-colour erase uses its default
//                                background instead, so the clear also writes blanks

#include "console/terminal/terminal.h"

#include "console/terminal/backend.h"
#include "console/terminal/keys.h"
#include "console/terminal/outputTesting.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t outputReserve = 64 * 1024;

// Room for the sequences and short lines formatted on every turn.
constexpr std::size_t shortTextCapacity = 256;

std::string outputBuffer;

} // namespace

void terminalWrite(std::string_view text) {
    if (outputBuffer.capacity() < outputReserve) outputBuffer.reserve(outputReserve);
    outputBuffer.append(text);
}

void terminalPrintf(const char* format, ...) {
    // Nearly every text fits the stack; a longer one is formatted again at its full length,
    // never cut.
    char text[shortTextCapacity];
    va_list arguments, again;
    va_start(arguments, format);
    va_copy(again, arguments);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof text) {
        terminalWrite({text, static_cast<std::size_t>(length)});
    } else if (length > 0) {
        std::string longer(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(longer.data(), longer.size(), format, again);
        longer.pop_back();
        terminalWrite(longer);
    }
    va_end(again);
}

void terminalFlush() {
    sendToTerminal(outputBuffer);
    outputBuffer.clear();
}

std::string_view pendingOutput() { return outputBuffer; }

void discardOutput() { outputBuffer.clear(); }

void terminalMoveCursor(int x, int y) { terminalPrintf("%c[%d;%dH", escapeByte, y, x); }

void terminalSelectColors(int foreground, bool brightForeground, int background, bool brightBackground) {
    terminalPrintf("%c[0;%d;%dm", escapeByte, (brightForeground ? 90 : 30) + foreground,
                   (brightBackground ? 100 : 40) + background);
}

void terminalClearScreen() {
    terminalPrintf("%c[H%c[2J", escapeByte, escapeByte);
    const TerminalSize size = sizeToPaintOnClear();
    if (size.columns <= 0 || size.lines <= 0) return;
    const std::string blanks(static_cast<std::size_t>(size.columns), ' ');
    for (int line = 1; line <= size.lines; ++line) {
        terminalMoveCursor(1, line);
        terminalWrite(blanks);
    }
    terminalMoveCursor(1, 1);
}

