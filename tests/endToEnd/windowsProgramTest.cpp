// hexpage.exe, the Windows console build, under Wine (see wineSession.h).
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"
#include "tests/endToEnd/wineSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace hexpageScreen;
using namespace std::chrono_literals;
using namespace wineSession;

// hexpage.exe started under Wine on a file of the given bytes. Wine's first draw comes in
// many small writes, after a slow start; the test stops, with the screen, if it never ends.
struct WineRun {
    explicit WineRun(std::string_view bytes, std::source_location caller = std::source_location::current())
        : file(bytes), screen(underWine(file)) {
        requireScreen(
            screen, [&] { return firstScreenDrawn(screen); }, "the first screen is drawn", caller, wineStart);
    }
    TempFile file;
    TerminalSession screen;
};

// Wine draws the console's black background as the terminal's own background for as long
// as nothing else was drawn on that line before (it starts out assuming the two agree),
// so black is read as either; every other colour is sent as it is.
std::string wineForm(const ScreenCell& cell) { return formOf(cell, OwnBackground::readAsBlack); }

std::string wineCellForm(const TerminalSession& session, int row, int column) {
    return cellForm(session, row, column, OwnBackground::readAsBlack);
}

TEST(WindowsProgram, FirstScreenHasTheLayoutAndColours) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    WineRun run(fileOf(200));
    TerminalSession& screen = run.screen;

    EXPECT_EQ(screen.line(1), "    00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F");
    EXPECT_EQ(screen.text(3, 1, 2), "00");
    EXPECT_EQ(screen.text(17, 1, 2), "07");
    EXPECT_EQ(screen.text(3, 7, 5), "pt: 2") << "the page count, behind the first cell";
    EXPECT_EQ(statusLine(screen), "Page: 1   ");
    EXPECT_EQ(wineForm(screen.cell(1, 5)), "text");
    EXPECT_EQ(wineForm(screen.cell(17, 1)), "text");
    EXPECT_EQ(wineForm(screen.cell(19, 3)), "text");

    EXPECT_EQ(cellText(screen, 0, 0), "03");
    EXPECT_EQ(wineCellForm(screen, 0, 0), "cursor");
    EXPECT_EQ(cellText(screen, 7, 15), "7E"); // byte 127: 127 * 5 + 3, low byte
    EXPECT_EQ(wineCellForm(screen, 7, 15), "data");
    EXPECT_EQ(wineCellForm(screen, 3, 2), "data");
    EXPECT_TRUE(highlightAt(screen, 0, 0));
}

TEST(WindowsProgram, MovesTurnsPagesEntersAValueSavesAndEndsBySignal) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    WineRun run(original);
    TerminalSession& screen = run.screen;
    const TempFile& file = run.file;

    // Wine's console reads an xterm's sequences for these keys.
    const struct {
        const char* name;
        std::string keys;
        int row, column;
        std::string status;
    } steps[] = {
        {"Right", right, 0, 1, "Page: 1"}, {"Down", down, 1, 1, "Page: 1"},   {"Left", left, 1, 0, "Page: 1"},
        {"Up", up, 0, 0, "Page: 1"},       {"Down", down, 1, 0, "Page: 1"},   {"Page Up", pageUp, 0, 0, "Page: 2"},
        {"Right", right, 0, 1, "Page: 2"}, {"Right", right, 0, 2, "Page: 2"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        screen.send(step.keys);
        ASSERT_SCREEN_WITHIN(screen, wineTurn,
                             allOf(highlightAt(screen, step.row, step.column), textAt(screen, 19, 3, step.status),
                                   turnDone(screen)));
    }
    // Page 2 holds bytes 128 to 199: its row 4 ends the data after 8 cells.
    EXPECT_EQ(cellText(screen, 0, 0), "83");
    EXPECT_EQ(wineCellForm(screen, 4, 7), "data");
    EXPECT_EQ(wineCellForm(screen, 4, 8), "filler");
    EXPECT_EQ(wineCellForm(screen, 7, 15), "filler");
    EXPECT_EQ(cellText(screen, 4, 8), "00");

    enterValue(screen, "4f", wineTurn);
    EXPECT_TRUE(cellShows(screen, 0, 2, "4F"));
    EXPECT_TRUE(highlightAt(screen, 0, 2));
    EXPECT_EQ(file.bytes(), original) << "nothing reaches the file before s";

    std::string edited = original;
    edited[130] = '\x4f';
    screen.send("s");
    ASSERT_SCREEN_WITHIN(screen, wineTurn, fileHolds(file, edited));

    // Wine holds a lone Esc back, waiting for the rest of a sequence that never comes, so
    // the program is ended as a terminal's window closing or a kill would end it.
    ASSERT_EQ(kill(screen.pid(), SIGTERM), 0);
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 128 + SIGTERM));
    EXPECT_EQ(file.bytes(), edited) << "the saved bytes, the file's length unchanged";
    EXPECT_TRUE(lineModes(screen)) << "the terminal has its line modes back";
}

