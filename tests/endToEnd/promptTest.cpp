// The value prompt as a person meets it: keys typed ahead of it, a paste, Esc and the
// keys that have no place in a value.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace hexpageScreen;

TEST(Prompt, KeysTypedAfterTheValuesLineStayForTheKeyLoop) {
    const std::string original = fileOf(40);
    Hexpage run(original);
    TerminalSession& screen = run.session;

    // A paste: the value, its Enter and the save arrive in one write.
    screen.send("e41\rs");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "41"), turnDone(screen),
                                fileHolds(run.file, "\x41" + original.substr(1))));

    // An arrow typed ahead moves the cursor, and no byte of it reaches the next value.
    screen.send("e42\r" + right);
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "42"), highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "7");
    EXPECT_TRUE(allOf(cellShows(screen, 0, 0, "42"), cellShows(screen, 0, 1, "07"), highlightAt(screen, 0, 1)));

    // What the prompt takes from the keys typed ahead shows behind it at once.
    screen.send(right + "e4f");
    ASSERT_SCREEN(screen,
                  allOf(highlightAt(screen, 0, 2), textAt(screen, 21, 3, "Value: 4f"), cursorAt(screen, 21, 12)));
    screen.send("\r" + right + right);
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 2, "4F"), highlightAt(screen, 0, 4), turnDone(screen)));

    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_TRUE(fileHolds(run.file, "\x42\x07\x4f" + original.substr(3)));
}

TEST(Prompt, EscErasesTheLineAndThePromptWaitsForTheNextValue) {
    const std::string original = fileOf(40);
    Hexpage run(original);
    TerminalSession& screen = run.session;

    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    screen.send("12");
    ASSERT_SCREEN(screen, allOf(textAt(screen, 21, 3, "Value: 12"), cursorAt(screen, 21, 12)));
    screen.send(esc);
    ASSERT_SCREEN(screen, allOf(textAt(screen, 21, 3, "Value:    "), cursorAt(screen, 21, 10)));
    // A line of nothing after it: the prompt still waits, where it stands.
    screen.send("\r");
    ASSERT_SCREEN(screen, promptShown(screen));
    EXPECT_EQ(screen.line(21), "  Value:") << "no trace of the Esc";
    EXPECT_EQ(screen.line(22), "") << "no line end";
    EXPECT_TRUE(cellShows(screen, 0, 0, "03")) << "no value stored yet";
    screen.send("7\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "07"), turnDone(screen)));

    // Arrow, page and function keys add nothing to the line, however they arrive.
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    screen.send("5" + left + pageUp + "\x1bOP" + "\x1b[1;5C" + "a\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "5A"), highlightAt(screen, 0, 0),
                                statusIs(screen, "Page: 1   "), turnDone(screen)));

    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_TRUE(fileHolds(run.file, "\x5a" + original.substr(1)));
}

// Nothing typed at the prompt moves the frame: Enter on a line that holds no token stays
// where it is, and a long line's echo is cut at the edge instead of wrapping.
TEST(Prompt, NothingTypedMovesTheFrame) {
    SessionOptions options;
    options.columns = 68;
    options.rows = 22;
    const std::string original = fileOf(300);
    Hexpage run(original, options);
    TerminalSession& screen = run.session;

    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    for (int enter = 0; enter < 12; ++enter) screen.send(enter % 3 == 2 ? "  \t\r" : "\r");
    screen.send("4f");
    ASSERT_SCREEN(screen, allOf(textAt(screen, 21, 3, "Value: 4f"), cursorAt(screen, 21, 12)));
    EXPECT_TRUE(frameInPlace(screen));
    screen.send("\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "4F"), highlightAt(screen, 0, 0), turnDone(screen)));
    EXPECT_TRUE(frameInPlace(screen));

    // 600 characters on one line, as a paste brings them: 200 values. The echo stops at
    // the edge; each value is still taken whole, in turn.
    std::string line;
    for (int value = 0; value < 200; ++value) line += value % 2 == 0 ? "11 " : "22 ";
    screen.send(right + "e" + line);
    ASSERT_SCREEN(screen, textAt(screen, 21, 3, "Value: " + line.substr(0, 58)));
    EXPECT_EQ(screen.cursor(), (CursorPosition{21, 68})) << "the last column stays free";
    EXPECT_EQ(screen.line(22), "") << "nothing wrapped";
    EXPECT_TRUE(frameInPlace(screen));
    screen.send("\r" + right + "e" + right + "e");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 1, "11"), cellShows(screen, 0, 2, "22"),
                                cellShows(screen, 0, 3, "11"), highlightAt(screen, 0, 3), turnDone(screen)));
    EXPECT_TRUE(frameInPlace(screen));
    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_TRUE(fileHolds(run.file, "\x4f\x11\x22\x11" + original.substr(4)));
}

