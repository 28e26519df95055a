// The output side of the terminal layer: everything drawn is collected in one buffer,
// so that a whole screen update leaves in a single write. Escape sequences sent, all
// ECMA-48 / VT100, understood by every terminal emulator in use and by the Linux console:
//
//   CUP  ESC [ line ; column H   cursor position, both counted from 1
//   SGR  ESC [ 0 ; fg ; bg m     reset, then foreground 30-37 or 90-97 and
//                                background 40-47 or 100-107; never the default colours,
//                                and nothing of the colours before carries over
//   SGR  ESC [ 0 m               reset: the terminal's own colours
//   ED   ESC [ 2 J               erase the whole screen in the current background; a
//                                terminal without back-colour erase uses its default
//                                background instead, so the clear also writes blanks

#include "console/terminal/terminal.h"

#include "console/terminal/keys.h"
#include "console/terminal/outputTesting.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// As much as one write should carry: a reader that lets output gather while keys are
// queued sends it once this much is pending.
// NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): a constant, checked for overflow when compiled
constexpr std::size_t outputLimit = 64 * 1024;

// Room for the sequences and short lines formatted on every turn.
constexpr std::size_t shortTextCapacity = 256;

std::string outputBuffer;

constexpr char resetSequence[] = {static_cast<char>(escapeByte), '[', '0', 'm'};

// Whether colours other than the terminal's own are in force.
bool colorsSelected = false;

} // namespace

void terminalWrite(std::string_view text) {
    if (outputBuffer.capacity() < outputLimit) outputBuffer.reserve(outputLimit);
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
        // NOLINTNEXTLINE(cert-err33-c): the same text again, whose length the first call gave
        std::vsnprintf(longer.data(), longer.size(), format, again);
        longer.pop_back();
        terminalWrite(longer);
    }
    va_end(again);
}

void flushWhenFull() {
    if (outputBuffer.size() >= outputLimit) terminalFlush();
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
    colorsSelected = true;
}

void terminalDefaultColors() {
    if (!colorsSelected) return;
    terminalWrite(defaultColorsSequence());
    colorsSelected = false;
}

std::string_view defaultColorsSequence() { return {resetSequence, sizeof resetSequence}; }

void terminalClearScreen(TerminalSize used) {
    terminalPrintf("%c[H%c[2J", escapeByte, escapeByte);
    // The erase leaves the terminal's own colours, wherever it falls short, only when
    // others are selected; and only the part in use must show them, so that a terminal
    // that reports an absurd size costs no more than one that fits.
    if (!colorsSelected) return;
    const TerminalSize terminal = sizeToPaintOnClear();
    const int columns = std::min(terminal.columns, used.columns);
    const int lines = std::min(terminal.lines, used.lines);
    if (columns <= 0 || lines <= 0) return;
    const std::string blanks(static_cast<std::size_t>(columns), ' ');
    for (int line = 1; line <= lines; ++line) {
        terminalMoveCursor(1, line);
        terminalWrite(blanks);
    }
    terminalMoveCursor(1, 1);
}