// The steps a page refuses, the page keys at either end, and letters outside the table:
// each leaves the highlight where it was, and only the keys that move it move it.
TEST(WindowsProgram, RefusedStepsPageEndsAndOtherLettersDoNothing) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    WineRun run(original);
    TerminalSession& screen = run.screen;

    // Page 2 holds bytes 128 to 199: its row 4 ends the data after 8 cells.
    const struct {
        const char* name;
        std::string keys;
        int row, column;
        std::string status;
    } steps[] = {
        {"Page Down on the first page", pageDown, 0, 0, "Page: 1"},
        {"Page Up", pageUp, 0, 0, "Page: 2"},
        {"Page Up on the last page", pageUp, 0, 0, "Page: 2"},
        {"Down to the last row of data", down + down + down + down, 4, 0, "Page: 2"},
        {"Right to the last byte", right + right + right + right + right + right + right, 4, 7, "Page: 2"},
        {"Right past the data, refused", right, 4, 7, "Page: 2"},
        {"Down past the data, refused", down, 4, 7, "Page: 2"},
        {"letters outside the table, then Left", "aqxES" + left, 4, 6, "Page: 2"},
        {"Page Down", pageDown, 0, 0, "Page: 1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        screen.send(step.keys);
        ASSERT_SCREEN_WITHIN(screen, wineTurn,
                             allOf(highlightAt(screen, step.row, step.column), textAt(screen, 19, 3, step.status),
                                   turnDone(screen)));
    }
    EXPECT_EQ(run.file.bytes(), original) << "neither E nor S is e or s";
    ASSERT_EQ(kill(screen.pid(), SIGTERM), 0);
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 128 + SIGTERM));
}

TEST(WindowsProgram, KeysHeldWithAModifierDoNothing) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    WineRun run(original);
    TerminalSession& screen = run.screen;
    const TempFile& file = run.file;
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    ASSERT_TRUE(cellShows(screen, 0, 1, "4F"));

    // Each is followed by a step right: once the highlight stands there, the key before it
    // was read and did nothing. Ctrl-Left's code after its prefix would be s.
    const struct {
        const char* name;
        std::string keys;
    } keys[] = {
        {"Ctrl-Left", "\x1b[1;5D"},
        {"Shift-Down", "\x1b[1;2B"},
        {"Ctrl-Page Up", "\x1b[5;5~"},
        {"Alt-e",
         "\x1b"
         "e"},
    };
    int column = 1;
    for (const auto& key : keys) {
        screen.send(key.keys + right);
        ++column;
        ASSERT_SCREEN_WITHIN(screen, wineTurn,
                             allOf(highlightAt(screen, 0, column), textAt(screen, 19, 3, "Page: 1"), turnDone(screen)))
            << key.name;
    }
    EXPECT_EQ(file.bytes(), original) << "no key saved the edit";
    ASSERT_EQ(kill(screen.pid(), SIGTERM), 0);
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 128 + SIGTERM));
    EXPECT_EQ(file.bytes(), original);
}

// A save refused: the edits go to a file of their own beside the file, under a name with a
// random part (who else may write a directory is not read on Windows), named by a move
// that never replaces anything; the reason follows on standard error.
TEST(WindowsProgram, AFailedSaveKeepsTheEditsInARescueFile) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    WineRun run(original);
    TerminalSession& screen = run.screen;
    const TempFile& file = run.file;
    // A first key read, as in the tests above, before the prompt.
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    std::filesystem::remove(file.path());
    std::filesystem::create_directory(file.path());
    screen.send("s");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    const int error = messageLine(screen, "Error while writing to file");
    ASSERT_NE(error, 0) << screen.dump();

    const std::vector<std::string> rescues = rescuesIn(file.directory());
    ASSERT_EQ(rescues.size(), 1u) << screen.dump();
    const std::string name = rescues.front();
    EXPECT_TRUE(name.starts_with("data.bin.hexpage-rescue-") && name.size() == 30) << name;
    std::string edited = original;
    edited[1] = '\x4f';
    std::ifstream rescue(file.directory() / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(rescue), {}), edited);
    const std::string kept = "Edits kept in " + (file.directory() / name).string();
    EXPECT_TRUE(messageAt(screen, error + 1, kept)) << screen.dump();
    EXPECT_EQ(screen.cell(error + 1, 1).foreground, defaultColour)
        << "what follows the screen is in the console's own colours";
    const std::string reason = "hexpage: \"" + file.path().string() + "\": ";
    EXPECT_EQ(textFrom(screen, lineAfter(screen, error + 1, kept.size()), reason.size()), reason) << screen.dump();
}

