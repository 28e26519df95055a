// hexpage.exe under Wine (see wineSession.h) on files whose names the Windows ANSI code
// page cannot spell, or whose paths are too long for the usual form, named as a Windows
// user names them: a drive, backslashes. Wine's drive Z: is the root of the file system,
// so Z:\tmp\... is the file the test made at /tmp/....
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"
#include "tests/endToEnd/wineSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace hexpageScreen;
using namespace wineSession;
namespace fs = std::filesystem;

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

testing::AssertionResult holds(const fs::path& path, std::string_view expected) {
    const std::string actual = contentsOf(path);
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << path.filename().string() << " holds " << actual.size() << " bytes, expected "
                                       << expected.size() << (actual.size() == expected.size() ? ", some differ" : "");
}

// What Wine makes of the access list a rescue file is created with: the file's mode, as far
// as it goes. The list names the user alone, so nobody else (the others' bits) may do
// anything; Wine leaves the group's bits as the umask made them, having no group in it.
// A file the runtime makes, with its permission bits, is open to every user to read.
testing::AssertionResult ownerAlone(const fs::path& path) {
    const fs::perms open = fs::status(path).permissions() & fs::perms::others_all;
    if (open == fs::perms::none) return testing::AssertionSuccess();
    return testing::AssertionFailure() << path.filename().string() << " is open to others: mode " << std::oct
                                       << static_cast<unsigned>(fs::status(path).permissions());
}

// The one rescue file in directory, or an empty path.
fs::path onlyRescueIn(const fs::path& directory) {
    const std::vector<std::string> rescues = rescuesIn(directory);
    return rescues.size() == 1 ? directory / rescues.front() : fs::path();
}

// A name outside the ANSI code page reaches the program as the characters it is, and so
// does a path past the usual length: the file opens, a save writes it byte for byte, and
// when a later save is refused the edits go to a rescue file beside it, under its own
// name, for its owner alone. The message names it as a Windows user pastes it into cmd,
// in its own letters, which the console is given as UTF-16 whatever its code page.
TEST(WindowsFiles, AnyNameOpensSavesAndKeepsItsRescueFile) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string deepFolders = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(60, 'f');
    const struct {
        const char* what;
        std::string name; // within a folder of the test's own
    } cases[] = {
        {"Cyrillic", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.bin"},
        {"CJK", "\xe6\x96\x87\xe4\xbb\xb6.bin"},
        {"accented", "caf\xc3\xa9.bin"},
        {"a path over 260 characters", deepFolders + "/f.bin"},
    };
    const std::string original = fileOf(200);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const TempFile folder("", "placeholder");
        const fs::path path = folder.directory() / row.name;
        fs::create_directories(path.parent_path());
        writeBytes(path, original);
        ASSERT_TRUE(windowsPath(path).size() > 260 || row.name.find('/') == std::string::npos);

        TerminalSession screen(underWine(windowsPath(path)));
        ASSERT_SCREEN_WITHIN(screen, wineStart, firstScreenDrawn(screen));
        // A first key read before the prompt, as in every test under Wine.
        screen.send(right);
        ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
        enterValue(screen, "4f", wineTurn);
        const std::string saved = withByte(original, 1, 0x4f);
        screen.send("s");
        ASSERT_SCREEN_WITHIN(screen, wineTurn, holds(path, saved));

        screen.send(right);
        ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 2), turnDone(screen)));
        enterValue(screen, "a5", wineTurn);
        EXPECT_TRUE(holds(path, saved)) << "nothing reaches the file before s";
        fs::remove(path);
        fs::create_directory(path);
        screen.send("s");
        EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
        const fs::path rescue = onlyRescueIn(path.parent_path());
        ASSERT_FALSE(rescue.empty()) << screen.dump();
        EXPECT_TRUE(rescue.filename().string().starts_with(path.filename().string() + ".hexpage-rescue-"))
            << rescue.filename().string();
        EXPECT_TRUE(holds(rescue, withByte(saved, 2, 0xa5)));
        EXPECT_TRUE(ownerAlone(rescue));
        const std::string message = "Edits kept in " + windowsPath(rescue);
        EXPECT_TRUE(shownWhole(screen, screen.rows(), message)) << screen.dump();
    }
}

