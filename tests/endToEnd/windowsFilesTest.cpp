// hexpage.exe under Wine (see wineSession.h) on files whose names the Windows ANSI code
// page cannot spell, or whose paths are too long for the usual form, named as a Windows
// user names them: a drive, backslashes. Wine's drive Z: is the root of the file system,
// so Z:\tmp\... is the file the test made at /tmp/....
#include "tests/endToEnd/hexpageScreen.h"
#include "tests/endToEnd/screenWait.h"
#include "tests/endToEnd/wineSession.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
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

// The text the program wrote, without the sequences Wine's console sends around every
// character and the line ends it puts where a long line wraps.
std::string textWritten(const TerminalSession& screen) {
    constexpr char escape = '\x1b';
    const std::string& output = screen.output();
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == escape && i + 1 < output.size() && output[i + 1] == '[') {
            i += 2;
            while (i < output.size() && (output[i] < '@' || output[i] > '~')) ++i;
        } else if (output[i] != '\r' && output[i] != '\n') {
            text += output[i];
        }
    }
    return text;
}

// The one rescue file in directory, or an empty path.
fs::path onlyRescueIn(const fs::path& directory) {
    const std::vector<std::string> rescues = rescuesIn(directory);
    return rescues.size() == 1 ? directory / rescues.front() : fs::path();
}

// A name outside the ANSI code page reaches the program as the characters it is, and so
// does a path past the usual length: the file opens, a save writes it byte for byte, and
// when a later save is refused the edits go to a rescue file beside it, under its own
// name, for its owner alone. The message names it in the quoting every system uses, each
// byte past ASCII an escape, which no console code page can garble.
TEST(WindowsFiles, AnyNameOpensSavesAndKeepsItsRescueFile) {
    SKIP_WITHOUT_WINDOWS_PROGRAM();
    const std::string deepFolders = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(60, 'f');
    const struct {
        const char* what;
        std::string name;  // within a folder of the test's own
        std::string shown; // how the rescue file's own name starts where the message names it
    } cases[] = {
        {"Cyrillic", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.bin",
         R"(\'$'\321\204\320\260\320\271\320\273''.bin.hexpage-rescue-)"},
        {"CJK", "\xe6\x96\x87\xe4\xbb\xb6.bin", R"(\'$'\346\226\207\344\273\266''.bin.hexpage-rescue-)"},
        {"accented", "caf\xc3\xa9.bin", R"(\caf'$'\303\251''.bin.hexpage-rescue-)"},
        {"a path over 260 characters", deepFolders + "/f.bin", R"(\f.bin.hexpage-rescue-)"},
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
        enterValueUnderWine(screen, "4f");
        const std::string saved = withByte(original, 1, 0x4f);
        screen.send("s");
        ASSERT_SCREEN_WITHIN(screen, wineTurn, holds(path, saved));

        screen.send(right);
        ASSERT_SCREEN_WITHIN(screen, wineTurn, allOf(highlightAt(screen, 0, 2), turnDone(screen)));
        enterValueUnderWine(screen, "a5");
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
        const std::string message = "Edits kept in '" + windowsPath(path.parent_path()) + row.shown;
        EXPECT_NE(textWritten(screen).find(message), std::string::npos) << message << '\n' << textWritten(screen);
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
    enterValueUnderWine(screen, "4f");
    // Neither the file nor its folder is there to be written any more.
    fs::remove_all(files);
    screen.send("s");
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    EXPECT_TRUE(textAt(screen, 21, 3, "Error while writing to file")) << screen.dump();

    const fs::path rescue = onlyRescueIn(temporary);
    ASSERT_FALSE(rescue.empty()) << screen.dump();
    EXPECT_TRUE(rescue.filename().string().starts_with("f.bin.hexpage-rescue-")) << rescue.filename().string();
    EXPECT_TRUE(holds(rescue, withByte(original, 1, 0x4f)));
    EXPECT_TRUE(ownerAlone(rescue));
    EXPECT_TRUE(textAt(screen, 22, 1, "Edits kept in '" + windowsPath(rescue) + "'")) << screen.dump();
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
    enterValueUnderWine(screen, "4f");
    screen.closeMaster();
    EXPECT_SCREEN_WITHIN(screen, wineTurn, exitStatusIs(screen, 1));
    EXPECT_EQ(file.bytes(), original);
    const fs::path rescue = onlyRescueIn(file.directory());
    ASSERT_FALSE(rescue.empty());
    EXPECT_TRUE(holds(rescue, withByte(original, 1, 0x4f)));
    EXPECT_TRUE(ownerAlone(rescue));
}

} // namespace
