// What a person is left with when edits are kept: the rescue file under a name that is
// never shorter than the buffer, whatever stops the program meanwhile, the terminal usable,
// and its path told whole and safely, whatever the file is called.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace hexpageScreen;
namespace fs = std::filesystem;

// Every character of the screen, line after line: a message that wraps reads on whole.
std::string screenText(const TerminalSession& session, int rows = 24) {
    std::string text;
    for (int line = 1; line <= rows; ++line) text += session.text(line, 1, session.columns());
    return text;
}

// A name can hold any byte but the slash and NUL: here one that, printed raw, would clear
// the screen, turn the text red, split the line and retitle the window.
TEST(RescueFiles, ANameWithControlsIsShownEscapedAndChangesNothingOnScreen) {
    const std::string name = "fw\x1b[2J\x1b[31m\n\x1b]0;pwned\x07.bin";
    const std::string original = fileOf(300);
    TempFile file(original, name);
    TerminalSession session(opening(file.path()));
    requireFirstScreen(session);
    enterValue(session, "ee");
    kill(session.pid(), SIGTERM);
    EXPECT_SCREEN(session, exitStatusIs(session, 128 + SIGTERM));

    const std::string shown = "Edits kept in '" + file.directory().string() +
                              "/fw'$'\\033''[2J'$'\\033''[31m'$'\\n\\033'']0;pwned'$'\\a''.bin.hexpage-rescue'";
    EXPECT_NE(session.output().find(shown + "\r\n"), std::string::npos) << session.dump();
    EXPECT_NE(screenText(session).find(shown), std::string::npos) << session.dump();
    // The page is still there, in its colours, and the line after it in the terminal's own:
    // nothing of the name recoloured it.
    EXPECT_TRUE(allOf(cellShows(session, 0, 0, "EE"), cellShows(session, 7, 15, "7E")));
    EXPECT_EQ(cellForm(session, 0, 1), "data");
    for (int column = 1; column <= session.columns(); ++column) {
        const ScreenCell cell = session.cell(22, column);
        EXPECT_TRUE(cell.foreground == defaultColour && cell.background == defaultColour)
            << "line 22, column " << column << ": " << formOf(cell);
    }
    EXPECT_TRUE(rescueHolds(file.path().string() + ".hexpage-rescue", withByte(original, 0, 0xee)));
}

// The reason for a failure names the file in the same escapes, in quotes.
TEST(RescueFiles, ANameWithControlsIsEscapedInTheReasonToo) {
    TempFile folder("", "placeholder");
    const TempFile errors("", "standard-error");
    SessionOptions options = opening(folder.directory() / "a\nb\x1b[2J");
    options.standardErrorPath = errors.path().string();
    TerminalSession session(options);
    EXPECT_SCREEN(session, exitStatusIs(session, 1));
    EXPECT_EQ(session.output(), "Invalid input file");
    EXPECT_EQ(errors.bytes(),
              "hexpage: '" + folder.directory().string() + "/a'$'\\n''b'$'\\033''[2J': No such file or directory\n");
}

// A name in the user's own letters reads as itself where the locale is UTF-8, as the GNU
// tools show it, both on the screen and on standard error; in the C locale it is escaped as
// ever, and a control that would disguise it is escaped in every locale.
TEST(RescueFiles, NamesReadInTheLocalesLettersAndDisguisesStayEscaped) {
    const std::string cafe = "caf\xc3\xa9.bin", reversed = "fw\xe2\x80\xaegpj.exe";
    const struct {
        const char* locale;
        std::string name;
        std::string shown; // as it stands inside the quotes
        bool plain;        // shown without quotes where quotes are needed only
    } cases[] = {
        {"C.UTF-8", cafe, cafe, true},
        {"C", cafe, "caf'$'\\303\\251''.bin", false},
        {"C.UTF-8", reversed, "fw'$'\\342\\200\\256''gpj.exe", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.locale) + ", " + row.shown);
        {
            TempFile folder("", "placeholder");
            const TempFile errors("", "standard-error");
            SessionOptions options = opening(folder.directory() / row.name);
            options.environment = {std::string("LC_ALL=") + row.locale};
            options.standardErrorPath = errors.path().string();
            TerminalSession session(options);
            EXPECT_SCREEN(session, exitStatusIs(session, 1));
            EXPECT_EQ(errors.bytes(),
                      "hexpage: '" + folder.directory().string() + "/" + row.shown + "': No such file or directory\n");
        }
        const std::string original = fileOf(300);
        TempFile file(original, row.name);
        SessionOptions options = opening(file.path());
        options.environment = {std::string("LC_ALL=") + row.locale};
        TerminalSession session(options);
        requireFirstScreen(session);
        enterValue(session, "ee");
        kill(session.pid(), SIGTERM);
        EXPECT_SCREEN(session, exitStatusIs(session, 128 + SIGTERM));
        const std::string path = file.directory().string() + "/" + row.shown + ".hexpage-rescue";
        const std::string shown = "Edits kept in " + (row.plain ? path : "'" + path + "'");
        EXPECT_NE(screenText(session).find(shown), std::string::npos) << session.dump();
        EXPECT_TRUE(rescueHolds(file.path().string() + ".hexpage-rescue", withByte(original, 0, 0xee)));
    }
}

