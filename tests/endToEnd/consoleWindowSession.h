// hexpage.exe in a console window of its own under Wine, as a double click opens it: Wine
// shows the window on a virtual X display (DISPLAY), and a small Windows program of the
// tests' own (tests/windows/consoleWindowDriver.cpp, named by
// HEXPAGE_WINDOWS_CONSOLE_DRIVER) starts hexpage in it, writes key events into the
// console's input as a keyboard would, and reads the window's cells back. What only a
// console window shows is tested here: Esc and AltGr as the console delivers them, a
// window resized, the wait before the window closes, values from redirected input.
//
// Every request has a deadline, and a driver that never answers fails the test rather
// than hanging it.
#pragma once

#include "tests/endToEnd/terminalSession.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace consoleWindow {

inline const char* driverProgram() {
    const char* driver = std::getenv("HEXPAGE_WINDOWS_CONSOLE_DRIVER");
    return driver != nullptr && *driver != '\0' ? driver : nullptr;
}

// One key event, as KEY_EVENT_RECORD holds it.
struct KeyEvent {
    bool down = true;
    std::uint16_t virtualKey = 0;
    char16_t character = 0;
    std::uint32_t controlKeyState = 0;
    std::uint16_t repeatCount = 1;
};

// Virtual-key codes.
inline constexpr std::uint16_t vkBack = 0x08, vkReturn = 0x0d, vkShift = 0x10, vkControl = 0x11, vkEscape = 0x1b;
inline constexpr std::uint16_t vkPrior = 0x21, vkNext = 0x22, vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28;
// controlKeyState bits: AltGr is reported as the right Alt and the left Ctrl together.
inline constexpr std::uint32_t rightAlt = 0x0001, leftCtrl = 0x0008, shift = 0x0010;
inline constexpr std::uint32_t altGr = rightAlt | leftCtrl;

// A key pressed and released, as a keyboard sends it; a count above 1 is a key held.
std::vector<KeyEvent> pressed(std::uint16_t virtualKey, char16_t character = 0, std::uint32_t state = 0,
                              std::uint16_t repeatCount = 1);
// Each character typed on its own key, pressed and released.
std::vector<KeyEvent> typed(std::u16string_view text);
std::vector<KeyEvent> operator+(std::vector<KeyEvent> first, const std::vector<KeyEvent>& second);

// The window as the driver read it: its cells and attributes, lines and columns from 1.
struct Screen {
    int left = 0, top = 0, right = -1, bottom = -1;
    int bufferColumns = 0, bufferLines = 0;
    int cursorX = 0, cursorY = 0; // in the buffer, from 0
    bool cursorVisible = false;
    std::vector<std::vector<std::string>> cells; // each cell's character in UTF-8
    std::vector<std::vector<std::uint16_t>> attributes;
    std::optional<long long> exitStatus; // once the program has ended

    int columns() const { return right - left + 1; }
    int lines() const { return bottom - top + 1; }
    std::string text(int line, int column, int length) const;
    std::string line(int line) const; // trailing blanks trimmed
    std::uint16_t attribute(int line, int column) const;
    CursorPosition cursor() const; // in the window
    std::string dump() const;
};

class Session {
public:
    // commandLine: the program's path and its arguments, as Windows reads them. columns and
    // lines: the window's size within its buffer, when not the console's usual one.
    explicit Session(std::vector<std::string> commandLine, int columns = 0, int lines = 0);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Screen screen();
    // Writes the events in one call; the number the console took.
    int send(const std::vector<KeyEvent>& events);
    // The buffer and the window, or the window alone within the buffer, made that size.
    bool resize(int columns, int lines);
    bool resizeWindow(int columns, int lines);
    // The program's exit status once it has ended, nullopt at the deadline.
    std::optional<long long> waitExit(std::chrono::milliseconds deadline);

    // Reads the window again until the check holds or the deadline passes; the failure
    // names what was waited for, the last mismatch and the window.
    testing::AssertionResult waitFor(const std::function<testing::AssertionResult(const Screen&)>& check,
                                     std::string_view what, std::chrono::milliseconds deadline);

private:
    // Starts the driver with these arguments; false when it ended without a word.
    bool startDriver(std::vector<std::string> arguments);
    void endDriver();
    std::string request(const std::string& line, std::chrono::milliseconds deadline);
    std::string answer(std::chrono::milliseconds deadline);

    TempFile errorLog_{""};
    pid_t pid_ = -1;
    int toDriver_ = -1;
    int fromDriver_ = -1;
    std::string pending_;
    bool driverEnded_ = false; // its answers ended
};

} // namespace consoleWindow