// What a console program ended by a control event exits with, STATUS_CONTROL_C_EXIT,
// as Wine's launcher hands it on: its low byte.
constexpr int controlExitStatusUnderWine = 0x3a;

// The rescue file's name beside the file, with its random part.
std::string onlyRescueIn(const std::filesystem::path& directory) {
    const std::vector<std::string> rescues = rescuesIn(directory);
    return rescues.size() == 1 ? rescues.front() : std::string();
}

// Ctrl-C at the prompt ends the program as Ctrl-C ends any console program: the unsaved
// edit is kept, whole, the console gets its modes and its own colours back, and the status
// is the one the console gives. (Closing the window, logoff and shutdown take the same way
// out; Wine on a pseudo-terminal delivers none of them.)
TEST(WindowsProgram, CtrlCAtThePromptKeepsTheEditsAndEndsAsTheConsoleEndsAProgram) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    WineRun run(original);
    TerminalSession& screen = run.screen;
    // A first key read, as in the tests above, before the prompt.
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    screen.send("e");
    ASSERT_SCREEN_WITHIN(screen, wineTurn, textAt(screen, 21, 3, "Value: "));
    screen.send("\x03");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, controlExitStatusUnderWine));

    EXPECT_EQ(run.file.bytes(), original) << "nothing saved";
    const std::string name = onlyRescueIn(run.file.directory());
    ASSERT_FALSE(name.empty()) << screen.dump();
    EXPECT_EQ(contentsOf(run.file.directory() / name), withByte(original, 1, 0x4f));
    EXPECT_TRUE(textAt(screen, 22, 1, "Edits kept in ")) << screen.dump();
    // The console's own colours, which Wine draws as the terminal's: not the screen's bright white.
    EXPECT_EQ(screen.cell(22, 1).foreground, defaultColour) << "the message after the screen";
    EXPECT_TRUE(lineModes(screen)) << "the terminal has its line modes back";
}

// The prompt's keys, as on every other system: Ctrl-D on an empty line and Ctrl-Z then
// Enter leave without a value, Ctrl-U erases the line, Backspace a character; blank lines
// and a long line never move the frame. (Esc erases the line too, but Wine holds a lone
// Esc back, waiting for the rest of a sequence, so it cannot be typed here.)
TEST(WindowsProgram, ThePromptsKeysAreThoseOfEverySystem) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    WineRun run(original);
    TerminalSession& screen = run.screen;
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    // Wine leaves the terminal's signal keys on, so Ctrl-Z would stop Wine itself; on a
    // console it is a key like any other, and so it is made here.
    termios modes = screen.terminalModes();
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    screen.setTerminalModes(modes);

    const struct {
        const char* name;
        std::string keys;  // after the prompt shows
        std::string shown; // in cell (0, 1) once the turn is done
    } steps[] = {
        {"Ctrl-D on an empty line leaves without a value", "\x04", "08"},
        {"Ctrl-Z then Enter leaves without a value", "\x1a\r", "08"},
        {"Ctrl-U erases the line",
         "12\x15"
         "56\r",
         "56"},
        {"Backspace erases a character",
         "12\x7f"
         "3\r",
         "13"},
        {"blank lines wait on where the prompt stands", std::string(12, '\r') + "4f\r", "4F"},
        {"a long line is taken whole, its echo cut at the edge", std::string(600, 'a') + "\r", "FF"},
        {"Ctrl-D after a token takes it", "2a\x04", "2A"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        screen.send("e");
        ASSERT_SCREEN_WITHIN(screen, wineTurn, textAt(screen, 21, 3, "Value: "));
        screen.send(step.keys);
        ASSERT_SCREEN_WITHIN(screen, wineTurn,
                             allOf(cellShows(screen, 0, 1, step.shown), highlightAt(screen, 0, 1), turnDone(screen),
                                   frameInPlace(screen)));
        EXPECT_EQ(screen.line(22), "") << "nothing below the input line";
    }
    ASSERT_EQ(kill(screen.pid(), SIGTERM), 0);
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 128 + SIGTERM));
}

// The helper that leaves the console's modes as another program might (see
// tests/windows/consoleModesAround.cpp), named by HEXPAGE_WINDOWS_MODES_HELPER.
const char* modesHelper() {
    const char* helper = std::getenv("HEXPAGE_WINDOWS_MODES_HELPER");
    return helper != nullptr && *helper != '\0' ? helper : nullptr;
}