// Values from a pipe that stays silent: the prompt waits, and the terminal can still leave
// it or end the program.
TEST(Prompt, APromptWaitingOnSilentInputCanBeLeftFromTheTerminal) {
    TempFile folder("", "placeholder");
    const std::filesystem::path values = folder.directory() / "values";
    ASSERT_EQ(mkfifo(values.c_str(), 0600), 0);
    // A writer that stays, so the program's reads wait instead of finding the end.
    struct Writer {
        int fd;
        ~Writer() {
            if (fd >= 0) close(fd);
        }
    } const writer{open(values.c_str(), O_RDWR | O_CLOEXEC)};
    ASSERT_GE(writer.fd, 0);
    SessionOptions options;
    options.stdinPath = values.string();
    const std::string original = fileOf(40);
    Hexpage run(original, options);
    TerminalSession& screen = run.session;

    const struct {
        const char* name;
        std::string keys;
    } leaving[] = {
        {"Esc", esc},
        {"Ctrl-D", "\x04"},
        // Keys typed while the prompt waits are dropped, not left to act once it is gone.
        {"keys typed meanwhile, then Esc", right + "s" + pageUp + "e" + esc},
    };
    for (const auto& row : leaving) {
        SCOPED_TRACE(row.name);
        screen.send("e");
        ASSERT_SCREEN(screen, promptShown(screen));
        screen.send(row.keys);
        ASSERT_SCREEN(screen, allOf(turnDone(screen), highlightAt(screen, 0, 0)));
        EXPECT_TRUE(allOf(cellShows(screen, 0, 0, "03"), statusIs(screen, "Page: 1   ")));
    }

    // A value that comes later serves the next prompt.
    ASSERT_EQ(write(writer.fd, "41 ", 3), 3);
    screen.send("e");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "41"), turnDone(screen)));
    EXPECT_EQ(run.file.bytes(), original) << "nothing saved";

    // Ctrl-C ends the program as SIGINT does, the edit kept.
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    screen.send("\x03");
    EXPECT_SCREEN(screen, exitStatusIs(screen, 128 + SIGINT));
    EXPECT_TRUE(rescueHolds(rescueBeside(run.file), "\x41" + original.substr(1)));
    EXPECT_TRUE(lineModes(screen)) << "the terminal's modes are back";
}

// Values from a pipe that never pauses for long: only white space comes, so the prompt
// waits on, and Esc at the terminal still leaves it every time, however often the pipe
// has something within the pause that tells Esc from the start of a key's sequence.
TEST(Prompt, EscLeavesAPromptFedWithoutPause) {
    const struct {
        const char* what;
        std::string feed; // a shell command whose output is standard input
    } feeds[] = {
        {"a blank line every fifth of a second", "while echo; do sleep 0.2; done"},
        {"blank lines without end", "yes ''"},
    };
    for (const auto& row : feeds) {
        SCOPED_TRACE(row.what);
        TempFile file(fileOf(40));
        SessionOptions options;
        options.program = "/bin/sh";
        options.args = {"-c", row.feed + " | exec \"$0\" \"$1\"", HEXPAGE_BINARY, file.path().string()};
        TerminalSession screen(options);
        requireFirstScreen(screen);
        for (int attempt = 0; attempt < 8; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            screen.send("e");
            ASSERT_SCREEN(screen, promptShown(screen));
            screen.send(esc);
            ASSERT_SCREEN(screen, allOf(turnDone(screen), highlightAt(screen, 0, 0)));
        }
        screen.send(esc);
        EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
        EXPECT_TRUE(fileHolds(file, fileOf(40)));
    }
}

} // namespace
