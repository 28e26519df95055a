#include "editor/files/rescue.h"

#include "tests/editor/scratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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
    std::string latin1; // 255 bytes of degree, plus-minus and superscript-two signs in Latin-1
    for (int i = 0; i < 85; ++i) latin1 += "\xb0\xb1\xb2";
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
        {std::string(238, 'x') + "\xf0\x9f\x98\x80", "", rescueTail(0), 255, posixPaths,
         std::string(238, 'x') + ".hexpage-rescue"},
        // Not UTF-8, as Latin-1 text is not: bytes that only UTF-8 would call continuations
        // are cut as they are, never all dropped.
        {latin1, "", rescueTail(0), 255, posixPaths, latin1.substr(0, 240) + ".hexpage-rescue"},
        {"a" + latin1, "/tmp", rescueTail(0), 255, posixPaths, "/tmp/a" + latin1.substr(0, 239) + ".hexpage-rescue"},
        {"\xc3" + latin1, "", rescueTail(0), 255, posixPaths, "\xc3" + latin1.substr(0, 239) + ".hexpage-rescue"},
        // Nothing of the name fits: a word that says what the file holds, not a hidden name.
        {"/data/", "", rescueTail(0), 255, posixPaths, "/data/edits.hexpage-rescue"},
        {"/data/\xf0\x9f\x98\x80.bin", "/tmp", rescueTail(0), 18, posixPaths, "/tmp/edi.hexpage-rescue"},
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

