// What the end-to-end tests know of hexpage's screen: where a cell stands, how each form
// of cell looks in a real terminal, the keys as terminals send them, checks that say what
// differs (the screen, the terminal's modes, files and rescue files), and the steps nearly
// every test takes: starting hexpage, waiting for its first screen, entering a value.
// Written once for every end-to-end test: the Windows program's under Wine read the
// terminal's own background as black and give a step longer, which these take as arguments.
#pragma once

#include "tests/endToEnd/screenWait.h"
#include "tests/endToEnd/terminalSession.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace hexpageScreen {

// ANSI palette indices, as the terminal reports them.
inline constexpr int black = 0, red = 1, green = 2, blue = 4, brightWhite = 15;

// Key sequences of an xterm in its normal cursor mode; the key tests add the others.
inline const std::string up = "\x1b[A", down = "\x1b[B", right = "\x1b[C", left = "\x1b[D";
inline const std::string pageUp = "\x1b[5~", pageDown = "\x1b[6~", esc = "\x1b";

inline int cellLine(int row) { return 2 * row + 3; }
// Where the cursor waits on the input line, behind what stands there from column 3.
inline int inputLineColumn(std::string_view text) { return 3 + static_cast<int>(text.size()); }
inline int cellColumn(int column) { return 4 * column + 5; }

// How the terminal's own background is read. Wine's console sends black only after it has
// sent another background on the line (it starts out taking its white on black for the
// terminal's own colours), so under Wine the terminal's background may stand for black.
enum class OwnBackground { asItIs, readAsBlack };

// How a cell is drawn: "data", "filler", "cursor" or "text", else a description of the colours.
inline std::string formOf(ScreenCell cell, OwnBackground ownBackground = OwnBackground::asItIs) {
    if (ownBackground == OwnBackground::readAsBlack && cell.background == defaultColour) cell.background = black;
    if (cell.bold || cell.reverse || cell.underline) return "styled";
    if (cell.background == black && cell.foreground == green) return "data";
    if (cell.background == black && cell.foreground == red) return "filler";
    if (cell.background == blue && cell.foreground == green) return "cursor";
    if (cell.background == black && cell.foreground == brightWhite) return "text";
    return "colours " + std::to_string(cell.foreground) + " on " + std::to_string(cell.background);
}

// The form of grid cell (row, column); both of its characters must share it.
inline std::string cellForm(const TerminalSession& session, int row, int column,
                            OwnBackground ownBackground = OwnBackground::asItIs) {
    const std::string first = formOf(session.cell(cellLine(row), cellColumn(column)), ownBackground);
    const std::string second = formOf(session.cell(cellLine(row), cellColumn(column) + 1), ownBackground);
    return first == second ? first : first + "/" + second;
}

inline std::string cellText(const TerminalSession& session, int row, int column) {
    return session.text(cellLine(row), cellColumn(column), 2);
}

// Where a grid cell stands on the screen, for failure messages.
inline std::string describeCell(int row, int column) {
    return "grid row " + std::to_string(row) + ", column " + std::to_string(column) + " (line " +
           std::to_string(cellLine(row)) + ", column " + std::to_string(cellColumn(column)) + ")";
}

// Every highlighted cell as {row, column}, in screen order.
inline std::vector<std::pair<int, int>> highlightedCells(const TerminalSession& session) {
    std::vector<std::pair<int, int>> found;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 16; ++column)
            if (cellForm(session, row, column) == "cursor") found.emplace_back(row, column);
    return found;
}

// Exactly one cell is highlighted, and it is this one.
inline testing::AssertionResult highlightAt(const TerminalSession& session, int row, int column) {
    const auto found = highlightedCells(session);
    if (found.size() == 1 && found[0] == std::pair{row, column}) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "highlight: expected on " << describeCell(row, column) << " alone; actual on ";
    if (found.empty()) failure << "no cell";
    for (std::size_t i = 0; i < found.size(); ++i)
        failure << (i == 0 ? "" : " and ") << describeCell(found[i].first, found[i].second) << " showing "
                << quoted(cellText(session, found[i].first, found[i].second));
    return failure;
}

