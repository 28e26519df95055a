// What reaches the terminal, and when: a reader that takes the output slowly sees the last
// screen soon after the last key rather than every screen in between, a terminal that
// does not answer questions is asked once, and neither loses or reorders a key.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

using namespace hexpageScreen;
using namespace std::chrono_literals;

// Bytes that differ from page to page, so that every page turn redraws every cell.
std::string pagesOf(int pages) {
    std::string bytes(static_cast<std::size_t>(pages) * 128, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 128 * 13) & 0xff);
    return bytes;
}

// Page Up held for two seconds, thirty times a second, on a terminal that reads at 115200
// baud: every page drawn in full would queue some 50 KB, more than four seconds of the
// line, and the last page would show that long after the last key. Each frame waits for
// the terminal to have read the one before instead, so what it reads is the latest page.
TEST(Frames, AReaderThatTakesOutputSlowlySeesTheLastPageSoonAfterTheLastKey) {
    SessionOptions options;
    options.outputBytesPerSecond = 115200 / 10;
    const std::string bytes = pagesOf(100);
    Hexpage run(bytes, options);
    TerminalSession& screen = run.session;

    constexpr int keys = 60;
    for (int key = 0; key < keys; ++key) {
        screen.send(pageUp);
        screen.waitFor([] { return false; }, 33ms);
    }
    EXPECT_SCREEN_WITHIN(screen, 2s, freshScreen(screen, bytes, keys, 0, 0));
}

// A terminal that keeps quiet when asked where its cursor stands is asked once, at the
// start; keys act at once all the same, typed alone or in a burst.
TEST(Frames, ATerminalThatDoesNotAnswerIsAskedOnce) {
    SessionOptions options;
    options.answersQueries = false;
    const std::string bytes = pagesOf(4);
    Hexpage run(bytes, options);
    TerminalSession& screen = run.session;

    // A page turn and back, which draws the page count away.
    screen.send(pageUp + pageDown + right);
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 0, 0, 1));
    screen.waitFor([] { return false; }, 1200ms);
    screen.send(pageUp + down);
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 1, 1, 0));
    // Right and Page Up in turn: the last page is reached by the second Page Up, where the
    // eight Rights after it each take a step.
    for (int key = 0; key < 20; ++key) {
        screen.send(key % 2 == 0 ? right : pageUp);
        screen.waitFor([] { return false; }, 20ms);
    }
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 3, 0, 8));

    const std::string question = "\x1b[6n";
    const std::string& output = screen.output();
    EXPECT_EQ(output.find(question), 0u) << "asked before the first screen";
    EXPECT_EQ(output.find(question, 1), std::string::npos) << "and never again";
}

// Answers come in among the keys: each is taken, no key is lost to one or put out of
// order, and a lone Esc right before one still quits.
TEST(Frames, AnswersAmongTheKeysTakeNoKeyAway) {
    const std::string bytes = pagesOf(4);
    Hexpage run(bytes);
    TerminalSession& screen = run.session;
    screen.send(pageUp + pageDown);

    // Keys typed while the answers to the frames they cause come back.
    for (int i = 0; i < 200; ++i) {
        screen.send(i % 3 == 2 ? left : right);
        if (i % 10 == 0) screen.waitFor([] { return false; }, 5ms);
    }
    // Two steps right and one left, over and over from column 0, end at the right edge.
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 0, 0, 15));
    screen.send(esc);
    EXPECT_SCREEN_WITHIN(screen, 2s, exitStatusIs(screen, 0));
    EXPECT_TRUE(lineModes(screen));
}

// While the program is stopped the shell has the terminal, and may leave it in any colours
// and styles, the cursor anywhere: continued, the program draws the whole screen again
// assuming nothing of what it sent before.
TEST(Frames, AResumeAssumesNothingOfWhatTheShellLeft) {
    SessionOptions options;
    options.foregroundJob = true;
    const std::string bytes = fileOf(300);
    Hexpage run(bytes, options);
    TerminalSession& screen = run.session;
    screen.send(pageUp + pageDown + right);
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 0, 0, 1));

    kill(screen.programPid(), SIGTSTP);
    ASSERT_SCREEN(screen, screen.stopped());
    screen.injectIntoScreen("\x1b[1;4;7m\x1b[10;40Hshell output");
    kill(screen.programPid(), SIGCONT);
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 0, 0, 1));
    screen.send(right);
    ASSERT_SCREEN(screen, freshScreen(screen, bytes, 0, 0, 2));
}

} // namespace
