// Running hexpage.exe, the Windows console build, under Wine on a pseudo-terminal: Wine's
// console carries out the program's console calls and draws them on the terminal, and
// reads the terminal's key sequences back as console keys. HEXPAGE_WINDOWS_PROGRAM names
// the .exe (scripts/ci-windows.sh sets it, and WINEPREFIX with a prefix made beforehand);
// without it there is nothing to check. Wine's start is slow on a busy machine, hence the
// long deadlines: they bound a hang, they do not time anything.
#pragma once

#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>

namespace wineSession {

using namespace std::chrono_literals;

inline constexpr auto wineStart = 180s;
inline constexpr auto wineTurn = 30s;

inline const char* windowsProgram() {
    const char* program = std::getenv("HEXPAGE_WINDOWS_PROGRAM");
    return program != nullptr && *program != '\0' ? program : nullptr;
}

// The wine launcher on the PATH, as a shell would find it.
inline std::string wineLauncher() {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / "wine";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// hexpage.exe under Wine on the file named path, as the program is to read it.
inline SessionOptions underWine(const std::string& path) {
    SessionOptions options;
    options.program = wineLauncher();
    options.args = {windowsProgram(), path};
    return options;
}

inline SessionOptions underWine(const TempFile& file) { return underWine(file.path().string()); }

// A path as a Windows user names the same file under Wine, whose drive Z: is the root.
inline std::string windowsPath(const std::filesystem::path& path) {
    std::string name = "Z:" + path.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The text of a screen line and of the lines it ran on to, where it filled the line and
// Wine's console wrapped it: a message read whole however long the paths in it are.
inline std::string wrappedLine(const TerminalSession& screen, int line) {
    std::string text;
    for (; line <= screen.rows(); ++line) {
        const std::string part = screen.text(line, 1, screen.columns());
        text += part;
        if (part.back() == ' ') break;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The line where the message written at the input line after the screen stands: the
// input line, or one above it once the lines after it have scrolled the window. 0 when
// it is not on the screen.
inline int messageLine(const TerminalSession& screen, std::string_view message) {
    for (int line = screen.rows(); line >= 1; --line) {
        if (screen.text(line, 3, static_cast<int>(message.size())) == message) return line;
    }
    return 0;
}

// The screen line below a message that starts on line and may have wrapped.
inline int lineAfter(const TerminalSession& screen, int line) {
    while (line < screen.rows() && screen.text(line, screen.columns(), 1) != " ") ++line;
    return line + 1;
}

// e, the prompt, the token and Enter, and the end of the turn.
inline void enterValueUnderWine(TerminalSession& screen, std::string_view token,
                                std::source_location caller = std::source_location::current()) {
    using namespace hexpageScreen;
    screen.send("e");
    requireScreen(
        screen, [&] { return textAt(screen, 21, 3, "Value: "); }, "the value prompt is shown", caller, wineTurn);
    screen.send(std::string(token) + "\r");
    requireScreen(
        screen, [&] { return turnDone(screen); }, "the turn ends after the value is entered", caller, wineTurn);
}

} // namespace wineSession

#define SKIP_WITHOUT_WINDOWS_PROGRAM()                                                                            \
    if (wineSession::windowsProgram() == nullptr) GTEST_SKIP() << "HEXPAGE_WINDOWS_PROGRAM names no hexpage.exe"; \
    if (wineSession::wineLauncher().empty()) GTEST_SKIP() << "no wine on the PATH"
