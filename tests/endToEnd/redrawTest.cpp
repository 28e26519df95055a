// The screen drawn again whole, exactly as a fresh draw of the same state: after the
// terminal's size changes, after a resume, and once a terminal too small for it fits
// again. Stale text is put all over the screen first, so that only a real redraw passes.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <termios.h>

namespace {

using namespace hexpageScreen;

// What a terminal's own leftovers or a shell's output would leave: text on every line,
// the cursor and colours left as they were.
void putStaleText(TerminalSession& session) {
    std::string stale =
        "\x1b"
        "7"; // the cursor and colours saved
    for (int line = 1; line <= session.rows(); ++line)
        stale += "\x1b[" + std::to_string(line) + ";1H" + std::string(static_cast<std::size_t>(session.columns()), '~');
    session.injectIntoScreen(stale +
                             "\x1b"
                             "8");
}

const std::string sizeMessage = "hexpage needs a terminal of at least 68 columns and 22 lines";

// The size message alone on the screen, on these lines from the top, in the terminal's
// own colours.
testing::AssertionResult sizeMessageAlone(const TerminalSession& session,
                                          const std::vector<std::string>& lines = {sizeMessage}) {
    testing::AssertionResult failure = testing::AssertionFailure();
    bool failed = false;
    for (int line = 1; line <= session.rows(); ++line) {
        const auto at = static_cast<std::size_t>(line - 1);
        const std::string expected = at < lines.size() ? lines[at] : "";
        if (session.line(line) == expected) continue;
        failed = true;
        failure << "line " << line << ": expected " << quoted(expected) << ", actual " << quoted(session.line(line))
                << "\n";
    }
    if (session.cell(1, 1).background != defaultColour) {
        failed = true;
        failure << "the message is not in the terminal's own colours\n";
    }
    return failed ? failure : testing::AssertionSuccess();
}

// Keys sent while the terminal is too small have been read, and dropped.
testing::AssertionResult keysTaken(const TerminalSession& session) {
    if (session.unreadInput() == 0 && session.sleeping()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << session.unreadInput() << " bytes typed not yet read";
}

const std::string threePages = fileOf(3 * 128 + 20);

TEST(Redraw, AResizeDrawsTheWholeScreenAgain) {
    Hexpage run(threePages);
    TerminalSession& screen = run.session;
    screen.send(pageUp + down + right + right);
    ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, 2));

    const struct { int rows, columns; } sizes[] = {{30, 100}, {22, 68}, {24, 80}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + " by " + std::to_string(size.rows));
        putStaleText(screen);
        screen.resize(size.rows, size.columns);
        ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, 2));
    }
    // Keys act at once.
    screen.send(right);
    ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, 3));

    // During value entry the prompt comes back with what is typed so far.
    screen.send("e4");
    ASSERT_SCREEN(screen, textAt(screen, 21, 3, "Value: 4"));
    putStaleText(screen);
    screen.resize(30, 100);
    ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, 3, "Value: 4"));
    screen.send("2\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 1, 3, "42"), highlightAt(screen, 1, 3), turnDone(screen)));
}

