// hexpage.exe in a console window of its own under Wine (see consoleWindowSession.h): what
// only a console window shows. Keys come as the console's own key events, written into
// its input, so Esc, AltGr and a key's repeat count arrive as Windows delivers them; the
// window is resized as a person resizes it; and the window closes with the program, so
// that a program ending with a message must wait for a key first.
#include "tests/endToEnd/consoleWindowSession.h"
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/wineSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace consoleWindow;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using hexpageScreen::cellColumn;
using hexpageScreen::cellLine;
using hexpageScreen::contentsOf;
using hexpageScreen::fileOf;
using hexpageScreen::rescuesIn;
using hexpageScreen::withByte;
using wineSession::shownWhole;
using wineSession::windowsPath;
using wineSession::windowsProgram;

#define SKIP_WITHOUT_CONSOLE_WINDOW()                                                                 \
    SKIP_WITHOUT_WINDOWS_PROGRAM();                                                                   \
    if (driverProgram() == nullptr) GTEST_SKIP() << "HEXPAGE_WINDOWS_CONSOLE_DRIVER names no driver"; \
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY for Wine's console window"

constexpr auto turn = wineSession::wineTurn;

// The console attributes of the screen's forms: bright white, green, red, and green on blue.
constexpr std::uint16_t textColours = 0x0f, dataColours = 0x02, fillerColours = 0x04, cursorColours = 0x12;

const std::string closingLine = "Press any key to close this window.";

std::vector<std::string> hexpageOn(const fs::path& path) { return {windowsPath(windowsProgram()), windowsPath(path)}; }

// expected: the text of as many cells as it has characters.
testing::AssertionResult textAt(const Screen& screen, int line, int column, std::string_view expected) {
    const auto characters = std::count_if(expected.begin(), expected.end(),
                                          [](char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; });
    const std::string actual = screen.text(line, column, static_cast<int>(characters));
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "text at line " << line << ", column " << column << ": expected "
                                       << quoted(expected) << ", actual " << quoted(actual);
}