// A save refused where the file was, and nothing to be written there or in the user's
// profile folder: the edits go to the temporary folder, named by the file's own name
// alone, though the file was named with backslashes. The temporary folder is set, as a
// user's is, in the environment, which Wine takes from its own settings rather than the
// program's parent: the command interpreter sets it, then starts the program.
TEST(WindowsFiles, AFailedSaveKeepsTheEditsInTheTemporaryFolder) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const TempFile folder("", "placeholder");
    const fs::path files = folder.directory() / "files", temporary = folder.directory() / "temp";
    fs::create_directories(files);
    fs::create_directories(temporary);
    const fs::path path = files / "f.bin";
    const std::string original = fileOf(200);
    writeBytes(path, original);

    SessionOptions options;
    options.program = wineLauncher();
    options.args = {"cmd", "/c",
                    "set USERPROFILE=" + windowsPath(folder.directory() / "no such profile") +
                        "&&set TMPDIR=&&set TEMP=" + windowsPath(temporary) + "&&" + windowsPath(windowsProgram()) +
                        " " + windowsPath(path)};
    TerminalSession screen(options);
    ASSERT_SCREEN_WITHIN(screen, wineStart, firstScreenDrawn(screen));
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    // Neither the file nor its folder is there to be written any more.
    fs::remove_all(files);
    screen.send("s");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    const int error = messageLine(screen, "Error while writing to file");
    ASSERT_NE(error, 0) << screen.dump();

    const fs::path rescue = onlyRescueIn(temporary);
    ASSERT_FALSE(rescue.empty()) << screen.dump();
    EXPECT_TRUE(rescue.filename().string().starts_with("f.bin.hexpage-rescue-")) << rescue.filename().string();
    EXPECT_TRUE(holds(rescue, withByte(original, 1, 0x4f)));
    EXPECT_TRUE(ownerAlone(rescue));
    EXPECT_TRUE(messageAt(screen, error + 1, "Edits kept in " + windowsPath(rescue))) << screen.dump();
}

// The terminal goes away with edits unsaved: the console's key read fails, and the edits
// go to a rescue file beside the file before the program ends. Run as under nohup: a
// hang-up signal would end Wine itself, before the program could learn anything.
TEST(WindowsFiles, ATerminalGoneKeepsUnsavedEditsBesideTheFile) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string original = fileOf(200);
    const TempFile file(original, "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.bin");
    SessionOptions options = underWine(windowsPath(file.path()));
    options.ignoredSignals = {SIGHUP};
    TerminalSession screen(options);
    ASSERT_SCREEN_WITHIN(screen, wineStart, firstScreenDrawn(screen));
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    screen.closeMaster();
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    EXPECT_EQ(file.bytes(), original);
    const fs::path rescue = onlyRescueIn(file.directory());
    ASSERT_FALSE(rescue.empty());
    EXPECT_TRUE(holds(rescue, withByte(original, 1, 0x4f)));
    EXPECT_TRUE(ownerAlone(rescue));
}

