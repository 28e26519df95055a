// The harness checked against the shell, so a fault in it shows up here
// rather than as a puzzling failure of the program under test.
#include "tests/endToEnd/screenWait.h"
#include "tests/endToEnd/terminalSession.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

SessionOptions shell(const std::string& script, std::vector<std::string> extraArgs = {}) {
    SessionOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", script, "sh"};
    options.args.insert(options.args.end(), extraArgs.begin(), extraArgs.end());
    return options;
}

TEST(TerminalSession, ColoursAndAttributesLandInTheirCells) {
    // One glyph per colour change, from column 5 of line 3 on.
    TerminalSession session(shell(R"(printf '\033[3;5H\033[97;40mA\033[0mB\033[30;47mC\033[1;31mD\033[0;91;104mE)"
                                  R"(\033[38;5;200;48;5;16mF\033[0;7mG\033[0;4mH\033[0m\303\251')"));
    ASSERT_SCREEN(session, exitStatusIs(session, 0));

    struct Expected {
        int column;
        const char* text;
        int foreground, background;
        bool bold, reverse, underline;
    };
    const Expected table[] = {
        {4, " ", defaultColour, defaultColour, false, false, false}, // never written
        {5, "A", 15, 0, false, false, false},                        // bright white on explicit black
        {6, "B", defaultColour, defaultColour, false, false, false}, // after a reset: not black
        {7, "C", 0, 7, false, false, false},                         // explicit black on white
        {8, "D", 1, 7, true, false, false},                          // bold keeps its index
        {9, "E", 9, 12, false, false, false},
        {10, "F", 200, 16, false, false, false},
        {11, "G", defaultColour, defaultColour, false, true, false}, // reverse is not applied to the colours
        {12, "H", defaultColour, defaultColour, false, false, true},
        {13, "\xc3\xa9", defaultColour, defaultColour, false, false, false},
    };
    for (const auto& expected : table) {
        SCOPED_TRACE(testing::Message() << "column " << expected.column);
        ScreenCell cell = session.cell(3, expected.column);
        EXPECT_EQ(cell.text, expected.text);
        EXPECT_EQ(cell.foreground, expected.foreground);
        EXPECT_EQ(cell.background, expected.background);
        EXPECT_EQ(cell.bold, expected.bold);
        EXPECT_EQ(cell.reverse, expected.reverse);
        EXPECT_EQ(cell.underline, expected.underline);
    }
    EXPECT_EQ(session.text(3, 5, 9), "ABCDEFGH\xc3\xa9");
}

