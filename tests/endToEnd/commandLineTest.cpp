// What hexpage answers to --version, --help and -h, and that a file of any of those names,
// or of the offset option's, still opens.
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace hexpageScreen;

// The child inherits the working directory; the test's own comes back afterwards.
struct WorkingDirectory {
    // previous is initialized before the body runs, so it holds the directory from before the
    // change that the destructor restores.
    explicit WorkingDirectory(const std::filesystem::path& directory) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous); }
    std::filesystem::path previous;
};

// Each argument is checked without any file being present, so it can only be read as a request.
TEST(CommandLine, VersionAndHelpGoToStandardOutputWithStatusZero) {
    const struct {
        const char* argument;
        std::string expectedStart;
        bool whole; // the output is exactly expectedStart
    } cases[] = {
        {"--version", "hexpage " HEXPAGE_VERSION "\n", true},
        {"--help", "Usage: hexpage FILE\n", false},
        {"-h", "Usage: hexpage FILE\n", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.argument);
        SessionOptions options;
        options.args = {row.argument};
        // With no terminal, bytes reach output() exactly as written, so the exact comparison below
        // holds.
        options.controllingTerminal = false; // standard output into output(), untouched by a terminal
        TerminalSession session(options);
        EXPECT_EQ(session.waitExit(), 0) << session.dump();
        // Only --version has a fixed text; help is checked by its first line and its final
        // newline.
        if (row.whole) {
            EXPECT_EQ(session.output(), row.expectedStart);
        }
        EXPECT_TRUE(session.output().starts_with(row.expectedStart)) << session.output();
        EXPECT_TRUE(session.output().ends_with("\n")) << session.output();
    }
}

TEST(CommandLine, AFileNamedLikeARequestIsOpenedAndSaved) {
    for (const char* name : {"--help", "--version", "-h"}) {
        SCOPED_TRACE(name);
        // The file carries the request's own name, and the working directory moves into its folder
        // so the bare argument resolves to it.
        TempFile file(fileOf(20), name);
        const WorkingDirectory inFileDirectory(file.directory());
        SessionOptions options;
        options.args = {name};
        TerminalSession session(options);
        ASSERT_SCREEN(session, firstScreenDrawn(session));
        EXPECT_EQ(cellText(session, 0, 2), "0D") << "the file's bytes, not a usage text";
        EXPECT_EQ(cellForm(session, 1, 4), "filler") << "20 bytes end in the second row";

        // Waiting for the highlight on column 1 and a finished turn makes sure the typed value
        // lands on byte 1.
        session.send(right);
        ASSERT_SCREEN(session, allOf(highlightAt(session, 0, 1), turnDone(session)));
        enterValue(session, "c3");
        EXPECT_EQ(cellText(session, 0, 1), "C3");
        session.send("s");
        // Byte 1 replaced by 0xC3 matches the cell edited at row 0, column 1.
        std::string expected = fileOf(20);
        expected[1] = '\xc3';
        ASSERT_SCREEN(session, fileHolds(file, expected));
        // After the save, Esc must end with status 0 and leave the saved bytes in place.
        session.send(esc);
        EXPECT_SCREEN(session, exitStatusIs(session, 0));
        EXPECT_EQ(file.bytes(), expected);
    }
}

// The first argument names the file whenever a file of its name is there, whatever follows.
TEST(CommandLine, AFileNamedLikeTheOffsetOptionIsOpenedAtItsStart) {
    // Each first element names the file; what follows it would otherwise read as an offset or a
    // second file.
    const std::vector<std::vector<std::string>> commandLines = {{"-s", "0x10", "other.bin"},
                                                                {"-s"},
                                                                {"--seek", "5"},
                                                                {"--seek=0x10", "other.bin"}};
    for (const std::vector<std::string>& arguments : commandLines) {
        SCOPED_TRACE(arguments[0]);
        TempFile file(fileOf(20), arguments[0]);
        const WorkingDirectory inFileDirectory(file.directory());
        SessionOptions options;
        options.args = arguments;
        TerminalSession session(options);
        ASSERT_SCREEN(session, firstScreenDrawn(session));
        // A highlight on the first cell shows that no offset was applied; this check is made once
        // and not waited for.
        EXPECT_TRUE(allOf(highlightAt(session, 0, 0), cellShows(session, 0, 2, "0D"), cellShows(session, 1, 0, "53")));
        session.send(esc);
        EXPECT_SCREEN(session, exitStatusIs(session, 0));
    }
}

} // namespace
