#include "editor/files/rescue.h"

#include "tests/editor/scratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(RescueName, BesideTheFileOrNamedAfterItElsewhereNumberedOnceTaken) {
    const std::string longName(250, 'a');
    std::string accented; // 250 bytes of two-byte characters
    for (int i = 0; i < 125; ++i) accented += "\xc3\xa9";
    const struct {
        std::string path;
        const char* directory;
        std::string tail;
        std::size_t longest;
        const PathRules& rules;
        std::string expected;
    } cases[] = {
        {"/data/fw.bin", "", rescueTail(0), 255, posixPaths, "/data/fw.bin.hexpage-rescue"},
        {"/data/fw.bin", "", rescueTail(1), 255, posixPaths, "/data/fw.bin.hexpage-rescue.1"},
        {"/data/fw.bin", "", rescueTail(12), 255, posixPaths, "/data/fw.bin.hexpage-rescue.12"},
        {"fw.bin", "", rescueTail(0), 255, posixPaths, "fw.bin.hexpage-rescue"},
        {"../up/fw.bin", "", rescueTail(0), 255, posixPaths, "../up/fw.bin.hexpage-rescue"},
        {"/data/fw.bin", "/tmp", rescueTail(0), 255, posixPaths, "/tmp/fw.bin.hexpage-rescue"},
        {"/data/fw.bin", "/tmp/", rescueTail(2), 255, posixPaths, "/tmp/fw.bin.hexpage-rescue.2"},
        {"fw.bin", "/var/tmp", rescueTail(0), 255, posixPaths, "/var/tmp/fw.bin.hexpage-rescue"},
        {"sub/dir/fw.bin", "/tmp", rescueTail(1), 255, posixPaths, "/tmp/fw.bin.hexpage-rescue.1"},
        // Where others may write, and while it is written: a random part.
        {"/data/fw.bin", "/tmp", sharedRescueTail("Ab3k9Z"), 255, posixPaths, "/tmp/fw.bin.hexpage-rescue-Ab3k9Z"},
        {"/data/fw.bin", "", partialTail("Q1w2E3"), 255, posixPaths, "/data/fw.bin.hexpage-partial-Q1w2E3"},
        // Too long with its tail: the own name is cut to fit, the tail and the directory kept.
        {"/data/" + longName, "", rescueTail(0), 255, posixPaths,
         "/data/" + longName.substr(0, 240) + ".hexpage-rescue"},
        {"/data/" + longName, "/tmp", rescueTail(7), 255, posixPaths,
         "/tmp/" + longName.substr(0, 238) + ".hexpage-rescue.7"},
        {longName, "", partialTail("Q1w2E3"), 255, posixPaths, longName.substr(0, 232) + ".hexpage-partial-Q1w2E3"},
        {longName, "", rescueTail(0), 143, posixPaths, longName.substr(0, 128) + ".hexpage-rescue"},
        {"/data/fw.bin", "", rescueTail(0), 20, posixPaths, "/data/fw.bi.hexpage-rescue"},
        // Never within a character: 237 bytes of room hold 118 of them.
        {accented, "", rescueTail(10), 255, posixPaths, accented.substr(0, 236) + ".hexpage-rescue.10"},
        {accented, "", rescueTail(0), 255, posixPaths, accented.substr(0, 240) + ".hexpage-rescue"},
        // Windows: either separator, a drive letter, and only the file's own name elsewhere.
        {"Z:\\dir\\f.bin", "", rescueTail(0), 255, windowsPaths, "Z:\\dir\\f.bin.hexpage-rescue"},
        {"Z:\\dir\\f.bin", "C:\\Users\\me\\AppData\\Local\\Temp", rescueTail(0), 255, windowsPaths,
         "C:\\Users\\me\\AppData\\Local\\Temp\\f.bin.hexpage-rescue"},
        {"Z:/dir/f.bin", "C:\\Temp\\", rescueTail(3), 255, windowsPaths, "C:\\Temp\\f.bin.hexpage-rescue.3"},
        {"dir/sub\\f.bin", "C:/Temp/", rescueTail(0), 255, windowsPaths, "C:/Temp/f.bin.hexpage-rescue"},
        {"Z:f.bin", "C:\\Temp", sharedRescueTail("Ab3k9Z"), 255, windowsPaths, "C:\\Temp\\f.bin.hexpage-rescue-Ab3k9Z"},
        {"Z:f.bin", "", rescueTail(0), 255, windowsPaths, "Z:f.bin.hexpage-rescue"},
        {"\\\\server\\share\\f.bin", "C:\\Temp", rescueTail(0), 255, windowsPaths, "C:\\Temp\\f.bin.hexpage-rescue"},
        {"Z:\\" + longName, "", rescueTail(0), 255, windowsPaths, "Z:\\" + longName.substr(0, 240) + ".hexpage-rescue"},
        // Names as UTF-8 from the wide command line, and paths in the long form.
        {"Z:\\\xd0\xb4\\\xd1\x84.bin", "C:\\Temp", rescueTail(0), 255, windowsPaths,
         "C:\\Temp\\\xd1\x84.bin.hexpage-rescue"},
        {"\\\\?\\Z:\\d\\f.bin", "", sharedRescueTail("Ab3k9Z"), 255, windowsPaths,
         "\\\\?\\Z:\\d\\f.bin.hexpage-rescue-Ab3k9Z"},
        {"\\\\?\\UNC\\server\\share\\f.bin", "C:\\Temp", rescueTail(0), 255, windowsPaths,
         "C:\\Temp\\f.bin.hexpage-rescue"},
        // On POSIX a backslash and a colon are a name's own characters.
        {"Z:\\dir\\f.bin", "/tmp", rescueTail(0), 255, posixPaths, "/tmp/Z:\\dir\\f.bin.hexpage-rescue"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(rescueName(row.path, row.directory, row.tail, row.longest, row.rules), row.expected)
            << row.path << " in \"" << row.directory << "\", tail " << row.tail << ", at most " << row.longest;
    }
}