// Every rescue file in directory, by name.
std::vector<std::string> rescuesIn(const fs::path& directory) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(directory))
        if (name.find(".hexpage-rescue") != std::string::npos) found.push_back(name);
    return found;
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
        {"earlier rescues, a link, a FIFO and a directory in the way",
         [](const fs::path& beside, const fs::path& fallback) {
             std::ofstream(beside / "fw.bin.hexpage-rescue") << "older";
             std::ofstream(beside / "fw.bin.hexpage-rescue.1") << "old";
             fs::create_symlink(fallback / "target", beside / "fw.bin.hexpage-rescue.2");
             ASSERT_EQ(mkfifo((beside / "fw.bin.hexpage-rescue.3").c_str(), 0600), 0);
             fs::create_directory(beside / "fw.bin.hexpage-rescue.4");
         },
         [](const fs::path& beside, const fs::path&) { return beside / "fw.bin.hexpage-rescue.5"; },
         [](const fs::path& beside, const fs::path& fallback) {
             EXPECT_EQ(contentsOf(beside / "fw.bin.hexpage-rescue"), "older");
             EXPECT_EQ(contentsOf(beside / "fw.bin.hexpage-rescue.1"), "old");
             EXPECT_TRUE(fs::is_symlink(beside / "fw.bin.hexpage-rescue.2"));
             EXPECT_FALSE(fs::exists(fallback / "target")) << "a link was followed";
             EXPECT_TRUE(fs::is_fifo(beside / "fw.bin.hexpage-rescue.3"));
             EXPECT_TRUE(fs::is_empty(beside / "fw.bin.hexpage-rescue.4"));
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

// A rescue stays only where no other user may take it away: a directory that others may
// write without the sticky bit, or that is theirs, is passed over for the next place, and
// the result says why it is not beside the file.
TEST(KeepEdits, NoRescueStaysWhereOthersMayRemoveIt) {
    const std::string othersMayTake = "Other users may remove files in its directory";
    constexpr uid_t nobody = 65534;
    const struct {
        const char* what;
        fs::perms beside;
        uid_t besideOwner; // -1: the user running the test
        fs::perms fallback;
        bool keptBeside;
        std::string notBeside;
    } cases[] = {
        {"only the user may write", fs::perms::owner_all, static_cast<uid_t>(-1), fs::perms::owner_all, true, ""},
        {"its group may write", fs::perms(0770), static_cast<uid_t>(-1), fs::perms::owner_all, false, othersMayTake},
        {"everyone may write", fs::perms(0707), static_cast<uid_t>(-1), fs::perms::owner_all, false, othersMayTake},
        {"everyone may write, but the sticky bit keeps each file to its owner", fs::perms(01777),
         static_cast<uid_t>(-1), fs::perms::owner_all, true, ""},
        {"another user's", fs::perms(0755), nobody, fs::perms::owner_all, false, othersMayTake},
        {"the fallback open to everyone too", fs::perms(0770), static_cast<uid_t>(-1), fs::perms(0777), false,
         othersMayTake},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        if (row.besideOwner != static_cast<uid_t>(-1) && geteuid() != 0) {
            std::cout << "skipped without root, which alone may give a directory away: " << row.what << "\n";
            continue;
        }
        const EditsToKeep edits;
        const fs::path& beside = edits.beside.path();
        const fs::path& fallback = edits.fallback.path();
        fs::permissions(beside, row.beside);
        fs::permissions(fallback, row.fallback);
        if (row.besideOwner != static_cast<uid_t>(-1)) {
            ASSERT_EQ(chown(beside.c_str(), row.besideOwner, 0), 0);
        }

        const RescueResult result = keepEdits(edits.file, {fallback.string()});
        const bool fallbackRefuses = (row.fallback & fs::perms::others_write) != fs::perms::none;
        EXPECT_EQ(result.kept, row.keptBeside || !fallbackRefuses) << result.reason;
        if (result.kept) {
            EXPECT_EQ(fs::path(result.path).parent_path(), row.keptBeside ? beside : fallback);
            EXPECT_EQ(contentsOf(result.path), edits.kept());
            EXPECT_EQ(result.notBeside, row.notBeside);
        } else {
            EXPECT_EQ(result.path, (fallback / "fw.bin.hexpage-rescue").string());
            EXPECT_EQ(result.reason, othersMayTake);
        }
        EXPECT_EQ(rescuesIn(row.keptBeside ? fallback : beside), std::vector<std::string>{});
    }
}

// How many rescues a race test makes: HEXPAGE_SWAP_ROUNDS, or the given default.
int swapRounds(int usual) {
    const char* rounds = std::getenv("HEXPAGE_SWAP_ROUNDS");
    return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : usual;
}

// A user id that no account has, for a second user without touching the user database.
uid_t unusedUserId() {
    for (uid_t id = 61000; id < 65000; ++id)
        if (getpwuid(id) == nullptr && getgrgid(id) == nullptr) return id;
    return 0;
}

// Root keeps edits beside a file in a directory of its own, which stands in another user's
// directory: that user swaps it, again and again, with a link to a directory only root may
// write. Every rescue lands in the directory that was loaded from, or in the fallback, never
// in root's other directory, and the path given for it is one of that directory's names.
TEST(KeepEdits, ADirectorySwappedForALinkNeverTakesTheRescueElsewhere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the one who swaps is a second user, taken for the test";
    const uid_t other = unusedUserId();
    ASSERT_NE(other, 0u) << "no unused user id";

    // Root's top directory holds the other user's home, with root's directory in it and a
    // link beside that leads to root's other directory, which nobody else may enter.
    const ScratchDirectory top;
    const fs::path home = top.path() / "home";
    const fs::path loaded = home / "d";
    const fs::path link = home / "link";
    const fs::path rootOnly = top.path() / "root-only";
    const fs::path fallback = top.path() / "fallback";
    fs::permissions(top.path(), fs::perms(0755));
    fs::create_directories(loaded);
    fs::create_directory(rootOnly);
    fs::create_directory(fallback);
    fs::permissions(fallback, fs::perms::owner_all);
    fs::permissions(rootOnly, fs::perms::owner_all);
    const std::string bytes = "\x00\x41\xff\x0a\x0d\x1a\x80";
    std::ofstream(loaded / "fw.bin", std::ios::binary) << bytes;
    EditedFile file;
    ASSERT_EQ(loadFile((loaded / "fw.bin").c_str(), file).result, LoadResult::loaded);
    fs::create_directory_symlink(rootOnly, link);
    ASSERT_EQ(chown(home.c_str(), other, other), 0);
    ASSERT_EQ(lchown(link.c_str(), other, other), 0);
    // Root's own descriptor of the directory loaded from, wherever its name goes.
    const int held = open(loaded.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);

    const pid_t swapper = fork();
    if (swapper == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0)
            _exit(2);
        for (;;) renameat2(AT_FDCWD, loaded.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    }
    ASSERT_GT(swapper, 0);

    const int rounds = swapRounds(1000);
    int besideFile = 0;
    int round = 0;
    for (; round < rounds && !testing::Test::HasFailure(); ++round) {
        const RescueResult result = keepEdits(file, {fallback.string()});
        ASSERT_TRUE(result.kept) << result.reason;
        const fs::path named(result.path);
        const std::string name = named.filename().string();
        EXPECT_TRUE(fs::is_empty(rootOnly)) << "round " << round << ": a rescue in root's other directory";
        if (named.parent_path() == fallback) {
            EXPECT_EQ(result.notBeside, "") << "the link was refused as another directory";
            EXPECT_EQ(contentsOf(named), bytes);
            fs::remove(named);
            continue;
        }
        ++besideFile;
        // Named by one of the names its directory had during the race, and there.
        EXPECT_TRUE(named.parent_path() == loaded || named.parent_path() == link) << named;
        const int rescue = openat(held, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        EXPECT_GE(rescue, 0) << "round " << round << ": " << named << " is not in the directory loaded from";
        if (rescue >= 0) {
            char kept[16];
            const ssize_t count = read(rescue, kept, sizeof kept);
            EXPECT_EQ(std::string(kept, static_cast<std::size_t>(std::max<ssize_t>(count, 0))), bytes);
            close(rescue);
        }
        unlinkat(held, name.c_str(), 0);
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    close(held);
    std::cout << round << " rescues in a directory swapped all the while: " << besideFile
              << " beside the file, the others in the fallback\n";
}

// A rescue file's path is told as the directory's path was given, unless the directory was
// moved while the file was made: then it is told where the directory is now.
TEST(PathFoundNow, NamesTheFileWhereItsDirectoryIsNow) {
    const struct {
        const char* what;
        std::function<void(const fs::path& directory, const fs::path& top)> meanwhile;
        std::function<fs::path(const fs::path& directory, const fs::path& top)> expected;
    } cases[] = {
        {"left as it was", [](const fs::path&, const fs::path&) {},
         [](const fs::path& directory, const fs::path&) { return directory / "f.rescue"; }},
        {"renamed", [](const fs::path& directory, const fs::path& top) { fs::rename(directory, top / "moved"); },
         [](const fs::path&, const fs::path& top) { return top / "moved" / "f.rescue"; }},
        {"renamed, a link to another put in its place",
         [](const fs::path& directory, const fs::path& top) {
             fs::rename(directory, top / "moved");
             fs::create_directory(top / "other");
             std::ofstream(top / "other" / "f.rescue") << "another file";
             fs::create_directory_symlink(top / "other", directory);
         },
         [](const fs::path&, const fs::path& top) { return top / "moved" / "f.rescue"; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const ScratchDirectory top;
        const fs::path directory = top.path() / "d";
        fs::create_directory(directory);
        DirectoryFacts facts;
        const OpenDescriptor opened = openDirectory(directory.c_str(), facts);
        ASSERT_TRUE(opened.isOpen());
        const HeldDirectory held{opened.get(), directory.c_str()};
        const OpenDescriptor file = createPrivateFile(held, "f.rescue");
        ASSERT_TRUE(file.isOpen());
        row.meanwhile(directory, top.path());
        EXPECT_EQ(pathFoundNow(held, file.get(), "f.rescue", (directory / "f.rescue").string()),
                  row.expected(directory, top.path()).string());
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
