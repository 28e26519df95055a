// hexpage.exe under Wine (see wineSession.h) in a console whose window the person scrolls
// through its buffer: what the window then shows is not the screen, and the next key draws
// the whole screen there again, not just the cells it changes.
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"
#include "tests/endToEnd/wineSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>

namespace {

using namespace hexpageScreen;
using namespace wineSession;

// The helper that makes the console's buffer taller than its window and scrolls the window
// on request (see tests/windows/consoleScrollBack.cpp), named by
// HEXPAGE_WINDOWS_SCROLL_HELPER.
const char* scrollHelper() {
    const char* helper = std::getenv("HEXPAGE_WINDOWS_SCROLL_HELPER");
    return helper != nullptr && *helper != '\0' ? helper : nullptr;
}

// Asks the helper to scroll the window by lines, and waits until it has.
void scrollWindow(TerminalSession& screen, const std::filesystem::path& trigger, const char* lines,
                  std::source_location caller = std::source_location::current()) {
    std::ofstream{trigger} << lines;
    requireScreen(
        screen, [&] { return testing::AssertionResult(!std::filesystem::exists(trigger)); }, "the window scrolls",
        caller, wineTurn);
}

// Every cell of the page shows its byte, the highlight on (row, column) alone, the frame
// and the status line where they belong, the turn done.
testing::AssertionResult pageShown(const TerminalSession& screen, const std::string& bytes, int row, int column) {
    testing::AssertionResult cells = testing::AssertionSuccess();
    for (int r = 0; r < 8 && cells; ++r) {
        for (int c = 0; c < 16 && cells; ++c) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X",
                          static_cast<unsigned char>(bytes[static_cast<std::size_t>(r * 16 + c)]));
            cells = cellShows(screen, r, c, hex);
        }
    }
    return allOf(cells, frameInPlace(screen), highlightAt(screen, row, column), statusIs(screen, "Page: 1   "),
                 turnDone(screen));
}

// Wine's terminal shows the buffer's top lines whatever the window, so the screen can be
// read back only where the window stands at the top: the window goes down the buffer and
// a key is drawn there, out of sight, then back up, where the next key must draw the whole
// screen again. A program that drew only the cells each key changes would leave the
// first key's cells, drawn ten lines lower, in the page.
TEST(WindowsProgram, AWindowScrolledBackIsDrawnWholeAgain) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    if (scrollHelper() == nullptr) GTEST_SKIP() << "HEXPAGE_WINDOWS_SCROLL_HELPER names no helper";
    const std::string original = fileOf(300);
    TempFile file(original);
    const std::filesystem::path trigger = file.directory() / "scroll";
    SessionOptions options = underWine(file);
    options.args.insert(options.args.begin(), {scrollHelper(), trigger.string(), "10"});
    TerminalSession screen(options);
    requireScreen(
        screen, [&] { return firstScreenDrawn(screen); }, "the first screen is drawn", std::source_location::current(),
        wineStart);
    // A page turn and back draws the page count away.
    screen.send(pageUp + pageDown);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, pageShown(screen, original, 0, 0));

    // Down the buffer: what the key draws is out of sight, known to be drawn once the
    // terminal shows something new.
    scrollWindow(screen, trigger, "10");
    const std::size_t before = screen.output().size();
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, screen.output().size() > before) << "the key drawn out of sight";
    screen.waitFor([] { return false; }, std::chrono::milliseconds(300));

    // Back up to the top, where the screen shows.
    scrollWindow(screen, trigger, "-10");
    screen.send(right);
    EXPECT_SCREEN_WITHIN(screen, wineTurn, pageShown(screen, original, 0, 2));
}

} // namespace