testing::AssertionResult cursorAt(const Screen& screen, int line, int column) {
    const CursorPosition expected{line, column};
    if (screen.cursor() == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cursor: expected at " << expected << "; actual " << screen.cursor();
}

// A turn ends with the input line cleared and the cursor waiting on it.
testing::AssertionResult turnDone(const Screen& screen) {
    return allOf(cursorAt(screen, 21, 3), textAt(screen, 21, 3, std::string(30, ' ')));
}

testing::AssertionResult firstScreenDrawn(const Screen& screen) {
    return allOf(textAt(screen, 19, 3, "Page: 1"), cursorAt(screen, 21, 3));
}

// Both characters of the grid cell are in these colours.
bool cellIn(const Screen& screen, int row, int column, std::uint16_t colours) {
    return screen.attribute(cellLine(row), cellColumn(column)) == colours &&
           screen.attribute(cellLine(row), cellColumn(column) + 1) == colours;
}

// Exactly one cell is highlighted, and it is this one.
testing::AssertionResult highlightAt(const Screen& screen, int row, int column) {
    std::vector<std::pair<int, int>> found;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
            if (cellIn(screen, r, c, cursorColours)) found.emplace_back(r, c);
    if (found == std::vector<std::pair<int, int>>{{row, column}}) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "highlight: expected on row " << row << ", column " << column << " alone; actual on";
    if (found.empty()) failure << " no cell";
    for (const auto& [r, c] : found) failure << " row " << r << ", column " << c;
    return failure;
}

testing::AssertionResult cellShows(const Screen& screen, int row, int column, std::string_view hex) {
    return textAt(screen, cellLine(row), cellColumn(column), hex);
}

// The program waits before its window closes: the line that says so stands last, and it
// has not ended.
testing::AssertionResult waitsForAKey(const Screen& screen) {
    const auto [line, column] = screen.cursor();
    if (screen.exitStatus) return testing::AssertionFailure() << "ended with " << *screen.exitStatus;
    if (screen.line(line) == closingLine && column == static_cast<int>(closingLine.size()) + 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the cursor's line: expected " << quoted(closingLine) << " with the cursor "
                                       << "behind it; actual " << quoted(screen.line(line)) << ", column " << column;
}

// The one key that ends the wait: the program has then ended with its own status.
void closeTheWindow(Session& window, long long status) {
    EXPECT_EQ(window.send(pressed(vkShift, 0, shift)), 2);
    EXPECT_EQ(window.waitExit(1s), std::nullopt) << "Shift alone is no key";
    EXPECT_EQ(window.send(typed(u"q")), 2);
    EXPECT_EQ(window.waitExit(turn), status);
}

// The keys as the console names them: a repeat count is so many keys, letters act as the
// arrows and page keys whose codes they share, a key held with Ctrl does nothing, and Esc
// ends the program at once, with status 0 and nothing to wait for.
TEST(WindowsConsoleWindow, KeysAsTheConsoleDeliversThemAndEscEndsAtOnce) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    const std::string original = fileOf(200);
    const TempFile file(original);
    Session window(hexpageOn(file.path()));
    ASSERT_TRUE(window.waitFor(firstScreenDrawn, "the first screen is drawn", wineSession::wineStart));
    {
        const Screen screen = window.screen();
        EXPECT_EQ(screen.line(1), "    00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F");
        EXPECT_EQ(screen.text(3, 7, 5), "pt: 2") << "the page count, behind the first cell";
        EXPECT_TRUE(cellIn(screen, 0, 0, cursorColours));
        EXPECT_TRUE(cellIn(screen, 7, 15, dataColours));
        EXPECT_EQ(screen.attribute(19, 3), textColours);
        EXPECT_TRUE(highlightAt(screen, 0, 0));
    }
    const struct {
        const char* name;
        std::vector<KeyEvent> keys;
        int row, column;
        std::string status;
    } steps[] = {
        {"Right held: one event, a count of 3", pressed(vkRight, 0, 0, 3), 0, 3, "Page: 1"},
        {"Down, then M and K as Right and Left", pressed(vkDown) + typed(u"MMK"), 1, 4, "Page: 1"},
        {"Ctrl-Left does nothing; Left does", pressed(vkLeft, 0, leftCtrl) + pressed(vkLeft), 1, 3, "Page: 1"},
        {"Page Up", pressed(vkPrior), 0, 0, "Page: 2"},
        {"Down held past the data: the last is refused", pressed(vkDown, 0, 0, 5), 4, 0, "Page: 2"},
        {"Page Down", pressed(vkNext), 0, 0, "Page: 1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(window.send(step.keys), static_cast<int>(step.keys.size()));
        ASSERT_TRUE(window.waitFor(
            [&](const Screen& screen) {
                return allOf(highlightAt(screen, step.row, step.column), textAt(screen, 19, 3, step.status),
                             turnDone(screen));
            },
            step.name, turn));
    }
    // Page 2 holds bytes 128 to 199: its row 4 ends the data after 8 cells.
    window.send(pressed(vkPrior));
    ASSERT_TRUE(
        window.waitFor([](const Screen& screen) { return allOf(textAt(screen, 19, 3, "Page: 2"), turnDone(screen)); },
                       "Page Up", turn));
    EXPECT_TRUE(cellIn(window.screen(), 4, 7, dataColours));
    EXPECT_TRUE(cellIn(window.screen(), 4, 8, fillerColours));
    ASSERT_EQ(window.send(pressed(vkEscape, 0x1b)), 2);
    EXPECT_EQ(window.waitExit(turn), 0) << window.screen().dump();
    EXPECT_EQ(window.screen().line(22), "") << "nothing written after the screen";
    EXPECT_EQ(contentsOf(file.path()), original);
}

// Characters typed with AltGr, after a dead key, and beyond ASCII reach the prompt: its
// echo shows them, Backspace takes each back whole, and the digits typed with AltGr are
// the value's.
TEST(WindowsConsoleWindow, AltGrAndDeadKeysReachThePrompt) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    constexpr std::uint16_t vk4 = 0x34, vkE = 0x45, vkOem6 = 0xdd;
    const std::string original = fileOf(200);
    const TempFile file(original);
    Session window(hexpageOn(file.path()));
    ASSERT_TRUE(window.waitFor(firstScreenDrawn, "the first screen is drawn", wineSession::wineStart));

    // A German layout's AltGr-E is the euro sign; a French one's dead circumflex, then e, is ê.
    const std::vector<KeyEvent> euroAndCircumflex =
        pressed(vkE, u'\u20ac', altGr) + pressed(vkOem6) + pressed(vkE, u'\u00ea');
    window.send(typed(u"e") + euroAndCircumflex);
    ASSERT_TRUE(window.waitFor(
        [](const Screen& screen) {
            return allOf(textAt(screen, 21, 3, "Value: \u20ac\u00ea"), cursorAt(screen, 21, 12));
        },
        "the prompt echoes both characters, two cells each", turn));
    window.send(pressed(vkBack, 0x08) + pressed(vkBack, 0x08) + pressed(vk4, u'4', altGr) + typed(u"f\r"));
    ASSERT_TRUE(window.waitFor(
        [](const Screen& screen) {
            return allOf(cellShows(screen, 0, 0, "4F"), highlightAt(screen, 0, 0), turnDone(screen));
        },
        "AltGr's 4 and f make 4F", turn));

    window.send(typed(u"s"));
    ASSERT_TRUE(window.waitFor(
        [&](const Screen&) {
            if (contentsOf(file.path()) == withByte(original, 0, 0x4f)) return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the file does not hold 4F at offset 0";
        },
        "the save writes 4F", turn));
    window.send(pressed(vkEscape, 0x1b));
    EXPECT_EQ(window.waitExit(turn), 0);
}

// A window made too small shows the size message alone, its words wrapped to the window's
// width, and the view stays where it was across, though the buffer is wider than the
// window; made large enough again, the whole screen is drawn again. A change of the window
// alone is seen when the next key comes; a change of the buffer comes as an event of its
// own.
TEST(WindowsConsoleWindow, AResizeRedrawsAndTheSizeMessageNeverMovesTheView) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    // Wrapped to the 50 columns of the small window.
    const std::string message[] = {"hexpage needs a terminal of at least 68 columns", "and 22 lines"};
    const std::string original = fileOf(300);
    const TempFile file(original);
    Session window(hexpageOn(file.path()));
    ASSERT_TRUE(window.waitFor(firstScreenDrawn, "the first screen is drawn", wineSession::wineStart));
    window.send(pressed(vkRight) + pressed(vkDown));
    ASSERT_TRUE(window.waitFor([](const Screen& screen) { return allOf(highlightAt(screen, 1, 1), turnDone(screen)); },
                               "the cursor moves", turn));

    auto sizeMessageAlone = [&](const Screen& screen) {
        if (screen.left != 0) return testing::AssertionFailure() << "the view moved across to column " << screen.left;
        if (screen.line(1) != message[0] || screen.line(2) != message[1] || screen.line(cellLine(0)) != "")
            return testing::AssertionFailure()
                   << "lines 1 and 2: expected " << quoted(message[0]) << " and " << quoted(message[1]) << " alone";
        return testing::AssertionSuccess();
    };
    auto screenBack = [](const Screen& screen) {
        return allOf(textAt(screen, 1, 1, "    00  01"), highlightAt(screen, 1, 1), textAt(screen, 19, 3, "Page: 1"),
                     turnDone(screen));
    };
    const struct {
        const char* name;
        bool windowAlone;
        int columns, lines;
    } sizes[] = {
        {"the window made narrower and shorter than its buffer", true, 50, 15},
        {"the window as it was", true, 80, 25},
        {"the buffer and the window made small", false, 50, 15},
        {"the buffer and the window made large", false, 90, 30},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        ASSERT_TRUE(size.windowAlone ? window.resizeWindow(size.columns, size.lines)
                                     : window.resize(size.columns, size.lines));
        // A key that does nothing, for a change of the window alone to be seen by.
        if (size.windowAlone) window.send(typed(u"x"));
        if (size.columns < 68) {
            ASSERT_TRUE(window.waitFor(sizeMessageAlone, "the size message alone", turn));
        } else {
            ASSERT_TRUE(window.waitFor(screenBack, "the whole screen again", turn));
        }
    }
    window.send(pressed(vkEscape, 0x1b));
    EXPECT_EQ(window.waitExit(turn), 0);
    EXPECT_EQ(contentsOf(file.path()), original);
}

