// Whatever ends or interrupts hexpage, the terminal gets its modes back, the file keeps
// every byte, and edits not yet saved are kept in a rescue file beside it: signals,
// suspending, and the terminal going away.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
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
        const auto [line, column] = screen.cursor();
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

// A standard error that is a pipe full to the brim, read by nobody: what it takes blocks a
// writer, as a stalled terminal does. Kept open for reading while it lives.
class FullPipe {
public:
    FullPipe() : folder_("", "placeholder") {
        path_ = folder_.directory() / "errors";
        if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string block(4096, '.');
        while (writer >= 0 && write(writer, block.data(), block.size()) > 0) {}
        if (writer >= 0) close(writer);
        if (reader_ < 0 || writer < 0) throw std::runtime_error("open the pipe");
    }
    ~FullPipe() { close(reader_); }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    TempFile folder_;
    std::filesystem::path path_;
    int reader_ = -1;
};

// After a failed save the lines hexpage ends with (the message, where the edits were kept,
// the reason on standard error) wait for a terminal or a standard error that takes nothing
// with the ending signals let through, as the screen's output does: a signal then ends it
// at once, by that signal, with the terminal's modes back and the edits kept.
TEST(Interruptions, AnEndingSignalActsAfterAFailedSaveWhereNothingIsTaken) {
    const std::string original = fileOf(300);
    const struct {
        const char* what;
        bool terminalStalled; // else standard error is a full pipe
    } places[] = {{"on a terminal that takes no output", true}, {"with standard error a full pipe", false}};
    for (const auto& place : places) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(std::string(place.what) + ", " + strsignal(signal));
            const FullPipe errors;
            SessionOptions options;
            if (!place.terminalStalled) options.standardErrorPath = errors.path().string();
            Hexpage run(original, options);
            TerminalSession& screen = run.session;
            editFirstCell(screen, "ee");
            std::filesystem::remove(run.file.path());
            std::filesystem::create_directory(run.file.path()); // the save fails
            if (place.terminalStalled) {
                screen.pauseOutput();
                screen.fillOutput();
            }
            screen.send("s");
            if (place.terminalStalled) {
                ASSERT_SCREEN(screen, screen.unreadInput() == 0 && screen.sleeping());
            } else {
                ASSERT_SCREEN(screen, textAt(screen, 22, 1, "Edits kept in ") && screen.sleeping());
            }
            kill(screen.pid(), signal);
            EXPECT_SCREEN_WITHIN(screen, 2s, exitStatusIs(screen, 128 + signal));
            EXPECT_TRUE(lineModes(screen));
            EXPECT_TRUE(rescueHolds(rescueBeside(run.file), withByte(original, 0, 0xee)));
        }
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

// In a process group that no shell controls, as that of a program run on its own in a new
// session (tmux new-session "exec hexpage FILE"), the system drops every stop and no
// SIGCONT comes: Ctrl-Z, or SIGTSTP from outside, leaves the program running in its own
// modes. A signal sent, or typed, comes before the keys sent after it.
TEST(Interruptions, AStopThatNeverComesLeavesTheProgramItsModes) {
    const std::string original = fileOf(300);
    Hexpage run(original); // the leader of its own session, as a terminal's first program
    TerminalSession& screen = run.session;

    kill(screen.pid(), SIGTSTP);
    screen.send(right);
    ASSERT_SCREEN(screen, allOf(highlightAt(screen, 0, 1), turnDone(screen), rawModes(screen)));

    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    screen.send("\x1a");
    screen.send("4");
    ASSERT_SCREEN(screen, allOf(textAt(screen, 21, 3, "Value: 4"), promptModes(screen)));
    screen.send("2\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 1, "42"), turnDone(screen), rawModes(screen)));

    // Ctrl-Z on the grid, where hexpage reads the key itself: the stop it asks for never
    // comes either, and the keys after it act as ever.
    screen.send("\x1a");
    ASSERT_SCREEN(screen, screen.unreadInput() == 0 && screen.sleeping());
    screen.send(right);
    ASSERT_SCREEN(screen, allOf(highlightAt(screen, 0, 2), turnDone(screen), rawModes(screen)));

    screen.send(esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_TRUE(lineModes(screen));
}

// Every character of the screen, line after line.
std::string screenText(const TerminalSession& session) {
    std::string text;
    for (int line = 1; line <= session.rows(); ++line) text += session.line(line) + "\n";
    return text;
}

// A process's name, parent and state, as /proc tells them; an empty name when it is gone.
struct ProcessFacts {
    std::string name;
    pid_t parent = -1;
    char state = '\0';
};

ProcessFacts factsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The name is in parentheses and may hold blanks; the state and the parent follow.
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) return {};
    ProcessFacts facts{text.substr(open + 1, close - open - 1), -1, text[close + 2]};
    facts.parent = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
    return facts;
}

