// The terminal layer on the Windows console: sending the output, raw and line modes, the
// key read and the token read.
//
// The output holds the same sequences as on every other system (see output.cpp). Sent to
// a console, they are carried out here through the console's own calls (consoleSequences
// says which), which every Windows console understands, old or new, whether or not it has
// a virtual-terminal mode. Sent anywhere else, they are passed on as they are.
//
// Keys come from the console's own key events, read from the console itself whatever
// standard input is; each names its key and the modifiers held, so nothing needs
// decoding and no Esc ever waits for a sequence (see consoleKeyEvents for the mapping).
// Tokens come from standard input (see tokenScanner); at the console, its own line input
// edits the line, keeps keys typed after it queued, and erases the line on Esc.

#include "console/terminal/terminal.h"

#include "console/terminal/consoleKeyEvents.h"
#include "console/terminal/consoleSequences.h"
#include "console/terminal/tokenScanner.h"

#include <csignal>
#include <string>
#include <string_view>

#include <windows.h>

namespace {

// An input buffer's own line editing and echo; Ctrl-C is a key only while they are off.
constexpr DWORD lineInputModes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

// Each handle set once the modes it had are known; the output's only when it is a console.
HANDLE consoleInput = INVALID_HANDLE_VALUE;
DWORD originalInputModes = 0;

HANDLE consoleOutput = INVALID_HANDLE_VALUE;
DWORD originalOutputModes = 0;

bool drawsOnConsole() { return consoleOutput != INVALID_HANDLE_VALUE; }

// What the last key event delivered and the key loop has not read yet.
std::string pendingKeys;
std::size_t pendingKeyIndex = 0;

bool isConsole(HANDLE handle, DWORD& modes) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &modes) != 0;
}

void setInputModes(DWORD modes) {
    if (consoleInput != INVALID_HANDLE_VALUE) SetConsoleMode(consoleInput, modes);
}

DWORD rawInputModes() { return originalInputModes & ~lineInputModes; }

void writeText(HANDLE handle, std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        DWORD count = 0;
        const auto size = static_cast<DWORD>(text.size() - sent);
        if (WriteFile(handle, text.data() + sent, size, &count, nullptr) == 0 || count == 0) {
            return; // the console or pipe is gone; what it did not take is lost with it
        }
        sent += count;
    }
}

// Sequences count lines and columns from 1 on the visible window; the console counts
// from 0 on its whole buffer, of which the window may show a lower part.
void moveCursor(int line, int column) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(consoleOutput, &info) == 0) return;
    const COORD position{static_cast<SHORT>(info.srWindow.Left + column - 1),
                         static_cast<SHORT>(info.srWindow.Top + line - 1)};
    SetConsoleCursorPosition(consoleOutput, position);
}

// Every cell of the window blank in the colours now selected.
void clearWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(consoleOutput, &info) == 0) return;
    const auto width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT line = info.srWindow.Top; line <= info.srWindow.Bottom; ++line) {
        const COORD start{info.srWindow.Left, line};
        DWORD done = 0;
        FillConsoleOutputCharacterA(consoleOutput, ' ', width, start, &done);
        FillConsoleOutputAttribute(consoleOutput, info.wAttributes, width, start, &done);
    }
}

void drawOnConsole(std::string_view text) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const WORD attributes =
        GetConsoleScreenBufferInfo(consoleOutput, &info) != 0 ? info.wAttributes : consoleResetAttributes;
    for (const ConsoleOperation& operation : consoleOperations(text, attributes)) {
        switch (operation.action) {
        case ConsoleAction::writeText: writeText(consoleOutput, operation.text); break;
        case ConsoleAction::moveCursor: moveCursor(operation.line, operation.column); break;
        case ConsoleAction::setAttributes: SetConsoleTextAttribute(consoleOutput, operation.attributes); break;
        case ConsoleAction::clearWindow: clearWindow(); break;
        }
    }
}