// A save refused in a window of the program's own: the edits are kept, the message says
// where, and the window waits for a key before it closes with the program, which then ends
// with the failure's status. The names in the messages are as a Windows user pastes them
// into cmd, in their own letters, on the console and on standard error alike.
TEST(WindowsConsoleWindow, AFailedSaveKeepsTheEditsAndTheWindowWaitsToBeRead) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    const std::string original = fileOf(200);
    const TempFile file(original, "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb \xe6\x96\x87.bin");
    Session window(hexpageOn(file.path()));
    ASSERT_TRUE(window.waitFor(firstScreenDrawn, "the first screen is drawn", wineSession::wineStart));
    window.send(pressed(vkRight) + typed(u"e4f\r"));
    ASSERT_TRUE(
        window.waitFor([](const Screen& screen) { return allOf(cellShows(screen, 0, 1, "4F"), turnDone(screen)); },
                       "the value is entered", turn));
    fs::remove(file.path());
    fs::create_directory(file.path());
    window.send(typed(u"s"));
    ASSERT_TRUE(window.waitFor(waitsForAKey, "the window waits for a key", turn));

    const Screen screen = window.screen();
    // On the input line, or above it once the lines after it have scrolled the window.
    EXPECT_TRUE(shownWhole(screen, screen.lines(), "  Error while writing to file")) << screen.dump();
    const std::vector<std::string> rescues = rescuesIn(file.directory());
    ASSERT_EQ(rescues.size(), 1u) << screen.dump();
    EXPECT_EQ(contentsOf(file.directory() / rescues.front()), withByte(original, 1, 0x4f));
    EXPECT_TRUE(
        shownWhole(screen, screen.lines(), "Edits kept in \"" + windowsPath(file.directory() / rescues.front()) + "\""))
        << screen.dump();
    EXPECT_TRUE(shownWhole(screen, screen.lines(), "hexpage: \"" + windowsPath(file.path()) + "\": Is a directory"))
        << screen.dump();
    closeTheWindow(window, 1);
}