// The hexpage that shell started, itself or through a program such as timeout; -1 while
// there is none, or only its remains, which the shell has yet to collect.
pid_t hexpageUnder(pid_t shell) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::atoi(name.c_str()));
        const ProcessFacts facts = factsOf(pid);
        if (facts.name != "hexpage" || facts.state == 'Z') continue;
        for (pid_t parent = facts.parent, step = 0; parent > 1 && step < 3; parent = factsOf(parent).parent, ++step)
            if (parent == shell) return pid;
    }
    return -1;
}

// A shell with job control on the terminal, as a person has, at its prompt.
struct JobShell {
    JobShell() : session(options()) {
        run("PS1='$ '; unset HISTFILE");
        waitForPrompt();
    }
    static SessionOptions options() {
        SessionOptions shell;
        shell.program = "/bin/bash";
        shell.args = {"--norc", "--noprofile", "-i"};
        return shell;
    }
    // Runs a command line, as typed.
    void run(const std::string& line) { session.send(line + "\r"); }
    // Waits for the prompt, behind which the shell has set its own modes to read a line.
    void waitForPrompt(std::source_location caller = std::source_location::current()) {
        requireScreen(
            session,
            [&] {
                const auto [line, column] = session.cursor();
                const std::string text = session.line(line);
                return testing::AssertionResult(text.ends_with("$") && column == static_cast<int>(text.size()) + 2);
            },
            "the shell's prompt", caller);
    }
    // Waits until the hexpage the shell started is stopped.
    void waitUntilHexpageStops(std::source_location caller = std::source_location::current()) {
        requireScreen(
            session,
            [&] {
                const pid_t job = hexpageUnder(session.pid());
                return testing::AssertionResult(job > 0 && factsOf(job).state == 'T');
            },
            "hexpage is stopped", caller);
    }
    // hexpage on file in the foreground, with an edit made and the prompt up.
    void editAtThePrompt(const std::string& program, const TempFile& file) {
        run(program + " " + file.path().string());
        requireFirstScreen(session);
        editFirstCell(session, "ee");
        session.send("e");
        requireScreen(
            session, [&] { return promptShown(session); }, "the prompt shows", std::source_location::current());
    }
    // Ctrl-Z to hexpage in the foreground: it stops, and the shell prompts.
    void stopWithCtrlZ(std::source_location caller = std::source_location::current()) {
        session.send("\x1a");
        waitUntilHexpageStops(caller);
        waitForPrompt(caller);
    }
    // hexpage on file started in the background, where it stops before it draws.
    void startInTheBackground(const std::string& program, const TempFile& file,
                              std::source_location caller = std::source_location::current()) {
        run(program + " " + file.path().string() + " &");
        waitUntilHexpageStops(caller);
    }
    // The stopped job sent on with bg: continued by the time the shell prompts again, and
    // then stopped again as it would touch the terminal.
    void sendOnInTheBackground(std::source_location caller = std::source_location::current()) {
        run("bg");
        waitForPrompt(caller);
        waitUntilHexpageStops(caller);
    }

