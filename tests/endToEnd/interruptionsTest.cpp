// Whatever ends or interrupts hexpage, the terminal gets its modes back, the file keeps
// every byte, and edits not yet saved are kept in a rescue file beside it: signals,
// suspending, and the terminal going away.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace hexpageScreen;
using namespace std::chrono_literals;

TEST(Interruptions, EndingSignalsGiveBackTheModesSaveNothingAndKeepTheEdits) {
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
        {"SIGUSR1", false, SIGUSR1, ""},
        {"SIGUSR2", false, SIGUSR2, ""},
        {"SIGALRM", false, SIGALRM, ""},
        {"SIGVTALRM", false, SIGVTALRM, ""},
        {"SIGPROF", false, SIGPROF, ""},
        {"SIGXCPU", false, SIGXCPU, ""},
        {"SIGPWR", false, SIGPWR, ""},
        {"SIGIO", false, SIGIO, ""},
        {"SIGRTMIN", false, SIGRTMIN, ""},
        {"SIGRTMAX", false, SIGRTMAX, ""},
        {"SIGUSR1 at the prompt", true, SIGUSR1, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string original = fileOf(300);
        Hexpage run(original);
        TerminalSession& screen = run.session;
        editFirstCell(screen, "ee");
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
        EXPECT_TRUE(lineModes(screen));
        EXPECT_EQ(run.file.bytes(), original);
        EXPECT_TRUE(textAt(screen, 22, 1, "Edits kept in " + rescueBeside(run.file).string()));
        EXPECT_TRUE(rescueHolds(rescueBeside(run.file), withByte(original, 0, 0xee)));
    }
}

// Only bytes that differ from what was loaded or last saved count as edits to keep.
TEST(Interruptions, OnlyEditsNotYetSavedAreKept) {
    const std::string original = fileOf(300); // its first byte is 03
    const std::string edited = withByte(original, 0, 0xee);
    const struct {
        const char* name;
        std::function<void(Hexpage&)> steps;
        std::optional<std::string> kept; // none: no rescue file
    } cases[] = {
        {"the value the byte already had", [](Hexpage& run) { enterValue(run.session, "3"); }, std::nullopt},
        {"an edit saved",
         [&](Hexpage& run) {
             editFirstCell(run.session, "ee");
             run.session.send("s");
             ASSERT_SCREEN(run.session, fileHolds(run.file, edited));
         },
         std::nullopt},
        {"an edit saved, then another",
         [&](Hexpage& run) {
             editFirstCell(run.session, "ee");
             run.session.send("s");
             ASSERT_SCREEN(run.session, fileHolds(run.file, edited));
             run.session.send(right);
             ASSERT_SCREEN(run.session, highlightAt(run.session, 0, 1));
             enterValue(run.session, "44");
         },
         edited.substr(0, 1) + "\x44" + edited.substr(2)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Hexpage run(original);
        row.steps(run);
        kill(run.session.pid(), SIGTERM);
        EXPECT_SCREEN(run.session, exitStatusIs(run.session, 128 + SIGTERM));
        if (row.kept) {
            EXPECT_TRUE(rescueHolds(rescueBeside(run.file), *row.kept));
        } else {
            EXPECT_EQ(rescuesIn(run.file.directory()), std::vector<std::string>{});
        }
    }
}

// How a fault signal ends hexpage: by that signal, handed on to the action that was there
// before hexpage caught it. In a sanitizer build that action is AddressSanitizer's own for
// the faults it reports (with its default options), which ends the program with its exit
// status 1 after a report naming the signal; the others still end it by the signal.
struct FaultEnding {
    int status;
    std::string report; // in the output; empty: none looked for
};

FaultEnding faultEnding(int signal) {
    const struct {
        int signal;
        const char* name;
    } reported[] = {{SIGSEGV, "SEGV"}, {SIGBUS, "BUS"}, {SIGFPE, "FPE"}};
    for (const auto& fault : reported)
        if (HEXPAGE_SANITIZED && fault.signal == signal) return {1, std::string("AddressSanitizer: ") + fault.name};
    return {128 + signal, ""};
}

// A fault or an abort may have corrupted memory: nothing is written, but the terminal
// still gets its modes back.
TEST(Interruptions, FaultSignalsGiveBackTheModesAndWriteNothing) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string original = fileOf(300);
        Hexpage run(original);
        TerminalSession& screen = run.session;
        editFirstCell(screen, "ee");
        kill(screen.pid(), signal);
        const FaultEnding ending = faultEnding(signal);
        EXPECT_SCREEN(screen, exitStatusIs(screen, ending.status));
        if (!ending.report.empty()) {
            EXPECT_NE(screen.output().find(ending.report), std::string::npos) << "no " << ending.report;
        }
        EXPECT_TRUE(lineModes(screen));
        EXPECT_EQ(run.file.bytes(), original);
        EXPECT_EQ(rescuesIn(run.file.directory()), std::vector<std::string>{});
        // What comes after (a report, the shell's prompt) in the terminal's own colours.
        const auto [column, line] = screen.cursor();
        screen.injectIntoScreen("$");
        EXPECT_EQ(screen.cell(line, column).foreground, defaultColour);
        EXPECT_EQ(screen.cell(line, column).background, defaultColour);
    }
}