TEST(DirectoryOf, TheDirectoryAPathNamesItsFileIn) {
    const struct {
        const char* path;
        const PathRules& rules;
        const char* expected;
    } cases[] = {
        {"fw.bin", posixPaths, "."},
        {"/fw.bin", posixPaths, "/"},
        {"/data/fw.bin", posixPaths, "/data"},
        {"../up/fw.bin", posixPaths, "../up"},
        {"Z:\\dir\\f.bin", posixPaths, "."},
        {"Z:\\dir\\f.bin", windowsPaths, "Z:\\dir"},
        {"Z:/dir/f.bin", windowsPaths, "Z:/dir"},
        {"Z:\\f.bin", windowsPaths, "Z:\\"},
        {"Z:f.bin", windowsPaths, "Z:"},
        {"f.bin", windowsPaths, "."},
        {"\\\\server\\share\\f.bin", windowsPaths, "\\\\server\\share"},
    };
    for (const auto& row : cases) EXPECT_EQ(directoryOf(row.path, row.rules), row.expected) << row.path;
}

std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool partialLeftIn(const fs::path& directory) {
    if (!fs::exists(directory)) return false;
    for (const std::string& name : namesIn(directory))
        if (name.find(".hexpage-partial-") != std::string::npos) return true;
    return false;
}

// Edits to keep: bytes loaded from fw.bin in a directory of their own (beside), with
// another to fall back to; both go with it.
struct EditsToKeep {
    EditsToKeep() {
        const fs::path path = beside.path() / "fw.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (loadFile(path.c_str(), file).result != LoadResult::loaded)
            throw std::runtime_error("cannot load " + path.string());
    }
    EditsToKeep(const EditsToKeep&) = delete;
    EditsToKeep& operator=(const EditsToKeep&) = delete;

    std::string kept() const { return {bytes.begin(), bytes.end()}; }

    ScratchDirectory beside, fallback;
    std::vector<std::uint8_t> bytes{0x00, 0x41, 0xff, 0x0a, 0x0d, 0x1a, 0x80};
    EditedFile file;
};

