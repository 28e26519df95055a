#include "console/terminal/lineEditor.h"

#include "console/terminal/utf8.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr unsigned char backspace = 0x08;
constexpr unsigned char del = 0x7f;
constexpr unsigned char tab = '\t';
constexpr unsigned char firstPrintable = ' ';
constexpr unsigned char firstNonAscii = 0x80;

// One erased character: back, blank, back.
constexpr const char* rubOut = "\b \b";
constexpr const char* lineEnd = "\r\n";
// How the end-of-input mark shows, as the console shows Ctrl-Z.
constexpr std::string_view markEcho = "^Z";

bool isBlank(char character) { return character == ' ' || character == '\t'; }

bool matches(unsigned char byte, unsigned char key) { return key != 0 && byte == key; }

// How many bytes the UTF-8 character that byte starts has; 1 for ASCII, and for a byte
// that starts none, which stands for itself.
std::size_t lengthStartedBy(unsigned char byte) {
    if (byte >= 0xf0 && byte <= 0xf7) return 4;
    if (byte >= 0xe0) return byte <= 0xef ? 3 : 1;
    if (byte >= 0xc0) return 2;
    return 1;
}

// Where the character after the one that starts at `at` starts. A character is a byte
// and as many continuation bytes after it as that byte calls for, as a terminal reads
// UTF-8: any other continuation byte stands for itself, so that no byte is left out of
// every character, and none joins a character already whole.
std::size_t nextCharacter(const std::string& line, std::size_t at) {
    const std::size_t end = std::min(line.size(), at + lengthStartedBy(static_cast<unsigned char>(line[at])));
    ++at;
    while (at < end && isContinuationByte(static_cast<unsigned char>(line[at]))) ++at;
    return at;
}

// Where the last character starts: at the last byte that is no continuation byte, when
// the bytes from there to the end are one character, else at the last byte.
std::size_t lastCharacter(const std::string& line) {
    std::size_t at = line.size() - 1;
    while (at > 0 && isContinuationByte(static_cast<unsigned char>(line[at]))) --at;
    return nextCharacter(line, at) == line.size() ? at : line.size() - 1;
}

// The line's length without a last character whose bytes have not all come yet: that one
// is shown once it is whole, so what is shown only grows as bytes are typed.
std::size_t wholeLength(const std::string& line) {
    if (line.empty()) return 0;
    const std::size_t last = lastCharacter(line);
    return line.size() - last < lengthStartedBy(static_cast<unsigned char>(line[last])) ? last : line.size();
}

// The length in bytes of the start of the line that its echo shows: whole characters, as
// many as fit, an ASCII character taking one cell and any other counted as two.
std::size_t shownLength(const std::string& line, std::size_t room) {
    const std::size_t whole = wholeLength(line);
    // No character takes more than two cells a byte.
    if (whole <= room / 2) return whole;
    std::size_t cells = 0;
    std::size_t at = 0;
    while (at < whole) {
        const std::size_t next = nextCharacter(line, at);
        const bool ascii = next - at == 1 && static_cast<unsigned char>(line[at]) < firstNonAscii;
        cells += ascii ? 1 : 2;
        if (cells > room) break;
        at = next;
    }
    return at;
}

std::string shown(const std::string& line, std::size_t from, std::size_t to) {
    std::string text = line.substr(from, to - from);
    for (char& character : text) {
        if (character == tab) character = ' ';
    }
    return text;
}

// Cuts the line to length, which is no longer than it: a rub-out for each character that
// was shown and is not any more. That is every character taken off that was shown, and
// the one left last when it is unfinished, since a character shows only once it is whole.
std::string cutLine(LineEditor& editor, std::size_t length) {
    const std::size_t shownBefore = shownLength(editor.line, editor.room);
    const std::size_t shownAfter = shownLength(editor.line.substr(0, length), editor.room);
    std::string echo;
    for (std::size_t at = shownAfter; at < shownBefore; at = nextCharacter(editor.line, at)) echo += rubOut;
    editor.line.resize(length);
    return echo;
}