// The grid cell shows these two hex digits, in whatever form.
inline testing::AssertionResult cellShows(const TerminalSession& session, int row, int column, std::string_view text) {
    const std::string actual = cellText(session, row, column);
    if (actual == text) return testing::AssertionSuccess();
    return testing::AssertionFailure() << describeCell(row, column) << ": expected " << quoted(text) << ", actual "
                                       << quoted(actual) << " drawn as " << cellForm(session, row, column);
}

inline std::string statusLine(const TerminalSession& session) { return session.text(19, 3, 10); }

inline testing::AssertionResult statusIs(const TerminalSession& session, std::string_view expected) {
    const std::string actual = statusLine(session);
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "status line (line 19, column 3): expected " << quoted(expected)
                                       << ", actual " << quoted(actual);
}

// A turn of the key loop ends with the input line cleared and the cursor waiting on it:
// whatever the key drew before that is on the screen by then.
inline testing::AssertionResult turnDone(const TerminalSession& session) {
    return allOf(cursorAt(session, 21, 3), textAt(session, 21, 3, std::string(30, ' ')));
}

// The first screen is complete once the status line is written and the cursor waits
// on the input line, and keys can be typed once the terminal no longer echoes them: Wine's
// console draws its first screen before it takes the terminal out of its line mode, and
// a key typed then is echoed onto the screen.
inline testing::AssertionResult firstScreenDrawn(const TerminalSession& session) {
    const bool echoes = (session.terminalModes().c_lflag & (ECHO | ICANON)) != 0;
    return allOf(textAt(session, 19, 3, "Page: 1"), cursorAt(session, 21, 3),
                 echoes ? testing::AssertionFailure() << "the terminal still echoes what is typed"
                        : testing::AssertionSuccess());
}

// The header on line 1 and the row labels on every other line below it, with nothing on
// the lines between: the frame stands where it was drawn.
inline testing::AssertionResult frameInPlace(const TerminalSession& session) {
    static const std::string header = "    00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F";
    testing::AssertionResult failure = testing::AssertionFailure();
    bool failed = false;
    auto check = [&](int line, const std::string& expected, const std::string& actual) {
        if (actual == expected) return;
        failed = true;
        failure << "frame, line " << line << ": expected " << quoted(expected) << ", actual " << quoted(actual) << "\n";
    };
    check(1, header, session.line(1));
    check(2, "", session.line(2));
    for (int row = 0; row < 8; ++row) {
        check(cellLine(row), "0" + std::to_string(row), session.text(cellLine(row), 1, 2));
        check(cellLine(row) + 1, "", session.line(cellLine(row) + 1));
    }
    return failed ? failure : testing::AssertionSuccess();
}

// The whole terminal shows what a fresh draw of this state shows, and nothing else: the
// frame; page `page` of the file's bytes, each cell in its form, the highlight on (row,
// column) alone; "Page: n" on the status line; the input line empty, or the prompt with
// what is typed, the cursor behind it; every other line empty.
inline testing::AssertionResult freshScreen(const TerminalSession& session, std::string_view bytes, int page, int row,
                                            int column, std::string_view inputLine = "") {
    static const std::string header = "    00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F";
    std::vector<std::string> expected(static_cast<std::size_t>(session.rows() + 1));
    expected[1] = header;
    std::vector<std::string> mismatches;
    for (int r = 0; r < 8; ++r) {
        std::string line = "0" + std::to_string(r);
        for (int c = 0; c < 16; ++c) {
            const std::size_t offset = static_cast<std::size_t>(page * 128 + r * 16 + c);
            char hex[3] = "00";
            if (offset < bytes.size())
                std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[offset]));
            line += std::string("  ") + hex;
            const std::string form = r == row && c == column ? "cursor" : offset < bytes.size() ? "data" : "filler";
            if (cellForm(session, r, c) != form)
                mismatches.push_back(describeCell(r, c) + ": expected " + form + ", actual " + cellForm(session, r, c));
        }
        expected[static_cast<std::size_t>(cellLine(r))] = line;
    }
    expected[19] = "  Page: " + std::to_string(page + 1);
    if (!inputLine.empty()) expected[21] = "  " + std::string(inputLine);
    for (int line = 1; line <= session.rows(); ++line) {
        const std::string actual = session.line(line);
        if (actual != expected[static_cast<std::size_t>(line)])
            mismatches.push_back("line " + std::to_string(line) + ": expected " +
                                 ::quoted(expected[static_cast<std::size_t>(line)]) + ", actual " + ::quoted(actual));
    }
    const int cursorColumn = inputLineColumn(inputLine);
    if (const CursorPosition cursor = session.cursor(); cursor != CursorPosition{21, cursorColumn})
        mismatches.push_back("cursor: expected at line 21, column " + std::to_string(cursorColumn) + "; actual line " +
                             std::to_string(cursor.line) + ", column " + std::to_string(cursor.column));
    if (mismatches.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const std::string& mismatch : mismatches) failure << mismatch << "\n";
    return failure;
}