// Whatever the program ends with a message, a window of its own waits for it to be read:
// no file named, a file that cannot be opened (with the reason Windows gives), help.
TEST(WindowsConsoleWindow, EveryMessageWaitsToBeRead) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    const TempFile folder("", "placeholder");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> lines; // the last before the closing line, each wrapped as long as it is
        long long status;
    } cases[] = {
        {"no file named", {}, {"No input file specified", "Try 'hexpage --help'."}, 2},
        {"a device's name",
         {"CON.bin"},
         {"Invalid input file", "hexpage: \"CON.bin\": The name of a device, not of a file"},
         1},
        {"a folder",
         {windowsPath(folder.directory())},
         {"Invalid input file", "hexpage: \"" + windowsPath(folder.directory()) + "\": Is a directory"},
         1},
        {"help", {"/?"}, {"Manual: MANUAL.txt and README.txt, in the folder hexpage.exe came in."}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> commandLine = {windowsPath(windowsProgram())};
        commandLine.insert(commandLine.end(), row.arguments.begin(), row.arguments.end());
        Session window(commandLine);
        ASSERT_TRUE(window.waitFor(waitsForAKey, "the window waits for a key", wineSession::wineStart));
        const Screen screen = window.screen();
        // Up from the closing line, each message (ASCII) on as many lines as it fills.
        int line = screen.cursor().line;
        for (auto message = row.lines.rbegin(); message != row.lines.rend(); ++message) {
            line -= (static_cast<int>(message->size()) + screen.columns() - 1) / screen.columns();
            EXPECT_TRUE(wineSession::standsFrom(screen, screen.lines(), line, *message))
                << *message << " from line " << line << "\n"
                << screen.dump();
        }
        closeTheWindow(window, row.status);
    }
}