    TerminalSession session;
};

// Ctrl-Z on the grid stops hexpage as it stops any full-screen program: the shell gets the
// terminal with the modes it had before hexpage started, in its own colours, and fg brings
// hexpage back with its whole screen and its own modes.
TEST(Interruptions, CtrlZOnTheGridStopsTheJobAndFgBringsItBack) {
    const std::string original = fileOf(300);
    const std::string edited = withByte(original, 0, 0xee);
    TempFile file(original);
    JobShell shell;
    TerminalSession& screen = shell.session;
    const termios atThePrompt = screen.terminalModes();
    shell.run(std::string(HEXPAGE_BINARY) + " " + file.path().string());
    requireFirstScreen(screen);
    editFirstCell(screen, "ee");
    screen.send(right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 1));

    shell.stopWithCtrlZ();
    const std::string text = screenText(screen);
    const auto stoppedAt = text.find("Stopped");
    ASSERT_NE(stoppedAt, std::string::npos) << screen.dump();
    const int stoppedLine =
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(stoppedAt), '\n')) + 1;
    EXPECT_EQ(screen.cell(stoppedLine, 1).foreground, defaultColour) << "the shell writes in the terminal's colours";
    EXPECT_EQ(screen.cell(stoppedLine, 1).background, defaultColour) << "the shell writes in the terminal's colours";
    EXPECT_EQ(screen.terminalModes().c_lflag, atThePrompt.c_lflag) << "the shell's modes changed";
    // What a command run meanwhile finds: the modes a shell gives its commands.
    shell.run("stty -a | tr -s ' ;' '\\n' | grep -xE -- '-?(isig|icanon|echo)' | tr '\\n' ' '; echo");
    EXPECT_SCREEN(screen, screenText(screen).find("\nisig icanon echo\n") != std::string::npos);
    shell.waitForPrompt();

    shell.run("fg");
    ASSERT_SCREEN(screen, allOf(freshScreen(screen, edited, 0, 0, 1), rawModes(screen)));
    screen.send(right);
    ASSERT_SCREEN(screen, allOf(highlightAt(screen, 0, 2), turnDone(screen)));
    screen.send("s" + esc);
    shell.waitForPrompt();
    EXPECT_TRUE(fileHolds(file, edited));
    EXPECT_EQ(screen.terminalModes().c_lflag, atThePrompt.c_lflag) << "the shell's modes changed";
    EXPECT_EQ(screen.terminalModes().c_iflag, atThePrompt.c_iflag) << "the shell's modes changed";
    shell.run("exit");
}

