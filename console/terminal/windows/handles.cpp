// The Windows backend's console: its input and output handles and their modes, the modes
// of the key read and of the token read (see readModes), and handing back the modes
// and the attribute the console had.

#include "console/terminal/windows/windowsBackend.h"

#include "console/terminal/windows/readModes.h"

namespace {

// Set once the modes each had are known; the output only when it is a console.
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
ConsoleModes found;
WORD ownAttributes = 0;

void setModes(ConsoleModes modes) {
    SetConsoleMode(input, modes.input);
    if (output != INVALID_HANDLE_VALUE) SetConsoleMode(output, modes.output);
}

} // namespace

bool isConsole(HANDLE handle, DWORD& modes) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &modes) != 0;
}

bool isConsole(HANDLE handle) {
    DWORD modes = 0;
    return isConsole(handle, modes);
}

bool openConsole() {
    const HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD inputModes = 0;
    if (!isConsole(keyboard, inputModes)) {
        if (keyboard != INVALID_HANDLE_VALUE) CloseHandle(keyboard);
        return false;
    }
    const HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD outputModes = 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (isConsole(screen, outputModes) && GetConsoleScreenBufferInfo(screen, &info) != 0) {
        output = screen;
        found.output = outputModes;
        ownAttributes = info.wAttributes;
    }
    input = keyboard;
    found.input = inputModes;
    return true;
}

HANDLE consoleInput() { return input; }

HANDLE consoleOutput() { return output; }

std::uint16_t consoleOwnAttributes() { return ownAttributes; }

void enterKeyModes() {
    if (input != INVALID_HANDLE_VALUE) setModes(keyReadModes(found));
}

void enterTokenModes() {
    if (input != INVALID_HANDLE_VALUE) setModes(tokenReadModes(found));
}

void leaveTokenModes() { enterKeyModes(); }

void giveModesBackForGood() {
    if (input == INVALID_HANDLE_VALUE) return;
    setModes(found);
    if (output != INVALID_HANDLE_VALUE) SetConsoleTextAttribute(output, ownAttributes);
}
