#include "console/terminal/lineEditor.h"

namespace {

// As much as a terminal's own line holds; what is typed beyond it is dropped.
constexpr std::size_t lineCapacity = 4095;

constexpr unsigned char backspace = 0x08;
constexpr unsigned char del = 0x7f;
constexpr unsigned char tab = '\t';
constexpr unsigned char firstPrintable = ' ';

// One erased character: back, blank, back.
constexpr const char* rubOut = "\b \b";

bool isContinuationByte(unsigned char byte) { return (byte & 0xc0) == 0x80; }

bool isBlank(char character) { return character == ' ' || character == '\t'; }

bool matches(unsigned char byte, unsigned char key) { return key != 0 && byte == key; }

// Takes the last character off the line, all bytes of it when it is UTF-8, and shows
// it gone: every character takes one cell, a tab included, since it is echoed as a blank.
void eraseCharacter(LineEditor& editor, std::string& echo) {
    std::string& line = editor.line;
    if (line.empty()) return;
    while (line.size() > 1 && isContinuationByte(static_cast<unsigned char>(line.back()))) line.pop_back();
    line.pop_back();
    echo += rubOut;
}

void eraseWord(LineEditor& editor, std::string& echo) {
    while (!editor.line.empty() && isBlank(editor.line.back())) eraseCharacter(editor, echo);
    while (!editor.line.empty() && !isBlank(editor.line.back())) eraseCharacter(editor, echo);
}

void eraseLine(LineEditor& editor, std::string& echo) {
    while (!editor.line.empty()) eraseCharacter(editor, echo);
}

LineStep finish(LineEditor& editor, std::string echo) {
    LineStep step{LineState::ended, std::move(echo), std::move(editor.line)};
    editor.line.clear();
    return step;
}

} // namespace

LineStep typeByte(LineEditor& editor, unsigned char byte) {
    LineStep step;
    if (byte == '\r' || byte == '\n') return finish(editor, "\r\n");
    if (matches(byte, editor.keys.endOfFile)) {
        if (editor.line.empty()) return {LineState::inputEnded, {}, {}};
        return finish(editor, {});
    }
    if (byte == backspace || byte == del || matches(byte, editor.keys.erase)) {
        eraseCharacter(editor, step.echo);
    } else if (matches(byte, editor.keys.kill)) {
        eraseLine(editor, step.echo);
    } else if (matches(byte, editor.keys.wordErase)) {
        eraseWord(editor, step.echo);
    } else if ((byte >= firstPrintable || byte == tab) && editor.line.size() < lineCapacity) {
        // Any other control character is not part of a value and is neither kept nor shown.
        editor.line += static_cast<char>(byte);
        step.echo = byte == tab ? ' ' : static_cast<char>(byte);
    }
    return step;
}

LineStep typeEscape(LineEditor& editor) {
    LineStep step;
    eraseLine(editor, step.echo);
    return step;
}