// A name as long as a name may be: the rescue name is cut to fit, and the message tells
// the whole path, however far past one line and any fixed buffer it runs.
TEST(RescueFiles, AFileWithTheLongestNameIsRescuedAndItsWholePathTold) {
    std::string name = "firmware-image-";
    while (name.size() < 255) name += static_cast<char>('a' + name.size() % 26);
    const std::string original = fileOf(300);
    TempFile file(original, name);
    TerminalSession session(opening(file.path()));
    requireFirstScreen(session);
    enterValue(session, "ee");
    kill(session.pid(), SIGTERM);
    EXPECT_SCREEN(session, exitStatusIs(session, 128 + SIGTERM));

    const fs::path rescue = file.directory() / (name.substr(0, 240) + ".hexpage-rescue");
    EXPECT_TRUE(rescueHolds(rescue, withByte(original, 0, 0xee)));
    EXPECT_NE(session.output().find("Edits kept in " + rescue.string() + "\r\n"), std::string::npos) << session.dump();
    EXPECT_NE(screenText(session).find("Edits kept in " + rescue.string()), std::string::npos) << session.dump();
}

// Where the rescue file being written is, while it is written: under a passing name in
// directory, or, where the system makes it without a name, only as a descriptor the
// program holds open there. Nothing when no rescue has begun.
struct RescueUnderWay {
    bool begun = false;
    bool nameless = false;
};

RescueUnderWay rescueUnderWay(pid_t pid, const fs::path& directory) {
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().find(".hexpage-partial-") != std::string::npos) return {true, false};
    // The loaded file was closed long before; the directory itself is held, but is no file in it.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.starts_with(directory.string() + "/")) return {true, true};
    }
    return {};
}

// A rescue has begun; underWay says where.
testing::AssertionResult rescueBegun(pid_t pid, const fs::path& directory, RescueUnderWay& underWay) {
    underWay = rescueUnderWay(pid, directory);
    if (underWay.begun) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no rescue under way in " << directory.string();
}

// A kill that cannot be caught, in the middle of keeping a large buffer: the terminal
// already has its modes back, and no rescue name holds part of the buffer. The part
// written has no name at all, where the system allows it, and goes with the process;
// elsewhere it stays under its passing name, which says it is not whole.
TEST(RescueFiles, AKillDuringALargeRescueLeavesNoShortRescueFileAndAUsableTerminal) {
    constexpr std::uintmax_t size = std::uintmax_t{256} << 20;
    TempFile file("");
    fs::resize_file(file.path(), size); // sparse: loading it costs no disk
    TerminalSession session(opening(file.path()));
    requireFirstScreen(session);
    enterValue(session, "ee");

    kill(session.pid(), SIGTERM);
    RescueUnderWay underWay;
    ASSERT_SCREEN(session, rescueBegun(session.pid(), file.directory(), underWay));
    // Modes first, rescue second: they are back before the rescue file is even made.
    EXPECT_TRUE(lineModes(session));
    kill(session.pid(), SIGKILL);
    EXPECT_SCREEN(session, exitStatusIs(session, 128 + SIGKILL));

    EXPECT_TRUE(lineModes(session));
    const std::vector<std::string> rescues = rescuesIn(file.directory());
    for (const std::string& name : rescues) {
        EXPECT_EQ(fs::file_size(file.directory() / name), size) << name << " holds part of the buffer";
    }
    for (const auto& entry : fs::directory_iterator(file.directory())) {
        const std::string name = entry.path().filename().string();
        if (name == file.path().filename() || name.find(".hexpage-rescue") != std::string::npos) continue;
        EXPECT_FALSE(underWay.nameless) << name << " is left of a rescue written without a name";
        EXPECT_NE(name.find(".hexpage-partial-"), std::string::npos) << name;
        std::cout << "killed with " << fs::file_size(entry.path()) << " of " << size << " bytes written\n";
    }
    EXPECT_EQ(fs::file_size(file.path()), size) << "the file itself is untouched";
}

// A link named on the command line stands for the file it led to at load: pointing the
// link elsewhere meanwhile changes nothing, and what takes that file's own place is refused.
TEST(RescueFiles, ALinkNamedAtLoadStandsForTheFileItLedTo) {
    const std::string original = fileOf(300);
    const std::string edited = withByte(original, 0, 0xee);
    const struct {
        const char* what;
        std::function<void(const fs::path& directory)> meanwhile;
        int status;
        std::string target, other; // what each holds at the end
        bool rescued;
    } cases[] = {
        {"the link pointed at another file",
         [](const fs::path& directory) {
             fs::remove(directory / "link");
             fs::create_symlink("other", directory / "link");
         },
         0, edited, "other", false},
        {"the file it led to replaced by a link to the other",
         [](const fs::path& directory) {
             fs::remove(directory / "target");
             fs::create_symlink("other", directory / "target");
         },
         1, "other", "other", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TempFile file(original, "target");
        const fs::path directory = file.directory();
        std::ofstream(directory / "other") << "other";
        fs::create_symlink("target", directory / "link");
        TerminalSession session(opening(directory / "link"));
        requireFirstScreen(session);
        enterValue(session, "ee");
        row.meanwhile(directory);
        session.send("s" + esc);
        EXPECT_SCREEN(session, exitStatusIs(session, row.status));
        EXPECT_EQ(file.bytes(), row.target);
        EXPECT_EQ(contentsOf(directory / "other"), row.other);
        if (row.rescued) {
            EXPECT_TRUE(textAt(session, 21, 3, "Error while writing to file"));
            EXPECT_TRUE(
                textAt(session, 22, 1, "Edits kept in " + (directory / "target.hexpage-rescue").string() + " "));
            EXPECT_TRUE(rescueHolds(directory / "target.hexpage-rescue", edited));
        } else {
            EXPECT_EQ(rescuesIn(directory), std::vector<std::string>{});
        }
    }
}

} // namespace
