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

// The text of length cells from the first column of line on, running on to the next line
// where they reach a line's end, as Wine's console wraps a long line: a message read whole,
// however long the paths in it are, and no further than its known end, whatever follows
// it. The messages read so are ASCII, a character a cell.
inline std::string textFrom(const TerminalSession& screen, int line, std::size_t length) {
    const auto columns = static_cast<std::size_t>(screen.columns());
    std::string text;
    for (std::size_t at = 0; at < length && line + static_cast<int>(at / columns) <= screen.rows(); at += columns) {
        const auto part = static_cast<int>(std::min(columns, length - at));
        text += screen.text(line + static_cast<int>(at / columns), 1, part);
    }
    return text;
}

// The line below a message of that length that starts on line, however it wrapped.
inline int lineAfter(const TerminalSession& screen, int line, std::size_t length) {
    const auto columns = static_cast<std::size_t>(screen.columns());
    return line + static_cast<int>(std::max<std::size_t>((length + columns - 1) / columns, 1));
}

// The message, not empty, stands from the first column of line on, wrapped where it
// reaches a line's end, and nothing follows it on its last line.
inline testing::AssertionResult messageAt(const TerminalSession& screen, int line, std::string_view message) {
    const std::string text = textFrom(screen, line, message.size());
    if (text != message) {
        return testing::AssertionFailure()
               << "line " << line << " on: expected " << quoted(message) << ", actual " << quoted(text);
    }
    const auto columns = static_cast<std::size_t>(screen.columns());
    const int last = line + static_cast<int>((message.size() - 1) / columns);
    const int used = static_cast<int>((message.size() - 1) % columns) + 1;
    const std::string rest = used < screen.columns() ? screen.text(last, used + 1, screen.columns() - used) : "";
    if (rest.find_first_not_of(' ') != std::string::npos) {
        return testing::AssertionFailure()
               << "line " << last << ": " << quoted(message) << " followed by " << quoted(rest);
    }
    return testing::AssertionSuccess();
}

// Whether the message stands from the first column of line on as the console laid it
// out: running on to the next line where it reaches a line's end, or where the rest of a
// line is blank because a wide character did not fit there or the console gave its
// characters fewer cells than the program counted on (Wine's console gives an East Asian
// wide character one); and nothing follows it on its last line. For any screen read back
// by lines and columns from 1, lines of them, whose cells hold their characters' UTF-8,
// the right half of a wide one nothing.
template <typename Screen>
bool standsFrom(const Screen& screen, int lines, int line, std::string_view message) {
    int column = 1;
    auto restBlank = [&] {
        const std::string rest = screen.text(line, column, screen.columns() - column + 1);
        return rest.find_first_not_of(' ') == std::string::npos;
    };
    for (std::size_t at = 0; at < message.size();) {
        std::size_t length = 1;
        while (at + length < message.size() && (static_cast<unsigned char>(message[at + length]) & 0xc0) == 0x80) {
            ++length;
        }
        if (column > screen.columns()) {
            ++line;
            column = 1;
        }
        if (line > lines) return false;
        const std::string cell = screen.text(line, column, 1);
        if (cell.empty() && column > 1) {
            ++column;
        } else if (cell == message.substr(at, length)) {
            at += length;
            ++column;
        } else if (column > 1 && restBlank()) {
            column = screen.columns() + 1;
        } else {
            return false;
        }
    }
    return column > screen.columns() || restBlank();
}

// The message whole on the screen, from the first column of any of its lines.
template <typename Screen>
testing::AssertionResult shownWhole(const Screen& screen, int lines, std::string_view message) {
    for (int line = 1; line <= lines; ++line) {
        if (standsFrom(screen, lines, line, message)) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << quoted(message) << " is not on the screen, whole";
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

} // namespace wineSession

#define SKIP_WITHOUT_WINDOWS_PROGRAM()                                                                            \
    if (wineSession::windowsProgram() == nullptr) GTEST_SKIP() << "HEXPAGE_WINDOWS_PROGRAM names no hexpage.exe"; \
    if (wineSession::wineLauncher().empty()) GTEST_SKIP() << "no wine on the PATH"