// A program before it that left virtual-terminal input on (keys as escape sequences, whose
// Esc would end hexpage) and mouse input: while keys are read both are off (Wine keeps
// the flag but never sends keys as sequences, so it is the modes that show it), the keys
// act as keys, and at the end the console has exactly the modes it had.
TEST(WindowsProgram, RawModeSetsWhatItNeedsAndGivesBackWhatItFound) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    if (modesHelper() == nullptr) GTEST_SKIP() << "HEXPAGE_WINDOWS_MODES_HELPER names no helper";
    const std::string original = fileOf(200);
    TempFile file(original);
    SessionOptions options = underWine(file);
    options.args.insert(options.args.begin(), modesHelper());
    TerminalSession screen(options);
    requireScreen(
        screen, [&] { return firstScreenDrawn(screen); }, "the first screen is drawn", std::source_location::current(),
        wineStart);

    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    screen.send(right + down);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 1, 2), turnDone(screen)));
    screen.send("s");
    ASSERT_SCREEN_WITHIN(screen, wineTurn, fileHolds(file, withByte(original, 1, 0x4f)));

    // A save refused ends hexpage the way Wine lets a test end it and the helper go on.
    std::filesystem::rename(file.path(), file.path().string() + ".kept");
    std::filesystem::create_directory(file.path());
    screen.send("s");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    std::string modesLine;
    for (int line = 1; line <= screen.rows(); ++line) {
        if (screen.line(line).starts_with("modes ")) modesLine = screen.line(line);
    }
    EXPECT_TRUE(modesLine.starts_with("modes kept: ")) << screen.dump();
    // While keys were read: no sequences, mouse, line input, echo or Ctrl-C processing,
    // and size changes told.
    unsigned long during = 0;
    ASSERT_EQ(std::sscanf(modesLine.c_str() + modesLine.find("during"), "during %lx", &during), 1) << modesLine;
    constexpr unsigned long mustBeOff = 0x0200 | 0x0010 | 0x0001 | 0x0002 | 0x0004, mustBeOn = 0x0008;
    EXPECT_EQ(during & mustBeOff, 0u) << modesLine;
    EXPECT_EQ(during & mustBeOn, mustBeOn) << modesLine;
}

// In a window just tall enough for the screen, the lines after a failed save go past its
// last line: the window scrolls, as it does for any console program, and they stay whole.
TEST(WindowsProgram, LinesAfterTheScreenScrollTheSmallestWindow) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    TempFile file(original);
    SessionOptions options = underWine(file);
    options.rows = 22;
    options.columns = 68;
    TerminalSession screen(options);
    requireScreen(
        screen, [&] { return firstScreenDrawn(screen); }, "the first screen is drawn", std::source_location::current(),
        wineStart);
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    std::filesystem::remove(file.path());
    std::filesystem::create_directory(file.path());
    screen.send("s");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));

    const std::string name = onlyRescueIn(file.directory());
    ASSERT_FALSE(name.empty()) << screen.dump();
    const std::string kept = "Edits kept in " + (file.directory() / name).string();
    bool errorShown = false, keptShown = false;
    for (int line = 1; line <= screen.rows(); ++line) {
        errorShown = errorShown || screen.line(line).find("Error while writing to file") != std::string::npos;
        // A long path wraps at the window's edge onto the next lines.
        keptShown = keptShown || messageAt(screen, line, kept);
    }
    EXPECT_TRUE(errorShown && keptShown) << screen.dump();
    EXPECT_EQ(contentsOf(file.directory() / name), withByte(original, 1, 0x4f));
}

// Sends keys in pieces a terminal's input queue holds, so that a program that falls
// behind only makes the burst slower.
void sendInPieces(TerminalSession& screen, const std::string& key, int count) {
    constexpr int keysAPiece = 64;
    for (int sent = 0; sent < count; sent += keysAPiece) {
        std::string piece;
        for (int i = sent; i < count && i < sent + keysAPiece; ++i) piece += key;
        screen.send(piece);
    }
}

// The page the status line names, counted from 1; 0 when it names none.
int pageShown(const TerminalSession& screen) {
    int page = 0;
    return std::sscanf(statusLine(screen).c_str(), "Page: %d", &page) == 1 ? page : 0;
}