// holdOpen.exe (tests/windows/holdOpen.cpp, named by HEXPAGE_WINDOWS_HOLDER) holding a file
// open as another program may, from when it says so until this goes.
class HeldOpen {
public:
    HeldOpen(const fs::path& path, bool lockEveryByte) {
        std::vector<std::string> arguments = {wineLauncher(), std::getenv("HEXPAGE_WINDOWS_HOLDER")};
        if (lockEveryByte) arguments.emplace_back("--lock");
        arguments.push_back(windowsPath(path));
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int toHolder[2], fromHolder[2];
        if (pipe2(toHolder, O_CLOEXEC) != 0 || pipe2(fromHolder, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            dup2(toHolder[0], STDIN_FILENO);
            dup2(fromHolder[1], STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toHolder[0]);
        close(fromHolder[1]);
        toHolder_ = toHolder[1];
        fromHolder_ = fromHolder[0];
        // "held" and a line end, once the file is held; anything else, or nothing in time, is a failure.
        std::string said;
        const auto deadline = std::chrono::steady_clock::now() + wineStart;
        while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd watch{fromHolder_, POLLIN, 0};
            if (poll(&watch, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t got = read(fromHolder_, buffer, sizeof buffer);
            if (got <= 0) break;
            said.append(buffer, static_cast<std::size_t>(got));
        }
        held_ = said.starts_with("held");
        said_ = said;
    }
    ~HeldOpen() {
        close(toHolder_);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + wineTurn;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(-pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(fromHolder_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return held_; }
    const std::string& said() const { return said_; }

private:
    pid_t pid_ = -1;
    int toHolder_ = -1;
    int fromHolder_ = -1;
    bool held_ = false;
    std::string said_;
};

#define SKIP_WITHOUT_HOLDER() \
    if (std::getenv("HEXPAGE_WINDOWS_HOLDER") == nullptr) GTEST_SKIP() << "HEXPAGE_WINDOWS_HOLDER names no holder"

// A file that cannot be loaded is refused with the fixed message, and the reason on
// standard error is the one Windows knows: a folder, a device's name (which Windows reads
// as the device, in any folder), a file another program holds open. /? asks for help.
TEST(WindowsFiles, WhatCannotBeLoadedIsToldAsWindowsKnowsIt) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    SKIP_WITHOUT_HOLDER();
    const TempFile file(fileOf(200));
    const HeldOpen holder(file.path(), false);
    ASSERT_TRUE(holder.held()) << holder.said();
    const struct {
        const char* name;
        std::string argument;
        std::string output; // standard output starts with it
        std::string reason; // standard error ends with it
        int status;
    } cases[] = {
        {"a folder", windowsPath(file.directory()), "Invalid input file",
         "hexpage: \"" + windowsPath(file.directory()) + "\": Is a directory\n", 1},
        {"a device's name", "CON.bin", "Invalid input file",
         "hexpage: \"CON.bin\": The name of a device, not of a file\n", 1},
        {"a device's name in a folder", windowsPath(file.directory() / "aux.txt"), "Invalid input file",
         "\\aux.txt\": The name of a device, not of a file\n", 1},
        {"a file another program holds open", windowsPath(file.path()), "Invalid input file",
         "\\data.bin\": In use by another program\n", 1},
        {"/?", "/?", "Usage: hexpage FILE\n", "", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TempFile standardError("");
        SessionOptions options = underWine(row.argument);
        options.controllingTerminal = false;
        options.standardErrorPath = standardError.path().string();
        TerminalSession session(options);
        EXPECT_EQ(session.waitExit(wineStart), row.status) << session.output();
        EXPECT_TRUE(session.output().starts_with(row.output)) << session.output();
        // The runtime ends a line on standard error as Windows text does.
        std::string reason = standardError.bytes();
        std::erase(reason, '\r');
        EXPECT_TRUE(reason.ends_with(row.reason)) << reason;
        if (row.status == 0) {
            EXPECT_NE(session.output().find("MANUAL.txt"), std::string::npos) << "the manual named";
        }
    }
}

// A save that another program refuses: the edits go to a rescue file, and the reason says
// the file is in use.
TEST(WindowsFiles, ASaveAnotherProgramRefusesSaysTheFileIsInUse) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    SKIP_WITHOUT_HOLDER();
    const std::string original = fileOf(200);
    const TempFile file(original);
    TerminalSession screen(underWine(windowsPath(file.path())));
    ASSERT_SCREEN_WITHIN(screen, wineStart, firstScreenDrawn(screen));
    screen.send(right);
    ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 1), turnDone(screen)));
    enterValue(screen, "4f", wineTurn);
    const HeldOpen holder(file.path(), false);
    ASSERT_TRUE(holder.held()) << holder.said();
    screen.send("s");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    const int error = messageLine(screen, "Error while writing to file");
    ASSERT_NE(error, 0) << screen.dump();
    EXPECT_EQ(file.bytes(), original);
    const fs::path rescue = onlyRescueIn(file.directory());
    ASSERT_FALSE(rescue.empty()) << screen.dump();
    EXPECT_TRUE(holds(rescue, withByte(original, 1, 0x4f)));
    const std::string kept = "Edits kept in " + windowsPath(rescue);
    EXPECT_TRUE(messageAt(screen, error + 1, kept)) << screen.dump();
    const std::string reason = "hexpage: \"" + windowsPath(file.path()) + "\": In use by another program";
    EXPECT_TRUE(messageAt(screen, lineAfter(screen, error + 1, kept.size()), reason)) << screen.dump();
}

} // namespace