TEST(TerminalSession, TextAndCursorUseOneBasedCoordinates) {
    TerminalSession session(shell(R"(printf '\033[2;3Hhello\033[24;80Hz\033[5;9H'; sleep 30)"));
    ASSERT_SCREEN(session, cursorAt(session, 5, 9));

    EXPECT_EQ(session.text(2, 3, 5), "hello");
    EXPECT_EQ(session.text(2, 1, 4), "  he");
    EXPECT_EQ(session.line(2), "  hello");
    EXPECT_EQ(session.line(1), "");
    EXPECT_EQ(session.cell(24, 80).text, "z");
    EXPECT_TRUE(textAt(session, 2, 3, "hello"));
    EXPECT_FALSE(textAt(session, 2, 2, "hello"));

    std::string dump = session.dump();
    EXPECT_NE(dump.find("  2|  hello\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" 24|" + std::string(79, ' ') + "z\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("cursor at line 5 column 9"), std::string::npos) << dump;

    EXPECT_THROW(session.cell(0, 1), std::out_of_range);
    EXPECT_THROW(session.cell(25, 1), std::out_of_range);
    EXPECT_THROW(session.cell(1, 81), std::out_of_range);
    EXPECT_THROW(session.text(1, 80, 2), std::out_of_range);
}

// Whether the child has ended within the deadline, left for its parent to reap; nothing
// of what it wrote is read meanwhile.
testing::AssertionResult endedUnreaped(pid_t child, std::chrono::milliseconds deadline) {
    // Called by its number: glibc 2.36's header for pidfd_open lacks C linkage.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (process < 0) return testing::AssertionFailure() << "pidfd_open: " << std::strerror(errno);
    pollfd ended{process, POLLIN, 0};
    const int ready = poll(&ended, 1, static_cast<int>(deadline.count()));
    const int pollError = errno;
    close(process);
    if (ready == 1) return testing::AssertionSuccess();
    if (ready < 0) return testing::AssertionFailure() << "poll: " << std::strerror(pollError);
    return testing::AssertionFailure() << "the child had not ended after " << deadline.count() << " ms";
}

// What the program wrote, unread, once some has come. A pseudo-terminal passes bytes
// written to it on to its master side a moment after the write returns, in a work queue of
// the system's, so the last of them may come after the writer has ended.
std::size_t unreadOutputWithin(const TerminalSession& session, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (session.unreadOutput() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return session.unreadOutput();
}

TEST(TerminalSession, WaitExitReportsStatusOrSignalAsAShellWould) {
    const struct {
        const char* script;
        int status;
    } table[] = {
        {"printf 'last words'; exit 0", 0},
        {"printf 'last words'; exit 3", 3},
        {"printf 'last words'; kill -TERM $$", 128 + SIGTERM},
        {"printf 'last words'; kill -KILL $$", 128 + SIGKILL},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.script);
        TerminalSession session(shell(row.script));
        // The whole output is still unread when the program has ended: it must not be lost.
        ASSERT_TRUE(endedUnreaped(session.pid(), 10s));
        ASSERT_GT(unreadOutputWithin(session, 2s), 0u) << "the output was read before the program ended";
        EXPECT_EQ(session.waitExit(), row.status) << session.dump();
        EXPECT_EQ(session.line(1), "last words");
    }
}

// A wait that cannot succeed must give up on time whether the program is
// silent or never stops talking, and the session must not outlive its child.
TEST(TerminalSession, WaitsKeepTheirDeadlines) {
    const struct {
        const char* name;
        const char* script;
    } table[] = {
        {"silent", "sleep 30"},
        {"chatty", "while :; do echo tick; sleep 0.01; done"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        pid_t child;
        {
            TerminalSession session(shell(row.script));
            child = session.pid();

            auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(session.waitFor([&] { return session.line(1) == "never"; }, 300ms));
            auto waited = std::chrono::steady_clock::now() - start;
            EXPECT_GE(waited, 300ms);
            EXPECT_LT(waited, 1300ms);

            start = std::chrono::steady_clock::now();
            EXPECT_EQ(session.waitExit(300ms), std::nullopt);
            waited = std::chrono::steady_clock::now() - start;
            EXPECT_GE(waited, 300ms);
            EXPECT_LT(waited, 1300ms);
        }
        errno = 0;
        EXPECT_EQ(kill(child, 0), -1) << "the child is still there";
        EXPECT_EQ(errno, ESRCH);
    }
}

// Once the program has ended and all it wrote is read, nothing can change: a wait that
// has not succeeded by then gives up instead of sitting out its deadline.
TEST(TerminalSession, WaitGivesUpOnceTheProgramHasEnded) {
    TerminalSession session(shell("printf 'last words'; exit 0"));
    EXPECT_TRUE(session.waitFor([&] { return session.line(1) == "last words"; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.waitFor([&] { return session.line(1) == "never"; }, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(TerminalSession, KeysReachTheProgramByteForByte) {
    TerminalSession session(shell("stty raw -echo; echo ready; head -c 5 | od -An -tx1"));
    ASSERT_SCREEN(session, session.output().find("ready") != std::string::npos);
    session.send("\x1b[A");
    session.send(std::string_view("q\0", 2));
    ASSERT_SCREEN(session, exitStatusIs(session, 0));
    EXPECT_NE(session.output().find(" 1b 5b 41 71 00"), std::string::npos) << session.dump();
}

TEST(TerminalSession, TerminalModesAreThePtysAndOutliveTheProgram) {
    const struct {
        const char* script;
        bool cooked;
    } table[] = {
        {"exit 0", true}, // a fresh terminal: canonical, echoing, newline translated
        {"stty raw -echo", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.script);
        TerminalSession session(shell(row.script));
        ASSERT_SCREEN(session, exitStatusIs(session, 0));
        termios modes = session.terminalModes();
        EXPECT_EQ((modes.c_lflag & ICANON) != 0, row.cooked);
        EXPECT_EQ((modes.c_lflag & ECHO) != 0, row.cooked);
        EXPECT_EQ((modes.c_oflag & OPOST) != 0, row.cooked);
    }
}

TEST(TerminalSession, ProgramSeesTheTerminalItWasGiven) {
    const std::string_view fileBytes("ab\0de\nf", 7);
    TempFile input(fileBytes);
    EXPECT_EQ(input.bytes(), fileBytes);

    const std::string script =
        "if (: </dev/tty) 2>/dev/null; then echo tty; else echo no-tty; fi;"
        "if [ -t 0 ]; then echo stdin-tty; else wc -c; fi;"
        "[ -t 1 ] && echo stdout-tty;"
        "echo err >&2";
    const struct {
        bool controllingTerminal;
        bool fromFile;
        const char* output;
    } table[] = {
        {true, false, "tty\r\nstdin-tty\r\nstdout-tty\r\nerr\r\n"},
        {true, true, "tty\r\n7\r\nstdout-tty\r\nerr\r\n"},
        {false, false, "no-tty\n0\nerr\n"},
        {false, true, "no-tty\n7\nerr\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "terminal " << row.controllingTerminal << ", from file " << row.fromFile);
        SessionOptions options = shell(script);
        options.controllingTerminal = row.controllingTerminal;
        if (row.fromFile) options.stdinPath = input.path();
        TerminalSession session(options);
        EXPECT_SCREEN(session, exitStatusIs(session, 0));
        EXPECT_EQ(session.output(), row.output);
        if (row.controllingTerminal) {
            EXPECT_EQ(session.line(1), "tty");
        }
    }
}

TEST(TerminalSession, FileSizeLimitApplies) {
    const struct {
        rlim_t limit;
        size_t written;
    } table[] = {
        {10, 10},
        {RLIM_INFINITY, 100},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "limit " << row.limit);
        TempFile target("", "out.bin");
        SessionOptions options = shell(R"(trap '' XFSZ; head -c 100 /dev/zero > "$1")", {target.path()});
        options.fileSizeLimit = row.limit;
        TerminalSession session(options);
        ASSERT_SCREEN(session, session.waitExit(0ms).has_value());
        EXPECT_EQ(target.bytes().size(), row.written);
    }
}

TEST(TerminalSession, TempFileTakesItsDirectoryAlong) {
    std::filesystem::path directory;
    {
        TempFile file("x");
        directory = file.directory();
        std::ofstream(directory / "beside.bin") << "y";
        ASSERT_TRUE(std::filesystem::exists(file.path()));
    }
    EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(TerminalSession, HangUpReachesTheProgram) {
    TerminalSession session(shell("echo up; sleep 30"));
    ASSERT_SCREEN(session, textAt(session, 1, 1, "up"));
    session.closeMaster();
    EXPECT_SCREEN_WITHIN(session, 5s, exitStatusIs(session, 128 + SIGHUP));
}

TEST(TerminalSession, MissingProgramFailsAtStart) {
    SessionOptions options;
    options.program = "/nonexistent/hexpage";
    EXPECT_THROW(TerminalSession{options}, std::runtime_error);
}

} // namespace