// The value prompt is up, the cursor behind it.
inline testing::AssertionResult promptShown(const TerminalSession& session) {
    return allOf(textAt(session, 21, 3, "Value: "), cursorAt(session, 21, 10));
}

// The terminal's modes: echo and line editing both on or both off, the signal keys on or
// off, and, where lines are edited, Enter read as a line end.
inline testing::AssertionResult modesAre(const TerminalSession& session, bool lineEditing, bool signalKeys,
                                         std::string_view expected) {
    const termios modes = session.terminalModes();
    const bool echo = (modes.c_lflag & ECHO) != 0, canonical = (modes.c_lflag & ICANON) != 0;
    const bool signals = (modes.c_lflag & ISIG) != 0, enterEndsLines = (modes.c_iflag & ICRNL) != 0;
    if (echo == lineEditing && canonical == lineEditing && signals == signalKeys && (enterEndsLines || !lineEditing))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "terminal modes: expected " << expected << "; actual echo " << echo
                                       << ", line editing " << canonical << ", signal keys " << signals
                                       << ", Enter as a line end " << enterEndsLines;
}

// The modes a shell expects, and the ones hexpage found: what it must hand back however it ends.
inline testing::AssertionResult lineModes(const TerminalSession& session) {
    return modesAre(session, true, true, "echo, line editing, signal keys and Enter as a line end on");
}
// The key loop's: every key comes to hexpage as it is typed.
inline testing::AssertionResult rawModes(const TerminalSession& session) {
    return modesAre(session, false, false, "echo, line editing and signal keys off");
}
// At the prompt hexpage edits the line itself, and only the signal keys are the terminal's.
inline testing::AssertionResult promptModes(const TerminalSession& session) {
    return modesAre(session, false, true, "echo and line editing off, signal keys on");
}

// Every byte of a file, or nothing when there is none.
inline std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string withByte(std::string bytes, std::size_t offset, unsigned char value) {
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

// The file holds exactly these bytes; otherwise where it first differs.
inline testing::AssertionResult fileHolds(const TempFile& file, std::string_view expected) {
    const std::string actual = file.bytes();
    if (actual == expected) return testing::AssertionSuccess();
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto offset = differ.first - actual.begin();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << file.path().filename().string() << " holds " << actual.size() << " bytes, expected " << expected.size()
            << "; first difference at offset " << offset << ": expected "
            << quoted(std::string_view(expected).substr(static_cast<std::size_t>(offset), 1)) << ", actual "
            << quoted(std::string_view(actual).substr(static_cast<std::size_t>(offset), 1));
    return failure;
}

inline std::string fileOf(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 5 + 3) & 0xff);
    return bytes;
}

// hexpage on this path alone, as a person starts it.
inline SessionOptions opening(const std::filesystem::path& path) {
    SessionOptions options;
    options.args = {path.string()};
    return options;
}

// Waits for the first screen; the test stops, with the screen, if it is never drawn.
inline void requireFirstScreen(TerminalSession& session, std::chrono::milliseconds deadline = screenDeadline,
                               std::source_location caller = std::source_location::current()) {
    requireScreen(
        session, [&] { return firstScreenDrawn(session); }, "the first screen is drawn", caller, deadline);
}