// A signal is acted on before the next key is taken, however many wait, and values
// read from an input that never ends do not hold it up. Each save here writes 16 MiB and
// forces them to disk, so 4000 of them cannot finish before the deadline (and the Esc
// after them would end the program with 0); a token read from /dev/zero ends at a
// terminal line's length, 4095 bytes, and stores 00.
TEST(Interruptions, AnEndingSignalActsDespiteQueuedInput) {
    {
        SCOPED_TRACE("4000 saves queued");
        Hexpage run(fileOf(16 << 20));
        const auto unsaved = std::filesystem::last_write_time(run.file.path());
        run.session.send(std::string(4000, 's') + esc);
        // A save done (the screen is not sent while keys are queued): the keys are queued
        // by now, and the next save under way.
        ASSERT_TRUE(run.session.waitFor([&] { return std::filesystem::last_write_time(run.file.path()) != unsaved; }));
        kill(run.session.pid(), SIGTERM);
        EXPECT_SCREEN(run.session, exitStatusIs(run.session, 128 + SIGTERM));
        EXPECT_TRUE(lineModes(run.session));
    }
    {
        SCOPED_TRACE("a value read from /dev/zero");
        SessionOptions options;
        options.stdinPath = "/dev/zero";
        const std::string original = fileOf(300);
        Hexpage run(original, options);
        run.session.send(std::string(200, 'e') + right);
        ASSERT_SCREEN(run.session,
                      allOf(cellShows(run.session, 0, 0, "00"), highlightAt(run.session, 0, 1), turnDone(run.session)));
        kill(run.session.pid(), SIGTERM);
        EXPECT_SCREEN(run.session, exitStatusIs(run.session, 128 + SIGTERM));
        EXPECT_TRUE(lineModes(run.session));
        EXPECT_EQ(run.file.bytes(), original);
        EXPECT_TRUE(rescueHolds(rescueBeside(run.file), std::string(1, '\0') + original.substr(1)));
    }
}

// A terminal that stops taking output (a suspended ssh client, a frozen window) holds up
// the screen, never an ending signal: the output that cannot go is dropped, the modes go
// back at once, and the edits are kept.
TEST(Interruptions, AnEndingSignalActsWhileTheTerminalTakesNoOutput) {
    const std::string original = fileOf(10 * 128);
    // A terminal that answered would hold each frame until it had read the last, and the
    // program would never wait for room: this one sends frames as they come.
    SessionOptions options;
    options.answersQueries = false;
    Hexpage run(original, options);
    TerminalSession& screen = run.session;
    editFirstCell(screen, "ee");

    screen.pauseOutput();
    // Page turns sent one at a time, each once the one before is read, so that each is
    // drawn (a burst would be drawn once, as its last page): some 800 bytes a page, and
    // within a few dozen more than the terminal holds for a reader that does not read.
    // Then the program waits for room and takes no more keys.
    for (int turn = 0; turn < 400; ++turn) {
        screen.send(turn % 2 == 0 ? pageUp : pageDown);
        if (!screen.waitFor([&] { return screen.unreadInput() == 0 && screen.sleeping(); }, 2s)) break;
    }
    // The program has drawn and now sleeps, keys still queued: it waits for room.
    ASSERT_SCREEN(screen, screen.unreadOutput() > 0 && screen.sleeping());

    kill(screen.pid(), SIGTERM);
    EXPECT_SCREEN_WITHIN(screen, 2s, exitStatusIs(screen, 128 + SIGTERM));
    EXPECT_TRUE(lineModes(screen));
    EXPECT_EQ(run.file.bytes(), original);
    EXPECT_TRUE(rescueHolds(rescueBeside(run.file), withByte(original, 0, 0xee)));
}

TEST(Interruptions, ClosingTheTerminalEndsTheProgramAndLeavesTheFile) {
    for (const bool hangUpIgnored : {false, true}) {
        SCOPED_TRACE(hangUpIgnored ? "under nohup" : "as started from a shell");
        SessionOptions options;
        if (hangUpIgnored) options.ignoredSignals = {SIGHUP};
        const std::string original = fileOf(300);
        Hexpage run(original, options);
        TerminalSession& screen = run.session;
        editFirstCell(screen, "ee");
        screen.closeMaster();
        // Gone at once, without spinning on a dead terminal; a hang-up signal sent by
        // someone while the terminal is still there is another matter (see above).
        EXPECT_SCREEN_WITHIN(screen, 2s, exitStatusIs(screen, 1));
        EXPECT_EQ(run.file.bytes(), original);
        EXPECT_TRUE(rescueHolds(rescueBeside(run.file), withByte(original, 0, 0xee)));
    }
}

TEST(Interruptions, SuspendGivesBackTheModesAndResumeRestoresTheProgramsOwn) {
    SessionOptions options;
    options.foregroundJob = true;
    const std::string original = fileOf(300);
    Hexpage run(original, options);
    TerminalSession& screen = run.session;
    ASSERT_TRUE(rawModes(screen));

    // From outside, while keys are read.
    kill(screen.programPid(), SIGTSTP);
    ASSERT_SCREEN(screen, screen.stopped());
    EXPECT_TRUE(lineModes(screen));
    kill(screen.programPid(), SIGCONT);
    ASSERT_SCREEN(screen, !screen.stopped());
    ASSERT_SCREEN(screen, rawModes(screen));
    screen.send(right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 1));

    // Ctrl-Z at the prompt, where the signal keys are on.
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    EXPECT_TRUE(promptModes(screen));
    screen.send("\x1a");
    ASSERT_SCREEN(screen, screen.stopped());
    EXPECT_TRUE(lineModes(screen));
    kill(screen.programPid(), SIGCONT);
    ASSERT_SCREEN(screen, !screen.stopped());
    // The program runs again before its handler has put the prompt's modes back.
    ASSERT_SCREEN(screen, promptModes(screen)) << "still at the prompt";
    screen.send("42\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 1, "42"), rawModes(screen)));

    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_EQ(run.file.bytes(), original.substr(0, 1) + "\x42" + original.substr(2));
}

} // namespace
