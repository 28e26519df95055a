// When hexpage cannot load a file, has no terminal, or cannot save: the message a person
// is left with and where it stands, the exit status, the terminal handed back in its own
// modes, a file that is never left shorter or half-replaced beyond what was really
// written, and edits that a failed save would lose kept in a rescue file. Which files load
// and how saving treats them is the unit tests' business; here is what only the running
// program shows.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace hexpageScreen;
namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

// What a failure with path adds on standard error; the paths here need no escapes.
std::string errorLine(const fs::path& path, std::string_view reason) {
    return "hexpage: '" + path.string() + "': " + std::string(reason) + "\n";
}

// No rescue file anywhere hexpage could have put one.
void expectNoRescue(const TempFile& file, const OwnRescueDirectories& fallbacks) {
    EXPECT_EQ(rescuesIn(file.directory()), std::vector<std::string>{}) << "beside the file";
    EXPECT_EQ(rescuesIn(fallbacks.home()), std::vector<std::string>{}) << "in HOME";
    EXPECT_EQ(rescuesIn(fallbacks.temporary()), std::vector<std::string>{}) << "in TMPDIR";
}

// Each kind of file that cannot be loaded is the unit tests' business; here is one for
// each message the program prints, and what only the running program shows: nothing but
// the message, the status, the reason on standard error, the terminal as it was.
TEST(Failures, WhatCannotStartSaysWhyDrawsNothingAndLeavesTheFile) {
    const std::string original = fileOf(4096);
    // A sysfs file reports a size of 4096 and holds a few bytes; this one is on every kernel.
    const std::string shortReader = "/sys/kernel/uevent_seqnum";
    // The 2 GiB file is sparse, so the boundary case costs no disk; nothing may be written into it.
    struct stat largeBefore {};

    const struct {
        const char* what;
        std::function<SessionOptions(const TempFile&)> start;
        std::string output; // every byte written, as the terminal passes it on ("\n" becomes "\r\n")
        int status;
        // Standard error, kept apart from the screen: the file and the reason, or nothing.
        std::function<std::string(const TempFile&)> standardError;
        std::function<void(const TempFile&)> fileAfter = {}; // empty: the file as it was
    } failures[] = {
        {"no argument", [](const TempFile&) { return SessionOptions{}; }, "No input file specified\r\n", 2,
         [](const TempFile&) { return "Try 'hexpage --help'.\n"; }},
        {"a path that does not exist", [](const TempFile& file) { return opening(file.directory() / "missing"); },
         "Invalid input file", 1,
         [](const TempFile& file) { return errorLine(file.directory() / "missing", "No such file or directory"); }},
        {"a file of 2 GiB",
         [&](const TempFile& file) {
             EXPECT_EQ(truncate(file.path().c_str(), 0), 0);
             EXPECT_EQ(truncate(file.path().c_str(), off_t{1} << 31), 0);
             EXPECT_EQ(stat(file.path().c_str(), &largeBefore), 0);
             return opening(file.path());
         },
         "Input file is too large: hexpage edits files below 2 GiB\r\n", 1,
         [](const TempFile& file) { return errorLine(file.path(), "File too large"); },
         [&](const TempFile& file) {
             struct stat largeAfter {};
             ASSERT_EQ(stat(file.path().c_str(), &largeAfter), 0);
             EXPECT_EQ(largeAfter.st_size, largeBefore.st_size);
             EXPECT_EQ(largeAfter.st_blocks, largeBefore.st_blocks) << "nothing may be written into the file";
         }},
        {"a file whose size cannot be taken", [](const TempFile&) { return opening("/proc/version"); },
         "malloc() error\r\n", 1,
         [](const TempFile&) { return errorLine("/proc/version", "Its size cannot be taken"); }},
        {"a file that delivers fewer bytes than its size", [&](const TempFile&) { return opening(shortReader); },
         "Readed input data size is not equal to file size\r\n", 1,
         [&](const TempFile&) { return errorLine(shortReader, "It holds more or fewer bytes than its size"); }},
        {"no terminal", // without one no "\r" is added, and nothing meant for a screen may appear
         [](const TempFile& file) {
             SessionOptions options = opening(file.path());
             options.controllingTerminal = false;
             return options;
         },
         "hexpage needs a terminal to read keys from\n", 1, [](const TempFile&) { return ""; }},
        {"standard output redirected to a file", // nothing reaches the terminal, and the file is left alone
         [](const TempFile& file) {
             SessionOptions options;
             options.program = "/bin/sh";
             options.args = {"-c", "exec \"$0\" \"$1\" > \"$2\"", HEXPAGE_BINARY, file.path().string(),
                             (file.directory() / "out.txt").string()};
             return options;
         },
         "", 1, [](const TempFile&) { return "hexpage needs a terminal on standard output\n"; },
         [&](const TempFile& file) {
             EXPECT_TRUE(fileHolds(file, original));
             EXPECT_EQ(contentsOf(file.directory() / "out.txt"), "hexpage needs a terminal on standard output\n");
         }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        TempFile file(original);
        const OwnRescueDirectories fallbacks;
        const TempFile errors("", "standard-error");
        SessionOptions options = failure.start(file);
        options.standardErrorPath = errors.path().string();
        TerminalSession session(options);
        EXPECT_SCREEN(session, exitStatusIs(session, failure.status));
        // Nothing else: no clear-screen, no colours, no frame drawn before the failure.
        EXPECT_EQ(session.output(), failure.output);
        EXPECT_EQ(errors.bytes(), failure.standardError(file));
        expectNoRescue(file, fallbacks);
        if (options.controllingTerminal) {
            EXPECT_TRUE(lineModes(session));
        }
        if (failure.fileAfter)
            failure.fileAfter(file);
        else
            EXPECT_TRUE(fileHolds(file, original));
    }
}

// A save that fails: its message where the design prints it, status 1, the reason on
// standard error, the terminal handed back in its own modes, a file that is never left
// shorter or half-replaced beyond what was really written, and the edits kept in a rescue
// file, or a line that says why they could not be.
TEST(Failures, ASaveThatFailsSaysHowAndKeepsTheEdits) {
    const std::string original = fileOf(4096);
    // Every failing save below follows one edit: the first byte becomes 41.
    const std::string edited = withByte(original, 0, 0x41);
    enum class Rescue { beside, notKept };

    const struct {
        const char* what;
        std::function<SessionOptions(const TempFile&)> start;
        std::function<void(TerminalSession&, const TempFile&)> beforeSave; // on the screen, after the first
        std::string message;                                               // at column 3 of line 21
        // Standard error, kept apart from the screen: the file and the reason.
        std::function<std::string(const TempFile&)> standardError;
        std::function<void(const TempFile&)> fileAfter; // empty: the file as it was
        // On the line below the message: where the edits were kept, or that they were not.
        Rescue rescue;
    } failures[] = {
        {"saving onto a directory that replaced the file", [](const TempFile& file) { return opening(file.path()); },
         [](TerminalSession& session, const TempFile& file) {
             editFirstCell(session, "41");
             fs::remove(file.path());
             fs::create_directory(file.path());
         },
         "Error while writing to file",
         [](const TempFile& file) { return errorLine(file.path(), "Replaced since it was loaded"); },
         [](const TempFile& file) {
             EXPECT_TRUE(fs::is_directory(file.path()));
             EXPECT_TRUE(fs::is_empty(file.path()));
         },
         Rescue::beside},
        {"saving onto a FIFO that replaced the file", // an open waiting for a reader hangs to the deadline
         [](const TempFile& file) { return opening(file.path()); },
         [](TerminalSession& session, const TempFile& file) {
             editFirstCell(session, "41");
             fs::remove(file.path());
             EXPECT_EQ(mkfifo(file.path().c_str(), 0600), 0);
         },
         "Error while writing to file",
         [](const TempFile& file) { return errorLine(file.path(), "Replaced since it was loaded"); },
         [](const TempFile& file) { EXPECT_TRUE(fs::is_fifo(file.path())); }, Rescue::beside},
        {"saving onto a read-only file",
         [](const TempFile& file) {
             SessionOptions options = opening(file.path());
             // Root writes through a read-only mode, so the program runs as nobody, whose
             // directory it is: nobody may still create files beside it.
             options.unprivileged = geteuid() == 0;
             if (options.unprivileged) {
                 EXPECT_EQ(chown(file.directory().c_str(), nobody, nobody), 0);
             }
             return options;
         },
         [](TerminalSession& session, const TempFile& file) {
             editFirstCell(session, "41");
             fs::permissions(file.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "Error while writing to file",
         [](const TempFile& file) { return errorLine(file.path(), "Permission denied"); },
         {},
         Rescue::beside},
        {"a save stopped part way, as on a full disk or over a quota",
         [](const TempFile& file) {
             SessionOptions options = opening(file.path());
             options.fileSizeLimit = 1024; // writes past the first KiB fail
             return options;
         },
         [](TerminalSession& session, const TempFile&) {
             editFirstCell(session, "41"); // offset 0, was 03
             for (int page = 2; page <= 10; ++page) session.send(pageUp);
             requireScreen(
                 session, [&] { return allOf(statusIs(session, "Page: 10  "), highlightAt(session, 0, 0)); },
                 "page 10 is shown", std::source_location::current());
             editFirstCell(session, "5A"); // offset 1152, was 83
         },
         "Data written size is not equal to size of file",
         [](const TempFile& file) { return errorLine(file.path(), "File too large"); },
         [&](const TempFile& file) {
             const std::string saved = file.bytes();
             ASSERT_EQ(saved.size(), original.size()) << "the file must keep its length";
             EXPECT_EQ(saved.substr(1024), original.substr(1024)) << "nothing lands past the limit";
             EXPECT_TRUE(saved[0] == original[0] || saved[0] == '\x41') << "byte 0 is " << int(saved[0]);
             EXPECT_EQ(saved.substr(1, 1023), original.substr(1, 1023));
         },
         Rescue::notKept}, // the limit refuses the rescue file everywhere, too
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        TempFile file(original);
        const OwnRescueDirectories fallbacks;
        const TempFile errors("", "standard-error");
        SessionOptions options = failure.start(file);
        options.standardErrorPath = errors.path().string();
        TerminalSession session(options);
        requireFirstScreen(session);
        failure.beforeSave(session, file);
        session.send("s");
        EXPECT_SCREEN(session, textAt(session, 21, 3, failure.message));
        switch (failure.rescue) {
        case Rescue::beside:
            EXPECT_SCREEN(session, textAt(session, 22, 1, "Edits kept in " + rescueBeside(file).string()));
            EXPECT_TRUE(rescueHolds(rescueBeside(file), edited));
            break;
        case Rescue::notKept:
            EXPECT_SCREEN(session, textAt(session, 22, 1, "Edits not kept: "));
            expectNoRescue(file, fallbacks);
            break;
        }
        EXPECT_SCREEN(session, exitStatusIs(session, 1));
        EXPECT_EQ(errors.bytes(), failure.standardError(file));
        EXPECT_TRUE(lineModes(session));
        if (failure.fileAfter)
            failure.fileAfter(file);
        else
            EXPECT_TRUE(fileHolds(file, original));
    }
}

} // namespace

namespace {

// Standard error is usually the same terminal as standard output: the reason stands on a
// line of its own below what the design prints, and below the rescue line after a failed
// save, which all stay where they always stood.
TEST(Failures, TheReasonShowsOnTheLineBelowWhatTheDesignPrints) {
    struct Line {
        int line, column;
        std::string text;
    };
    const struct {
        const char* what;
        std::function<SessionOptions(const TempFile&)> start;
        // Empty: it fails before drawing anything. Otherwise what is done before s.
        std::function<void(TerminalSession&, const TempFile&)> beforeSave;
        std::function<std::vector<Line>(const TempFile&)> screen;
        std::function<void(const TerminalSession&, const TempFile&)> checkAfter = {};
    } cases[] = {
        {"a path that does not exist",
         [](const TempFile& file) { return opening(file.directory() / "missing"); },
         {},
         [](const TempFile& file) {
             return std::vector<Line>{{1, 1, "Invalid input file"},
                                      {2, 1, errorLine(file.directory() / "missing", "No such file or directory")}};
         },
         [](const TerminalSession& session, const TempFile& file) {
             // The fixed message first, as it always was; then the line of its own.
             EXPECT_EQ(session.output(), "Invalid input file\r\nhexpage: '" + (file.directory() / "missing").string() +
                                             "': No such file or directory\r\n");
         }},
        {"standard output redirected to a file",
         [](const TempFile& file) {
             SessionOptions options;
             options.program = "/bin/sh";
             options.args = {"-c", "exec \"$0\" \"$1\" > \"$2\"", HEXPAGE_BINARY, file.path().string(),
                             (file.directory() / "out.txt").string()};
             return options;
         },
         {},
         [](const TempFile&) {
             return std::vector<Line>{{1, 1, "hexpage needs a terminal on standard output"}};
         },
         [](const TerminalSession&, const TempFile& file) {
             EXPECT_EQ(contentsOf(file.directory() / "out.txt"), "hexpage needs a terminal on standard output\n");
         }},
        {"standard output and standard error redirected to one file", // the message once, not twice
         [](const TempFile& file) {
             SessionOptions options;
             options.program = "/bin/sh";
             options.args = {"-c", "exec \"$0\" \"$1\" > \"$2\" 2>&1", HEXPAGE_BINARY, file.path().string(),
                             (file.directory() / "out.txt").string()};
             return options;
         },
         {},
         [](const TempFile&) {
             return std::vector<Line>{{1, 1, std::string(80, ' ')}};
         },
         [](const TerminalSession& session, const TempFile& file) {
             EXPECT_EQ(session.output(), "");
             EXPECT_EQ(contentsOf(file.directory() / "out.txt"), "hexpage needs a terminal on standard output\n");
         }},
        {"a failed save with edits to keep", [](const TempFile& file) { return opening(file.path()); },
         [](TerminalSession& session, const TempFile& file) {
             editFirstCell(session, "41");
             fs::remove(file.path());
             fs::create_directory(file.path());
         },
         [](const TempFile& file) {
             return std::vector<Line>{{21, 3, "Error while writing to file"},
                                      {22, 1, "Edits kept in " + rescueBeside(file).string() + "\n"},
                                      {23, 1, errorLine(file.path(), "Replaced since it was loaded")}};
         }},
        {"a failed save with nothing to keep", // the message ends mid-line, and nothing follows it
         [](const TempFile& file) { return opening(file.path()); },
         [](TerminalSession&, const TempFile& file) {
             fs::remove(file.path());
             fs::create_directory(file.path());
         },
         [](const TempFile& file) {
             return std::vector<Line>{{21, 3, "Error while writing to file"},
                                      {22, 1, errorLine(file.path(), "Replaced since it was loaded")}};
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TempFile file(fileOf(300));
        const OwnRescueDirectories fallbacks;
        TerminalSession session(row.start(file));
        if (row.beforeSave) {
            requireFirstScreen(session);
            row.beforeSave(session, file);
            session.send("s");
        }
        EXPECT_SCREEN(session, exitStatusIs(session, 1));
        for (const Line& expected : row.screen(file)) {
            // A line end in the text: nothing more on that line.
            std::string text = expected.text;
            if (text.ends_with("\n")) text.back() = ' ';
            EXPECT_TRUE(textAt(session, expected.line, expected.column, text));
        }
        if (row.checkAfter) row.checkAfter(session, file);
    }
}

} // namespace
