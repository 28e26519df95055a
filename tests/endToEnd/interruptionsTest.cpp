// Whatever ends or interrupts hexpage, the terminal gets its modes back and the file
// keeps every byte: signals, suspending, and the terminal going away.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <source_location>
#include <termios.h>

namespace {

using namespace hexpageScreen;
using namespace std::chrono_literals;


testing::AssertionResult modesAre(const termios& modes, bool line, bool signalKeys, const char* name) {
    const bool echo = (modes.c_lflag & ECHO) != 0, canonical = (modes.c_lflag & ICANON) != 0;
    const bool signals = (modes.c_lflag & ISIG) != 0;
    if (echo == line && canonical == line && signals == signalKeys) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "terminal modes: expected " << name << "; actual echo " << echo
                                       << ", canonical " << canonical << ", signal keys " << signals;
}

// Echo and line editing on: the modes a shell expects, and the ones hexpage found.
testing::AssertionResult lineModes(const termios& modes) {
    return modesAre(modes, true, true, "echo and line editing on");
}
testing::AssertionResult rawModes(const termios& modes) {
    return modesAre(modes, false, false, "echo, line editing and signal keys off");
}
// At the prompt hexpage edits the line itself, and only the signal keys are the terminal's.
testing::AssertionResult promptModes(const termios& modes) {
    return modesAre(modes, false, true, "echo and line editing off, signal keys on");
}

// An edit made and not saved: whatever ends hexpage now must not write it.
void editFirstByte(TerminalSession& screen, std::source_location caller = std::source_location::current()) {
    enterValue(screen, "ee", caller);
    EXPECT_TRUE(cellShows(screen, 0, 0, "EE"));
}

TEST(Interruptions, EndingSignalsGiveBackTheModesAndSaveNothing) {
    const struct {
        const char* name;
        bool atPrompt;
        int signal;
        std::string keys; // sent instead of a signal from outside
    } cases[] = {
        {"SIGTERM while reading keys", false, SIGTERM, ""},
        {"SIGHUP while reading keys", false, SIGHUP, ""},
        {"SIGINT while reading keys", false, SIGINT, ""},
        {"SIGTERM at the prompt", true, SIGTERM, ""},
        {"Ctrl-C at the prompt", true, SIGINT, "\x03"},
        {"Ctrl-\\ at the prompt", true, SIGQUIT, "\x1c"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string original = fileOf(300);
        Hexpage run(original);
        TerminalSession& screen = run.session;
        editFirstByte(screen);
        if (row.atPrompt) {
            screen.send(right + "e");
            ASSERT_SCREEN(screen, promptShown(screen));
            screen.send("12"); // half a value: must not be stored
        }
        if (row.keys.empty()) {
            kill(screen.pid(), row.signal);
        } else {
            screen.send(row.keys);
        }
        EXPECT_SCREEN(screen, exitStatusIs(screen, 128 + row.signal));
        EXPECT_TRUE(lineModes(screen.terminalModes()));
        EXPECT_EQ(run.file.bytes(), original);
    }
}

TEST(Interruptions, ClosingTheTerminalEndsTheProgramAndLeavesTheFile) {
    for (const bool hangUpIgnored : {false, true}) {
        SCOPED_TRACE(hangUpIgnored ? "under nohup" : "as started from a shell");
        SessionOptions options;
        if (hangUpIgnored) options.ignoredSignals = {SIGHUP};
        const std::string original = fileOf(300);
        Hexpage run(original, options);
        TerminalSession& screen = run.session;
        editFirstByte(screen);
        screen.closeMaster();
        // Gone at once, without spinning on a dead terminal; a hang-up signal sent by
        // someone while the terminal is still there is another matter (see above).
        EXPECT_SCREEN_WITHIN(screen, 2s, exitStatusIs(screen, 1));
        EXPECT_EQ(run.file.bytes(), original);
    }
}

TEST(Interruptions, SuspendGivesBackTheModesAndResumeRestoresTheProgramsOwn) {
    SessionOptions options;
    options.foregroundJob = true;
    const std::string original = fileOf(300);
    Hexpage run(original, options);
    TerminalSession& screen = run.session;
    ASSERT_TRUE(rawModes(screen.terminalModes()));

    // From outside, while keys are read.
    kill(screen.programPid(), SIGTSTP);
    ASSERT_SCREEN(screen, screen.stopped());
    EXPECT_TRUE(lineModes(screen.terminalModes()));
    kill(screen.programPid(), SIGCONT);
    ASSERT_SCREEN(screen, !screen.stopped());
    ASSERT_SCREEN(screen, rawModes(screen.terminalModes()));
    screen.send(right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 1));

    // Ctrl-Z at the prompt, where the signal keys are on.
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    EXPECT_TRUE(promptModes(screen.terminalModes()));
    screen.send("\x1a");
    ASSERT_SCREEN(screen, screen.stopped());
    EXPECT_TRUE(lineModes(screen.terminalModes()));
    kill(screen.programPid(), SIGCONT);
    ASSERT_SCREEN(screen, !screen.stopped());
    EXPECT_TRUE(promptModes(screen.terminalModes())) << "still at the prompt";
    screen.send("42\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 1, "42"), rawModes(screen.terminalModes())));

    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_EQ(run.file.bytes(), original.substr(0, 1) + "\x42" + original.substr(2));
}

} // namespace