// Started from cmd in the window, hexpage takes its values from redirected input, one a
// prompt, and never waits before it ends: cmd shares the window and shows what it wrote.
TEST(WindowsConsoleWindow, ValuesFromRedirectedInputAndNoWaitUnderCmd) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    const std::string original = fileOf(200);
    const TempFile file(original);
    const fs::path values = file.directory() / "values.txt";
    {
        std::FILE* out = std::fopen(values.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("4f\n  a5 zz\n", out);
        std::fclose(out);
    }
    Session window({"cmd", "/c", windowsPath(windowsProgram()), windowsPath(file.path()), "<", windowsPath(values)});
    ASSERT_TRUE(window.waitFor(firstScreenDrawn, "the first screen is drawn", wineSession::wineStart));
    const struct {
        int column;
        std::string shown;
    } steps[] = {{0, "4F"}, {1, "A5"}, {2, "00"}};
    for (const auto& step : steps) {
        if (step.column > 0) window.send(pressed(vkRight));
        window.send(typed(u"e"));
        ASSERT_TRUE(window.waitFor(
            [&](const Screen& screen) {
                return allOf(cellShows(screen, 0, step.column, step.shown), highlightAt(screen, 0, step.column),
                             turnDone(screen));
            },
            "the next value from the file", turn));
    }
    fs::remove(file.path());
    fs::create_directory(file.path());
    window.send(typed(u"s"));
    EXPECT_EQ(window.waitExit(turn), 1) << "cmd ends with hexpage's status, nothing waited for\n"
                                        << window.screen().dump();
    ASSERT_EQ(rescuesIn(file.directory()).size(), 1u);
    EXPECT_EQ(contentsOf(file.directory() / rescuesIn(file.directory()).front()),
              withByte(withByte(withByte(original, 0, 0x4f), 1, 0xa5), 2, 0));
}

// A burst of keys written into the console at once: the final screen is the one the keys
// the console took lead to, however many that was. Printed, never asserted: how long the
// burst took to reach it.
TEST(WindowsConsoleWindow, ABurstEndsOnTheScreenOfTheKeysThatArrived) {
    SKIP_WITHOUT_CONSOLE_WINDOW();
    constexpr int pageTurns = 300;
    const std::string original = fileOf((pageTurns + 2) * 128);
    const TempFile file(original);
    Session window(hexpageOn(file.path()));
    ASSERT_TRUE(window.waitFor(firstScreenDrawn, "the first screen is drawn", wineSession::wineStart));

    std::vector<KeyEvent> burst;
    for (int i = 0; i < pageTurns; ++i) burst = burst + pressed(vkPrior);
    // Then right and left in turn, held for a while each, and right once more.
    for (int i = 0; i < 200; ++i) burst = burst + pressed(vkRight, 0, 0, 7) + pressed(vkLeft, 0, 0, 3);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const int written = window.send(burst);
    // The keys the console took, followed as the key loop follows them.
    int page = 0, column = 0;
    for (int i = 0; i < written; ++i) {
        const KeyEvent& event = burst[static_cast<std::size_t>(i)];
        if (!event.down) continue;
        if (event.virtualKey == vkPrior) {
            page = std::min(page + 1, pageTurns + 1);
            column = 0;
        }
        if (event.virtualKey == vkRight) column = std::min(column + event.repeatCount, 15);
        if (event.virtualKey == vkLeft) column = std::max(column - event.repeatCount, 0);
    }
    ASSERT_GT(written, 0);
    ASSERT_TRUE(window.waitFor(
        [&](const Screen& screen) {
            char byte[3];
            std::snprintf(byte, sizeof byte, "%02X",
                          static_cast<unsigned char>(original[static_cast<std::size_t>(page * 128 + column)]));
            return allOf(textAt(screen, 19, 3, "Page: " + std::to_string(page + 1)), highlightAt(screen, 0, column),
                         cellShows(screen, 0, column, byte), turnDone(screen));
        },
        "the screen the keys taken lead to", 600s));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("In Wine's console window: %d of %zu key events taken, their last screen in %.2f s\n", written,
                burst.size(), seconds);
    window.send(pressed(vkEscape, 0x1b));
    EXPECT_EQ(window.waitExit(turn), 0);
}

} // namespace