TEST(Redraw, ATerminalTooSmallShowsTheSizeNeededAloneUntilItFits) {
    std::string edited = threePages;
    edited[0] = '\x41';
    {
        SCOPED_TRACE("keys while too small are dropped");
        Hexpage run(threePages);
        TerminalSession& screen = run.session;
        enterValue(screen, "41");
        screen.send(right);
        ASSERT_SCREEN(screen, freshScreen(screen, edited, 0, 0, 1));

        putStaleText(screen);
        screen.resize(20, 60);
        ASSERT_SCREEN(screen, sizeMessageAlone(screen));
        screen.send(right + "e" + "s" + pageUp + "42\r");
        ASSERT_SCREEN(screen, keysTaken(screen));
        screen.resize(21, 68); // still a line short
        ASSERT_SCREEN(screen, sizeMessageAlone(screen));

        putStaleText(screen);
        screen.resize(24, 80);
        ASSERT_SCREEN(screen, freshScreen(screen, edited, 0, 0, 1));
        EXPECT_TRUE(fileHolds(run.file, threePages)) << "no save";
    }
    {
        SCOPED_TRACE("Esc quits, the edit dropped as ever");
        Hexpage run(threePages);
        enterValue(run.session, "41");
        run.session.resize(20, 60);
        ASSERT_SCREEN(run.session, sizeMessageAlone(run.session));
        run.session.send(esc);
        EXPECT_SCREEN(run.session, exitStatusIs(run.session, 0));
        EXPECT_EQ(rescuesIn(run.file.directory()), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("a signal ends it with the edit kept");
        Hexpage run(threePages);
        enterValue(run.session, "41");
        run.session.resize(20, 60);
        ASSERT_SCREEN(run.session, sizeMessageAlone(run.session));
        kill(run.session.pid(), SIGTERM);
        EXPECT_SCREEN(run.session, exitStatusIs(run.session, 128 + SIGTERM));
        EXPECT_TRUE(rescueHolds(rescueBeside(run.file), edited));
    }
    {
        SCOPED_TRACE("during value entry, the prompt comes back with what was typed");
        Hexpage run(threePages);
        TerminalSession& screen = run.session;
        screen.send("e4");
        ASSERT_SCREEN(screen, textAt(screen, 21, 3, "Value: 4"));
        screen.resize(20, 60);
        ASSERT_SCREEN(screen, sizeMessageAlone(screen));
        screen.resize(24, 80);
        ASSERT_SCREEN(screen, freshScreen(screen, threePages, 0, 0, 0, "Value: 4"));
        screen.send("2\r");
        ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "42"), turnDone(screen)));
    }
}

// However narrow the window, the size message is read whole: its words wrapped, never cut
// at the edge, and not scrolled away.
TEST(Redraw, TheSizeMessageFitsANarrowWindow) {
    Hexpage run(threePages);
    TerminalSession& screen = run.session;
    const struct {
        int columns;
        std::vector<std::string> lines;
    } widths[] = {
        {50, {"hexpage needs a terminal of at least 68 columns", "and 22 lines"}},
        {40, {"hexpage needs a terminal of at least 68", "columns and 22 lines"}},
    };
    for (const auto& row : widths) {
        SCOPED_TRACE(std::to_string(row.columns) + " columns");
        putStaleText(screen);
        screen.resize(24, row.columns);
        ASSERT_SCREEN(screen, sizeMessageAlone(screen, row.lines));
        // Still too small for the screen, and two lines are more than one.
        screen.resize(2, row.columns);
        ASSERT_SCREEN(screen, sizeMessageAlone(screen, row.lines));
    }
    screen.resize(24, 80);
    ASSERT_SCREEN(screen, freshScreen(screen, threePages, 0, 0, 0));
}

// After a stop, the shell has the terminal: it writes there and puts its own modes on it.
// Continued, hexpage takes its modes again and draws the whole screen again.
TEST(Redraw, EveryResumeTakesTheModesAgainAndDrawsTheScreen) {
    SessionOptions options;
    options.foregroundJob = true;
    Hexpage run(threePages, options);
    TerminalSession& screen = run.session;
    screen.send(pageUp + down + right);
    ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, 1));

    termios shellModes = screen.terminalModes();
    shellModes.c_lflag |= ICANON | ECHO | ISIG;
    shellModes.c_iflag |= ICRNL;
    int column = 1;
    for (const int stop : {SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(strsignal(stop));
        kill(screen.programPid(), stop);
        ASSERT_SCREEN(screen, screen.stopped());
        screen.setTerminalModes(shellModes);
        putStaleText(screen);
        kill(screen.programPid(), SIGCONT);
        ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, column));
        EXPECT_TRUE(rawModes(screen)) << "the program's own modes";
        // Keys act at once, one by one.
        screen.send(right);
        ++column;
        ASSERT_SCREEN(screen, freshScreen(screen, threePages, 1, 1, column));
    }
    screen.send(esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
}

} // namespace
