// Any keys typed at the value prompt, with any editing characters the terminal's settings
// may name, in any room, the terminal resized anywhere: the echo holds no control but its
// own rub-outs and the line end that ends a line; it never rubs out more than it showed,
// which would eat the prompt, and never shows more than the room; after every key it shows
// what a redraw would show; only a line that holds a token ends, and no line holds more
// than the editor's capacity, a control other than a tab, or an editing character.
//
// The first byte of an input is the room (255: no limit), the next five the editing
// characters (erase, kill, word erase, end of file, end-of-input mark; 0 switches one
// off). The rest are the
// keys, ESC standing for the Esc key, and FS, which the prompt's signal keys never let
// through, for a resize to the room the byte after it gives.

#include "console/terminal/lineEditor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr unsigned char escapeKey = 0x1b;
constexpr unsigned char resizeMark = 0x1c;
constexpr unsigned char unlimitedRoom = 0xff;
constexpr unsigned char firstPrintable = ' ';
constexpr unsigned char del = 0x7f;
constexpr unsigned char tab = '\t';
constexpr unsigned char firstNonAscii = 0x80;
constexpr std::size_t headerSize = 6;
constexpr std::string_view rubOut = "\b \b";
constexpr std::string_view lineEnd = "\r\n";

void check(bool condition) {
    if (!condition) std::abort();
}

std::size_t roomOf(unsigned char byte) {
    return byte == unlimitedRoom ? std::numeric_limits<std::size_t>::max() : byte;
}

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// How many bytes the character at `at` has, as a terminal reads UTF-8: a lead byte and as
// many of the continuation bytes it calls for as follow it; any other byte stands alone.
std::size_t characterLength(const std::string& text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t wanted = byte >= 0xf0 && byte <= 0xf7   ? 4
                               : byte >= 0xe0 && byte <= 0xef ? 3
                               : byte >= 0xc0 && byte <= 0xdf ? 2
                                                              : 1;
    std::size_t length = 1;
    while (length < wanted && at + length < text.size() && isContinuation(text[at + length])) ++length;
    return length;
}

// The echo counts one cell for an ASCII character and two for any other, since it may be wide.
std::size_t cellsOf(const std::string& shown) {
    std::size_t cells = 0;
    for (std::size_t at = 0; at < shown.size(); at += characterLength(shown, at))
        cells += static_cast<unsigned char>(shown[at]) < firstNonAscii ? 1 : 2;
    return cells;
}

void rubOutLastCharacter(std::string& shown) {
    check(!shown.empty());
    std::size_t last = 0;
    for (std::size_t at = 0; at < shown.size(); at += characterLength(shown, at)) last = at;
    shown.resize(last);
}

// Carries out echo on what the screen shows behind the prompt; true when it ends the line.
bool carryOut(std::string& shown, std::string_view echo) {
    while (!echo.empty()) {
        if (echo == lineEnd) return true;
        if (echo.starts_with(rubOut)) {
            rubOutLastCharacter(shown);
            echo.remove_prefix(rubOut.size());
            continue;
        }
        const auto byte = static_cast<unsigned char>(echo.front());
        check(byte >= firstPrintable && byte != del);
        shown += echo.front();
        echo.remove_prefix(1);
    }
    return false;
}

bool isEditingCharacter(const LineEditingKeys& keys, unsigned char byte) {
    for (const unsigned char key : {keys.erase, keys.kill, keys.wordErase, keys.endOfFile, keys.endOfFileMark})
        if (key != 0 && key == byte) return true;
    return false;
}

void checkFinishedLine(const LineEditingKeys& keys, const std::string& line) {
    check(line.size() <= lineCapacity);
    bool token = false;
    for (const char character : line) {
        const auto byte = static_cast<unsigned char>(character);
        check(byte == tab || (byte >= firstPrintable && byte != del));
        check(!isEditingCharacter(keys, byte));
        token = token || (byte != tab && byte != ' ');
    }
    check(token);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < headerSize) return 0;
    LineEditor editor{{data[1], data[2], data[3], data[4], data[5]}, {}, roomOf(data[0])};
    std::string shown; // what the screen shows behind the prompt
    for (std::size_t i = headerSize; i < size; ++i) {
        const unsigned char key = data[i];
        if (key == resizeMark) {
            if (++i == size) break;
            editor.room = roomOf(data[i]);
            shown = shownLine(editor);
            check(cellsOf(shown) <= editor.room);
            continue;
        }
        const bool emptyBefore = editor.line.empty();
        const bool markedBefore = editor.marked;
        const bool tokenBefore = editor.line.find_first_not_of(" \t") != std::string::npos;
        const LineStep step = key == escapeKey ? typeEscape(editor) : typeByte(editor, key);
        const bool wentDown = carryOut(shown, step.echo);
        switch (step.state) {
        case LineState::editing:
            check(!wentDown);
            check(editor.line.size() <= lineCapacity);
            check(shown == shownLine(editor));
            check(cellsOf(shown) <= editor.room);
            break;
        case LineState::ended:
            // Enter goes down a line; the end of file hands the line over where it stands.
            check(wentDown == (key == '\r' || key == '\n'));
            check(editor.line.empty());
            checkFinishedLine(editor.keys, step.line);
            shown.clear(); // the next prompt is drawn afresh
            break;
        case LineState::inputEnded:
            if (markedBefore) {
                // Enter after the end-of-input mark, on a line that held no token: the mark
                // stays where it was shown, and nothing goes down a line.
                check((key == '\r' || key == '\n') && !tokenBefore && !wentDown);
                shown.clear(); // the next prompt is drawn afresh
            } else {
                check(emptyBefore && shown.empty() && step.echo.empty());
            }
            break;
        }
    }
    return 0;
}