std::string addByte(LineEditor& editor, unsigned char byte) {
    const std::size_t shownBefore = shownLength(editor.line, editor.room);
    editor.line += static_cast<char>(byte);
    return shown(editor.line, shownBefore, shownLength(editor.line, editor.room));
}

std::size_t withoutLastCharacter(const std::string& line) { return line.empty() ? 0 : lastCharacter(line); }

std::size_t withoutLastWord(const std::string& line) {
    std::size_t length = line.size();
    while (length > 0 && isBlank(line[length - 1])) --length;
    while (length > 0 && !isBlank(line[length - 1])) --length;
    return length;
}

bool holdsToken(const std::string& line) {
    for (const char character : line) {
        if (!isBlank(character)) return true;
    }
    return false;
}

// The line ends with a token on it; without one it is erased and the prompt waits on
// where it stands.
LineStep finish(LineEditor& editor, const char* endEcho) {
    if (!holdsToken(editor.line)) return {LineState::editing, cutLine(editor, 0), {}};
    LineStep step{LineState::ended, endEcho, std::move(editor.line)};
    editor.line.clear();
    return step;
}

// The mark shows only when it fits whole after the whole line.
bool markShown(const LineEditor& editor) {
    if (!editor.marked) return false;
    const std::string withMark = editor.line + std::string(markEcho);
    return shownLength(withMark, editor.room) == withMark.size();
}

std::string rubOutMark(LineEditor& editor) {
    std::string echo;
    if (markShown(editor)) {
        for (std::size_t i = 0; i < markEcho.size(); ++i) echo += rubOut;
    }
    editor.marked = false;
    return echo;
}

// After the mark, Enter ends the input, or the line when it holds a token; erasing takes
// the mark back, and nothing else is typed.
LineStep typeAfterMark(LineEditor& editor, unsigned char byte) {
    if (byte == '\r' || byte == '\n') {
        if (!holdsToken(editor.line)) {
            editor.marked = false;
            editor.line.clear();
            return {LineState::inputEnded, {}, {}};
        }
        std::string echo = rubOutMark(editor);
        LineStep step = finish(editor, lineEnd);
        step.echo = echo + step.echo;
        return step;
    }
    LineStep step;
    if (byte == backspace || byte == del || matches(byte, editor.keys.erase)) {
        step.echo = rubOutMark(editor);
    } else if (matches(byte, editor.keys.kill)) {
        step.echo = rubOutMark(editor);
        step.echo += cutLine(editor, 0);
    }
    return step;
}

} // namespace

LineStep typeByte(LineEditor& editor, unsigned char byte) {
    if (editor.marked) return typeAfterMark(editor, byte);
    if (matches(byte, editor.keys.endOfFileMark)) {
        editor.marked = true;
        return {LineState::editing, markShown(editor) ? std::string(markEcho) : std::string(), {}};
    }
    if (byte == '\r' || byte == '\n') return finish(editor, lineEnd);
    if (matches(byte, editor.keys.endOfFile)) {
        if (editor.line.empty()) return {LineState::inputEnded, {}, {}};
        return finish(editor, "");
    }
    LineStep step;
    if (byte == backspace || byte == del || matches(byte, editor.keys.erase)) {
        step.echo = cutLine(editor, withoutLastCharacter(editor.line));
    } else if (matches(byte, editor.keys.kill)) {
        step.echo = cutLine(editor, 0);
    } else if (matches(byte, editor.keys.wordErase)) {
        step.echo = cutLine(editor, withoutLastWord(editor.line));
    } else if ((byte >= firstPrintable || byte == tab) && editor.line.size() < lineCapacity) {
        // Any other control character is not part of a value and is neither kept nor shown.
        step.echo = addByte(editor, byte);
    }
    return step;
}

LineStep typeEscape(LineEditor& editor) {
    std::string echo = rubOutMark(editor);
    echo += cutLine(editor, 0);
    return {LineState::editing, echo, {}};
}

std::string shownLine(const LineEditor& editor) {
    std::string text = shown(editor.line, 0, shownLength(editor.line, editor.room));
    if (markShown(editor)) text += markEcho;
    return text;
}