// Every cell of the grid shows the byte of that page (from 1) of bytes, or 00 past them.
testing::AssertionResult pageHolds(const TerminalSession& screen, std::string_view bytes, int page) {
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column) {
            const std::size_t offset = static_cast<std::size_t>((page - 1) * 128 + row * 16 + column);
            char hex[3] = "00";
            if (offset < bytes.size())
                std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[offset]));
            if (testing::AssertionResult shown = cellShows(screen, row, column, hex); !shown) {
                return shown << " (page " << page << ")";
            }
        }
    }
    return testing::AssertionSuccess();
}

// Wine's terminal layer now and then cuts a key's sequence between two of its reads, and
// the key is lost (30,000 Rights once came as 29,978, and a stray [ and C): after a burst,
// the test counts the keys that arrived from the screen, and checks that the screen is
// the one they lead to. Whether every key before them was read, x and e tell: the prompt
// of the e shows once they are (the x takes up an Esc that Wine may hold back from a cut).
void readEveryKey(TerminalSession& screen, std::source_location caller = std::source_location::current()) {
    screen.send("x");
    screen.send("e");
    requireScreen(
        screen, [&] { return textAt(screen, 21, 3, "Value: "); }, "every key of the burst is read", caller, 600s);
}

// Leaves the prompt readEveryKey opened, with nothing stored.
void leavePrompt(TerminalSession& screen, std::source_location caller = std::source_location::current()) {
    screen.send("\x04");
    requireScreen(
        screen, [&] { return turnDone(screen); }, "the prompt is left", caller, wineTurn);
}

// How fast bursts of keys reach their last screen under Wine: printed, for the README,
// never asserted. Page turns draw the whole page; arrows two cells and the status line.
TEST(WindowsProgram, BurstsOfKeysReachTheirLastScreen) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    constexpr int pageTurns = 100;
    constexpr int arrowPairs = 1000;
    const std::string original = fileOf((pageTurns + 2) * 128);
    WineRun run(original);
    TerminalSession& screen = run.screen;
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));

    using Clock = std::chrono::steady_clock;
    const auto pagesStart = Clock::now();
    sendInPieces(screen, pageUp, pageTurns);
    readEveryKey(screen);
    const double pagesSeconds = std::chrono::duration<double>(Clock::now() - pagesStart).count();
    const int pagesArrived = pageShown(screen) - 1;
    EXPECT_TRUE(pagesArrived > 0 && pagesArrived <= pageTurns) << pagesArrived << " page turns arrived";
    EXPECT_TRUE(allOf(pageHolds(screen, original, pagesArrived + 1), highlightAt(screen, 0, 0))) << screen.dump();
    leavePrompt(screen);

    // The arrows leave the cursor in the first row, wherever those that arrived took it;
    // the page key after them, if it arrived, takes it to the next page's first cell.
    const int pageBefore = pageShown(screen);
    const auto arrowsStart = Clock::now();
    sendInPieces(screen, right + left, arrowPairs);
    screen.send(pageUp);
    readEveryKey(screen);
    const double arrowsSeconds = std::chrono::duration<double>(Clock::now() - arrowsStart).count();
    const int page = pageShown(screen);
    EXPECT_TRUE(page == pageBefore || page == pageBefore + 1) << screen.dump();
    const auto highlighted = highlightedCells(screen);
    EXPECT_TRUE(highlighted.size() == 1 && highlighted.front().first == 0) << screen.dump();
    if (page == pageBefore + 1) {
        EXPECT_TRUE(highlightAt(screen, 0, 0));
    }
    EXPECT_TRUE(pageHolds(screen, original, page));
    leavePrompt(screen);

    // One page turn at a time, each waited for: what a person paging through sees. A key
    // sent alone, into an empty queue, is read whole.
    constexpr int singleTurns = 20;
    const auto singleStart = Clock::now();
    for (int turn = 1; turn <= singleTurns; ++turn) {
        screen.send(pageDown);
        const std::string shown = "Page: " + std::to_string(page - turn);
        ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(textAt(screen, 19, 3, shown), turnDone(screen)));
    }
    const double singleSeconds = std::chrono::duration<double>(Clock::now() - singleStart).count();

    std::printf(
        "Under Wine: a burst of %d page turns (%d arrived) in %.2f s (%.0f keys/s); of %d arrows and a page turn in "
        "%.2f s (%.0f keys/s); %d page turns one at a time, %.1f ms each\n",
        pageTurns, pagesArrived, pagesSeconds, pageTurns / pagesSeconds, 2 * arrowPairs, arrowsSeconds,
        (2 * arrowPairs + 1) / arrowsSeconds, singleTurns, 1000 * singleSeconds / singleTurns);
    ASSERT_EQ(kill(screen.pid(), SIGTERM), 0);
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 128 + SIGTERM));
}

} // namespace