TEST(KeepEdits, TakesTheFirstFreeNameNeverOpeningWhatIsThere) {
    const struct {
        const char* what;
        std::function<void(const fs::path& beside, const fs::path& fallback)> before;
        std::function<fs::path(const fs::path& beside, const fs::path& fallback)> expected;
        std::function<void(const fs::path& beside, const fs::path& fallback)> checkAfter = {};
    } cases[] = {
        {"nothing there", [](const fs::path&, const fs::path&) {},
         [](const fs::path& beside, const fs::path&) { return beside / "fw.bin.hexpage-rescue"; }},
        {"earlier rescues, a link and a FIFO in the way",
         [](const fs::path& beside, const fs::path& fallback) {
             std::ofstream(beside / "fw.bin.hexpage-rescue") << "older";
             std::ofstream(beside / "fw.bin.hexpage-rescue.1") << "old";
             fs::create_symlink(fallback / "target", beside / "fw.bin.hexpage-rescue.2");
             ASSERT_EQ(mkfifo((beside / "fw.bin.hexpage-rescue.3").c_str(), 0600), 0);
         },
         [](const fs::path& beside, const fs::path&) { return beside / "fw.bin.hexpage-rescue.4"; },
         [](const fs::path& beside, const fs::path& fallback) {
             EXPECT_EQ(contentsOf(beside / "fw.bin.hexpage-rescue"), "older");
             EXPECT_EQ(contentsOf(beside / "fw.bin.hexpage-rescue.1"), "old");
             EXPECT_TRUE(fs::is_symlink(beside / "fw.bin.hexpage-rescue.2"));
             EXPECT_FALSE(fs::exists(fallback / "target")) << "a link was followed";
             EXPECT_TRUE(fs::is_fifo(beside / "fw.bin.hexpage-rescue.3"));
         }},
        {"the file's directory gone", [](const fs::path& beside, const fs::path&) { fs::remove_all(beside); },
         [](const fs::path&, const fs::path& fallback) { return fallback / "fw.bin.hexpage-rescue"; }},
        {"the file's directory replaced by a link to another",
         [](const fs::path& beside, const fs::path& fallback) {
             fs::rename(beside, fallback / "moved");
             fs::create_directory(fallback / "elsewhere");
             fs::create_directory_symlink(fallback / "elsewhere", beside);
         },
         [](const fs::path&, const fs::path& fallback) { return fallback / "fw.bin.hexpage-rescue"; },
         [](const fs::path&, const fs::path& fallback) {
             EXPECT_EQ(namesIn(fallback / "elsewhere"), std::vector<std::string>{})
                 << "a link put on the way was followed";
         }},
        {"the file's directory gone, an earlier rescue in the fallback",
         [](const fs::path& beside, const fs::path& fallback) {
             fs::remove_all(beside);
             std::ofstream(fallback / "fw.bin.hexpage-rescue") << "older";
         },
         [](const fs::path&, const fs::path& fallback) { return fallback / "fw.bin.hexpage-rescue.1"; },
         [](const fs::path&, const fs::path& fallback) {
             EXPECT_EQ(contentsOf(fallback / "fw.bin.hexpage-rescue"), "older");
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const EditsToKeep edits;
        const fs::path& beside = edits.beside.path();
        const fs::path& fallback = edits.fallback.path();
        row.before(beside, fallback);
        const RescueResult result = keepEdits(edits.file, {fallback.string()});
        ASSERT_TRUE(result.kept) << result.reason;
        EXPECT_EQ(result.path, row.expected(beside, fallback).string());
        EXPECT_EQ(contentsOf(result.path), edits.kept());
        EXPECT_EQ(fs::status(result.path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(partialLeftIn(beside) || partialLeftIn(fallback)) << "the passing name outlives the rescue";
        if (row.checkAfter) row.checkAfter(beside, fallback);
    }
}

// The name a rescue of fw.bin takes where only its owner may write: the first, then numbered.
std::string usualName(int number) {
    return "fw.bin.hexpage-rescue" + (number == 0 ? "" : "." + std::to_string(number));
}

// Where others may write, names made there in advance must not block a rescue: it takes
// a random name, and leaves every file already there as it was.
TEST(KeepEdits, InADirectoryOthersMayWriteTheNameHasARandomPart) {
    const struct {
        const char* what;
        int namesTaken; // the usual name and those numbered up to this one, planted before
    } cases[] = {{"nothing there", -1}, {"every usual name taken", 999}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const EditsToKeep edits;
        const fs::path& beside = edits.beside.path();
        fs::permissions(beside, fs::perms::all | fs::perms::sticky_bit);
        for (int n = 0; n <= row.namesTaken; ++n) std::ofstream(beside / usualName(n)) << "planted";
        const RescueResult first = keepEdits(edits.file, {edits.fallback.path().string()});
        const RescueResult second = keepEdits(edits.file, {edits.fallback.path().string()});
        for (const RescueResult& result : {first, second}) {
            ASSERT_TRUE(result.kept) << result.reason;
            const std::string name = fs::path(result.path).filename().string();
            EXPECT_EQ(fs::path(result.path).parent_path(), beside);
            ASSERT_EQ(name.size(), std::string("fw.bin.hexpage-rescue-").size() + 6) << name;
            EXPECT_TRUE(name.starts_with("fw.bin.hexpage-rescue-")) << name;
            EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                             name.size() - 6),
                      std::string::npos)
                << name;
            EXPECT_EQ(contentsOf(result.path), edits.kept());
        }
        EXPECT_NE(first.path, second.path);
        for (int n = 0; n <= row.namesTaken; ++n) {
            EXPECT_EQ(contentsOf(beside / usualName(n)), "planted") << usualName(n);
        }
        EXPECT_EQ(namesIn(beside).size(), static_cast<std::size_t>(row.namesTaken + 4))
            << "fw.bin, the planted, two rescues";
        EXPECT_FALSE(partialLeftIn(beside));
    }
}

TEST(KeepEdits, NowhereToGoSaysWhyAndLeavesNoPartialFile) {
    const EditsToKeep edits;
    const fs::path& beside = edits.beside.path();
    const fs::path& fallback = edits.fallback.path();
    const EditedFile& file = edits.file;
    {
        SCOPED_TRACE("both directories gone");
        fs::remove_all(beside);
        const RescueResult result = keepEdits(file, {(fallback / "missing").string()});
        EXPECT_FALSE(result.kept);
        EXPECT_EQ(result.path, (fallback / "missing" / "fw.bin.hexpage-rescue").string());
        EXPECT_EQ(result.reason, "No such file or directory");
        fs::create_directory(beside);
    }
    {
        // As on a full disk: the file is created, the writes fail; in a child, since the
        // limit stays with the process.
        SCOPED_TRACE("writes refused everywhere");
        const pid_t child = fork();
        if (child == 0) {
            const rlimit limit{2, 2};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            const RescueResult result = keepEdits(file, {fallback.string()});
            const bool named =
                result.path == (fallback / "fw.bin.hexpage-rescue").string() && result.reason == "File too large";
            _exit(!result.kept && named ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "kept, or a reason that does not say why";
        EXPECT_EQ(namesIn(beside), std::vector<std::string>{});
        EXPECT_EQ(namesIn(fallback), std::vector<std::string>{});
    }
}

} // namespace
