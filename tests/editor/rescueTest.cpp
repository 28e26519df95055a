/*
 * Checks where rescue files are named and how keepEdits writes the edited bytes into one.
 * rescueName is tested on its own as a pure mapping from path, directory and attempt number to a
 * name. The fixture makes two scratch directories, one holding the edited file's path and one
 * serving as the fallback, and points an EditedFile at that path and at a byte vector. Each case
 * first reshapes those directories, then calls keepEdits and checks the chosen path, the written
 * bytes, the permissions, and what was already there. Failure cases check the reason text and that
 * neither directory keeps a file.
 */
#include "editor/rescue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Attempt 0 adds no number and any other attempt adds ".N". An empty directory means beside the
// file. Otherwise only the file's last name is kept, and a trailing slash is not doubled: "/tmp/"
// with attempt 2 gives "/tmp/fw.bin.hexpage-rescue.2".
TEST(RescueName, BesideTheFileOrNamedAfterItElsewhereNumberedOnceTaken) {
    const struct {
        const char* path;
        const char* directory;
        int attempt;
        const char* expected;
    } cases[] = {
        {"/data/fw.bin", "", 0, "/data/fw.bin.hexpage-rescue"},
        {"/data/fw.bin", "", 1, "/data/fw.bin.hexpage-rescue.1"},
        {"/data/fw.bin", "", 12, "/data/fw.bin.hexpage-rescue.12"},
        {"fw.bin", "", 0, "fw.bin.hexpage-rescue"},
        {"../up/fw.bin", "", 0, "../up/fw.bin.hexpage-rescue"},
        {"/data/fw.bin", "/tmp", 0, "/tmp/fw.bin.hexpage-rescue"},
        {"/data/fw.bin", "/tmp/", 2, "/tmp/fw.bin.hexpage-rescue.2"},
        {"fw.bin", "/var/tmp", 0, "/var/tmp/fw.bin.hexpage-rescue"},
        {"sub/dir/fw.bin", "/tmp", 1, "/tmp/fw.bin.hexpage-rescue.1"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(rescueName(row.path, row.directory, row.attempt), row.expected)
            << row.path << " in \"" << row.directory << "\", attempt " << row.attempt;
    }
}

// The whole file in binary mode; a file that cannot be opened yields an empty string.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, so the comparison does not depend on directory order; an empty vector means nothing was
// left behind.
std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class KeepEditsTest : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, hence the writable string. file.path points into the
    // member path and file.fileBuffer into bytes, so both members must outlive file and must not
    // be reassigned without pointing file at them again.
    void SetUp() override {
        for (fs::path* folder : {&beside, &fallback}) {
            std::string pattern = (fs::temp_directory_path() / "hexpage-rescue-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            *folder = pattern;
        }
        path = (beside / "fw.bin").string();
        file.path = path.c_str();
        file.fileBuffer = bytes.data();
        file.fileSize = static_cast<std::int32_t>(bytes.size());
    }
    void TearDown() override {
        fs::remove_all(beside);
        fs::remove_all(fallback);
    }

public:  // for the cases' own steps
    fs::path beside, fallback;
    std::string path;
    // NUL, LF, CR, 0x1a and a high byte, so text-mode translation or stopping at NUL would show in
    // the comparison of contents.
    std::vector<std::uint8_t> bytes{0x00, 0x41, 0xff, 0x0a, 0x0d, 0x1a, 0x80};
    EditedFile file;
};

TEST_F(KeepEditsTest, TakesTheFirstFreeNameNeverOpeningWhatIsThere) {
    const struct {
        const char* what;
        std::function<void(KeepEditsTest&)> before;
        std::function<fs::path(const KeepEditsTest&)> expected;
    } cases[] = {
        {"nothing there", [](KeepEditsTest&) {},
         [](const KeepEditsTest& test) { return test.beside / "fw.bin.hexpage-rescue"; }},
        {"earlier rescues and a link in the way",
         [](KeepEditsTest& test) {
             std::ofstream(test.beside / "fw.bin.hexpage-rescue") << "older";
             std::ofstream(test.beside / "fw.bin.hexpage-rescue.1") << "old";
             fs::create_symlink(test.fallback / "target", test.beside / "fw.bin.hexpage-rescue.2");
         },
         [](const KeepEditsTest& test) { return test.beside / "fw.bin.hexpage-rescue.3"; }},
        {"the file's directory gone", [](KeepEditsTest& test) { fs::remove_all(test.beside); },
         [](const KeepEditsTest& test) { return test.fallback / "fw.bin.hexpage-rescue"; }},
        {"the file's directory gone, an earlier rescue in the fallback",
         [](KeepEditsTest& test) {
             fs::remove_all(test.beside);
             std::ofstream(test.fallback / "fw.bin.hexpage-rescue") << "older";
         },
         [](const KeepEditsTest& test) { return test.fallback / "fw.bin.hexpage-rescue.1"; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row needs fresh directories, because earlier rows delete them or fill them with
        // rescue files.
        TearDown();
        SetUp();
        row.before(*this);
        const RescueResult result = keepEdits(file, fallback.string());
        ASSERT_TRUE(result.kept) << result.reason;
        EXPECT_EQ(result.path, row.expected(*this).string());
        EXPECT_EQ(read(result.path), std::string(bytes.begin(), bytes.end()));
        // Masked to the permission bits, the mode must be exactly owner read and write.
        EXPECT_EQ(fs::status(result.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        // Only the row with earlier rescues makes ".1". The older files must keep their contents,
        // and the link's target must not exist: opening through the link would have created it.
        if (fs::exists(beside / "fw.bin.hexpage-rescue.1")) {
            EXPECT_EQ(read(beside / "fw.bin.hexpage-rescue"), "older");
            EXPECT_EQ(read(beside / "fw.bin.hexpage-rescue.1"), "old");
            EXPECT_TRUE(fs::is_symlink(beside / "fw.bin.hexpage-rescue.2"));
            EXPECT_FALSE(fs::exists(fallback / "target")) << "a link was followed";
        }
    }
}

TEST_F(KeepEditsTest, NowhereToGoSaysWhyAndLeavesNoPartialFile) {
    {
        SCOPED_TRACE("both directories gone");
        fs::remove_all(beside);
        // The fallback given here does not exist either, so the reason names the last path tried,
        // followed by the system's error text.
        const RescueResult result = keepEdits(file, (fallback / "missing").string());
        EXPECT_FALSE(result.kept);
        EXPECT_EQ(result.reason, (fallback / "missing" / "fw.bin.hexpage-rescue").string() + ": No such file or directory");
        // Recreated because the next block lists this directory, and directory_iterator throws on
        // a missing one.
        fs::create_directory(beside);
    }
    {
        // As on a full disk: the file is created, the writes fail; in a child, since the
        // limit stays with the process.
        SCOPED_TRACE("writes refused everywhere");
        const pid_t child = fork();
        if (child == 0) {
            // A 2-byte file size limit lets the file be created but fails the 7-byte write with
            // EFBIG. SIGXFSZ is ignored so the write returns an error instead of the signal ending
            // the child. Exit status 2 means the limit could not be set.
            const rlimit limit{2, 2};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            const RescueResult result = keepEdits(file, fallback.string());
            const bool named = result.reason == (fallback / "fw.bin.hexpage-rescue").string() + ": File too large";
            // _exit skips the test framework's exit handlers in the forked copy; the status alone
            // carries the verdict.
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