// An ending signal ends a background hexpage at once, by that signal and with its edits
// kept, however it came to the background, and writes nothing to the terminal and changes
// no mode meanwhile: the shell has it. Started in the background, it waits stopped to be
// brought to the foreground, as it does when sent on in the background after a stop.
TEST(Interruptions, AnEndingSignalEndsABackgroundJobAtOnce) {
    const std::string original = fileOf(300);
    const std::string edited = withByte(original, 0, 0xee);
    const std::string program = HEXPAGE_BINARY;
    // What the shell says of a job that SIGTERM ended.
    const std::string terminated = "Terminated";
    const struct {
        const char* what;
        std::function<void(JobShell&, const TempFile&)> intoTheBackground;
        std::string ending; // the command line that ends it, FILE standing for the file's path
        std::string report; // what the shell then says
        bool edited;
    } cases[] = {
        {"started in the background",
         [&](JobShell& shell, const TempFile& file) { shell.startInTheBackground(program, file); }, "kill %1",
         terminated, false},
        {"stopped at the prompt",
         [&](JobShell& shell, const TempFile& file) {
             shell.editAtThePrompt(program, file);
             shell.stopWithCtrlZ();
         },
         "kill %1", terminated, true},
        {"sent on in the background after a stop",
         [&](JobShell& shell, const TempFile& file) {
             shell.editAtThePrompt(program, file);
             shell.stopWithCtrlZ();
             shell.sendOnInTheBackground();
         },
         "kill %1", terminated, true},
        {"run by timeout, which runs it in a process group of its own", [](JobShell&, const TempFile&) {},
         "timeout 2 " + program + " FILE; echo \"ended $?\"", "ended 124", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TempFile file(original);
        JobShell shell;
        const termios atThePrompt = shell.session.terminalModes();
        row.intoTheBackground(shell, file);
        std::string ending = row.ending;
        if (const auto at = ending.find("FILE"); at != std::string::npos) ending.replace(at, 4, file.path().string());
        shell.run(ending);
        EXPECT_SCREEN_WITHIN(shell.session, 5s, hexpageUnder(shell.session.pid()) < 0);
        // The shell tells of a job that ended meanwhile before its next prompt.
        shell.run("");
        EXPECT_SCREEN(shell.session, screenText(shell.session).find(row.report) != std::string::npos);
        shell.waitForPrompt();
        EXPECT_EQ(screenText(shell.session).find("Edits kept"), std::string::npos) << shell.session.dump();
        const termios after = shell.session.terminalModes();
        EXPECT_EQ(after.c_lflag, atThePrompt.c_lflag) << "the shell's modes changed";
        EXPECT_EQ(after.c_iflag, atThePrompt.c_iflag) << "the shell's modes changed";
        EXPECT_TRUE(fileHolds(file, original));
        if (row.edited) {
            EXPECT_TRUE(rescueHolds(rescueBeside(file), edited));
        } else {
            EXPECT_EQ(rescuesIn(file.directory()), std::vector<std::string>{});
        }
        shell.run("exit");
    }
}

// A background job brought to the foreground takes the terminal: its whole screen drawn,
// its modes, the prompt it was at; and at the end the shell has its own modes back.
TEST(Interruptions, ABackgroundJobBroughtToTheForegroundTakesTheTerminal) {
    const std::string original = fileOf(300);
    const std::string program = HEXPAGE_BINARY;
    const struct {
        const char* what;
        std::function<void(JobShell&, const TempFile&)> intoTheBackground;
        std::function<void(TerminalSession&)> inTheForeground;
        std::string saved;
    } cases[] = {
        {"started in the background",
         [&](JobShell& shell, const TempFile& file) { shell.startInTheBackground(program, file); },
         [](TerminalSession& screen) {
             requireFirstScreen(screen);
             EXPECT_TRUE(frameInPlace(screen));
             screen.send(right);
             ASSERT_SCREEN(screen, allOf(highlightAt(screen, 0, 1), rawModes(screen)));
             enterValue(screen, "41");
             EXPECT_TRUE(cellShows(screen, 0, 1, "41"));
         },
         withByte(original, 1, 0x41)},
        {"sent on in the background from the prompt",
         [&](JobShell& shell, const TempFile& file) {
             shell.editAtThePrompt(program, file);
             shell.stopWithCtrlZ();
             shell.sendOnInTheBackground();
         },
         [](TerminalSession& screen) {
             ASSERT_SCREEN(screen, allOf(promptShown(screen), frameInPlace(screen), promptModes(screen)));
             screen.send("42\r");
             ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 0, "42"), turnDone(screen), rawModes(screen)));
         },
         withByte(original, 0, 0x42)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TempFile file(original);
        JobShell shell;
        const termios atThePrompt = shell.session.terminalModes();
        row.intoTheBackground(shell, file);
        shell.run("fg");
        row.inTheForeground(shell.session);
        shell.session.send("s" + esc);
        shell.waitForPrompt();
        EXPECT_TRUE(fileHolds(file, row.saved));
        const termios after = shell.session.terminalModes();
        EXPECT_EQ(after.c_lflag, atThePrompt.c_lflag) << "the shell's modes changed";
        EXPECT_EQ(after.c_iflag, atThePrompt.c_iflag) << "the shell's modes changed";
        shell.run("exit");
    }
}

} // namespace