// Standard input read for tokens and not yet taken: what followed the last token.
TokenInput tokenInput;

// Standard input, a line at a time at the console. The console's own line input edits
// the line, so the line editor is not used.
Supplied readStandardInput(LineEditor&, unsigned char* bytes, std::size_t capacity) {
    const HANDLE standardInput = GetStdHandle(STD_INPUT_HANDLE);
    if (standardInput == nullptr || standardInput == INVALID_HANDLE_VALUE) return {Supply::ended, 0};
    DWORD count = 0;
    if (ReadFile(standardInput, bytes, static_cast<DWORD>(capacity), &count, nullptr) == 0 || count == 0) {
        return {Supply::ended, 0};
    }
    return {Supply::bytes, count};
}

} // namespace

// ---- Output -------------------------------------------------------------------------

void sendToTerminal(std::string_view bytes) {
    if (drawsOnConsole()) {
        drawOnConsole(bytes);
    } else {
        const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        if (standardOutput != nullptr && standardOutput != INVALID_HANDLE_VALUE) writeText(standardOutput, bytes);
    }
}

// ---- Keys and tokens -----------------------------------------------------------------

bool terminalOpen() {
    const HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD inputModes = 0;
    if (!isConsole(keyboard, inputModes)) {
        if (keyboard != INVALID_HANDLE_VALUE) CloseHandle(keyboard);
        return false;
    }

    // Processed output with automatic return keeps a line end going back to column 1.
    const HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD outputModes = 0;
    if (isConsole(screen, outputModes)) {
        SetConsoleMode(screen,
                       (outputModes | ENABLE_PROCESSED_OUTPUT) & ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN));
        originalOutputModes = outputModes;
        consoleOutput = screen;
    }

    originalInputModes = inputModes;
    consoleInput = keyboard;
    setInputModes(rawInputModes());
    return true;
}

bool outputIsTerminal() {
    DWORD modes = 0;
    return isConsole(GetStdHandle(STD_OUTPUT_HANDLE), modes);
}

void terminalRestore() {
    terminalFlush();
    setInputModes(originalInputModes);
    if (drawsOnConsole()) SetConsoleMode(consoleOutput, originalOutputModes);
}

int readKeyByte() {
    terminalFlush();
    while (pendingKeyIndex >= pendingKeys.size()) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (ReadConsoleInputW(consoleInput, &record, 1, &count) == 0 || count == 0) return keyStreamEnded;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        pendingKeys = keyStreamOf({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                                   static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
        pendingKeyIndex = 0;
    }
    return static_cast<unsigned char>(pendingKeys[pendingKeyIndex++]);
}

TerminalSize terminalSize() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!drawsOnConsole() || GetConsoleScreenBufferInfo(consoleOutput, &info) == 0) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

// The console's clear fills every cell's colours itself (see clearWindow).
TerminalSize sizeToPaintOnClear() { return {}; }

TokenRead readToken(PromptInput& prompt, char* text, std::size_t capacity) {
    // Line mode before the prompt shows, so that what is typed once it is seen is echoed.
    DWORD standardInputModes = 0;
    const bool lineEdited = consoleInput != INVALID_HANDLE_VALUE && isConsole(GetStdHandle(STD_INPUT_HANDLE), standardInputModes);
    if (lineEdited) setInputModes(originalInputModes | lineInputModes);
    terminalFlush();

    const TokenRead read = scanToken(tokenInput, prompt, readStandardInput, text, capacity);

    if (lineEdited) setInputModes(rawInputModes());
    return read;
}

// Ctrl-C is a key while keys are read. At the value prompt, and when its window closes,
// the console ends the program itself, and nothing is left to give back by then: the
// input modes are the line modes the console had, and the sequences it now understands
// harm nothing. So no signal ever asks the program to end.
int endingSignal() { return 0; }

void endBySignal(int number) {
    std::signal(number, SIG_DFL);
    std::raise(number);
}