// hexpage started on a file of the given bytes, the file placed before any other
// arguments. The test stops, with the screen, if the first screen is never drawn.
struct Hexpage {
    explicit Hexpage(std::string_view bytes, SessionOptions options = {},
                     std::source_location caller = std::source_location::current())
        : file(bytes), session(withFile(std::move(options))) {
        requireFirstScreen(session, screenDeadline, caller);
    }
    SessionOptions withFile(SessionOptions options) const {
        options.args.insert(options.args.begin(), file.path().string());
        return options;
    }

    TempFile file;
    TerminalSession session;
};

// The rescue file hexpage writes beside a file when it must end with edits unsaved.
inline std::filesystem::path rescueBeside(const TempFile& file) { return file.path().string() + ".hexpage-rescue"; }

// The rescue file exists, only its owner may read and write it, and it holds exactly
// these bytes.
inline testing::AssertionResult rescueHolds(const std::filesystem::path& rescue, std::string_view expected) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(rescue, error);
    if (!fs::is_regular_file(status)) return testing::AssertionFailure() << "no rescue file " << rescue.string();
    if ((status.permissions() & fs::perms::all) != (fs::perms::owner_read | fs::perms::owner_write))
        return testing::AssertionFailure() << rescue.string() << " is open to more than its owner";
    const std::string actual = contentsOf(rescue);
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << rescue.string() << " holds " << actual.size() << " bytes, expected "
                                       << expected.size() << (actual.size() == expected.size() ? ", some differ" : "");
}

// Every rescue file in directory, by name.
inline std::vector<std::string> rescuesIn(const std::filesystem::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().find(".hexpage-rescue") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// Points every program started while it lives at a home directory (HOME) and a temporary
// directory (TMPDIR) of its own, so that a rescue file that falls back to either is seen,
// and goes with them. The temporary one is open to every user, as /tmp is; the home one is
// the test's own.
class OwnRescueDirectories {
public:
    OwnRescueDirectories() : home_("", "placeholder"), temporary_("", "placeholder") {
        std::filesystem::permissions(temporary_.directory(),
                                     std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        for (auto& [name, folder, previous] :
             {std::tuple{"HOME", &home_, &previousHome_}, std::tuple{"TMPDIR", &temporary_, &previousTemporary_}}) {
            if (const char* value = std::getenv(name)) *previous = value;
            setenv(name, folder->directory().c_str(), 1);
        }
    }
    ~OwnRescueDirectories() {
        for (auto& [name, previous] : {std::pair{"HOME", &previousHome_}, std::pair{"TMPDIR", &previousTemporary_}}) {
            if (*previous)
                setenv(name, (*previous)->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    OwnRescueDirectories(const OwnRescueDirectories&) = delete;
    OwnRescueDirectories& operator=(const OwnRescueDirectories&) = delete;
    const std::filesystem::path& home() const { return home_.directory(); }
    const std::filesystem::path& temporary() const { return temporary_.directory(); }

private:
    TempFile home_, temporary_;
    std::optional<std::string> previousHome_, previousTemporary_;
};

// Types a value at the prompt as a person does: e, the prompt, the token and Enter, and
// waits for the turn to end, each step within the deadline. The test stops, with the
// screen, at a step that never comes.
inline void enterValue(TerminalSession& session, std::string_view token,
                       std::chrono::milliseconds deadline = screenDeadline,
                       std::source_location caller = std::source_location::current()) {
    session.send("e");
    requireScreen(
        session, [&] { return promptShown(session); }, "the value prompt is shown", caller, deadline);
    session.send(std::string(token) + "\r");
    requireScreen(
        session, [&] { return turnDone(session); }, "the turn ends after the value is entered", caller, deadline);
}

// An edit made and not saved, on the first cell of the page, where the cursor stands after
// a start or a page turn: whatever the test does next happens after the edit. The value is
// two hex digits, shown in capitals.
inline void editFirstCell(TerminalSession& session, std::string_view hex,
                          std::source_location caller = std::source_location::current()) {
    enterValue(session, hex, screenDeadline, caller);
    std::string shown(hex);
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_TRUE(allOf(cellShows(session, 0, 0, shown), highlightAt(session, 0, 0)));
}

} // namespace hexpageScreen
