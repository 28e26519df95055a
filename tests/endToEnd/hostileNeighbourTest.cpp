// hexpage run as root on a file in a directory that another user controls: whatever that
// user does between the load and the save, root writes nothing but the file it loaded, never
// hands that user a set-user-ID program, and keeps its edits where that user cannot stop it.
// The other user is created for each test, under a name unique to the run, and removed
// after; without root the tests are skipped.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace hexpageScreen;
namespace fs = std::filesystem;

// Runs a command and gives its exit status; -1 when it could not run.
int run(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Other tests running at the same time may hold the user database's lock for a moment.
bool runUntilDone(const std::vector<std::string>& command) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (run(command) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string uniqueUserName() {
    std::random_device source;
    return "hexpage-nb-" + std::to_string(getpid()) + "-" + std::to_string(source() % 100000);
}

struct Owner {
    uid_t uid;
    gid_t gid;
};

Owner ownerOf(const fs::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    return {status.st_uid, status.st_gid};
}

class HostileNeighbour : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: the neighbour is a second user, created for the test and removed after";
        }
        name_ = uniqueUserName();
        ASSERT_TRUE(runUntilDone({"useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
                                  "/nonexistent", "--shell", "/usr/sbin/nologin", name_}))
            << "useradd " << name_;
        created_ = true;
        const passwd* entry = getpwnam(name_.c_str());
        ASSERT_NE(entry, nullptr);
        neighbour = {entry->pw_uid, entry->pw_gid};

        // Root's own directory, and in it the neighbour's home, a directory of theirs in
        // it, and the file root will edit there.
        home = top.directory() / "home";
        directory = home / "d";
        path = directory / "fw.bin";
        fs::create_directories(directory);
        std::ofstream(path, std::ios::binary) << original;
        for (const fs::path& mine : {home, directory, path}) {
            ASSERT_EQ(chown(mine.c_str(), neighbour.uid, neighbour.gid), 0);
        }
    }
    void TearDown() override {
        if (created_) {
            EXPECT_TRUE(runUntilDone({"userdel", name_})) << "userdel " << name_;
            if (getgrnam(name_.c_str()) != nullptr) runUntilDone({"groupdel", name_});
        }
    }

    // Runs steps as the neighbour, in a process of its own; true when they all succeeded.
    bool asNeighbour(const std::function<void()>& steps) const {
        const pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(neighbour.gid) != 0 || setuid(neighbour.uid) != 0) _exit(2);
            try {
                steps();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // hexpage, as root, on the neighbour's file, with a value entered on the first cell.
    // The terminal has room below the input line for every line hexpage ends with, so
    // that none of them scrolls the message away.
    std::unique_ptr<TerminalSession> openEdited() const {
        SessionOptions options = opening(path);
        options.rows = 30;
        auto session = std::make_unique<TerminalSession>(options);
        requireFirstScreen(*session);
        enterValue(*session, "ee");
        return session;
    }

    const std::string original = fileOf(300);
    const std::string edited = withByte(original, 0, 0xee);
    TempFile top{"", "placeholder"};
    fs::path home, directory, path;
    Owner neighbour{};

private:
    std::string name_;
    bool created_ = false;
};

// The rescue file whose path the screen names after "Edits kept in ", when there is one.
std::optional<fs::path> rescueShown(const TerminalSession& session) {
    const std::string prefix = "Edits kept in ";
    const std::string line = session.line(22);
    if (!line.starts_with(prefix)) return std::nullopt;
    return fs::path(line.substr(prefix.size()));
}

TEST_F(HostileNeighbour, ASaveWritesOnlyTheFileRootLoadedAndNeverMakesTheNeighbourASetIdProgram) {
    const fs::path rootOnly = top.directory() / "root-only";
    const fs::path secret = rootOnly / "secret";
    const fs::path rootDirectory = top.directory() / "root-directory";
    // Never beside the file: the neighbour could take the rescue from their own directory.
    enum class Outcome { saved, keptAtHome };
    const std::string othersMayTake = "Other users may remove files in its directory";
    const struct {
        const char* what;
        mode_t mode; // of the file as the neighbour left it for root to load
        std::function<void()> neighbourDoes;
        Outcome outcome;
        std::function<void()> checkAfter;
        std::string notBeside = {}; // why not beside the file, as the line below the rescue's says
    } cases[] = {
        {"deletes a set-user-ID, set-group-ID program", 07755, [&] { fs::remove(path); }, Outcome::saved,
         [&] {
             struct stat status {};
             ASSERT_EQ(stat(path.c_str(), &status), 0);
             EXPECT_EQ(status.st_mode & 07777, 0755u) << "no set-ID or sticky bit on a file root made";
             EXPECT_EQ(status.st_uid, 0u);
             EXPECT_EQ(contentsOf(path), edited);
         }},
        // Written in place, as any save: its owner and mode stay as they were, set-ID bits
        // and all, and none is added.
        {"leaves its set-user-ID, set-group-ID program alone", 06750, [] {}, Outcome::saved,
         [&] {
             struct stat status {};
             ASSERT_EQ(stat(path.c_str(), &status), 0);
             EXPECT_EQ(status.st_mode & 07777, 06750u);
             EXPECT_EQ(status.st_uid, neighbour.uid);
             EXPECT_EQ(status.st_gid, neighbour.gid);
             EXPECT_EQ(contentsOf(path), edited);
         }},
        {"changes the file in place, which the save then overwrites", 0644,
         [&] {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(100);
             file << "the neighbour's";
             if (!file) throw std::runtime_error("write");
         },
         Outcome::saved, [&] { EXPECT_EQ(contentsOf(path), edited); }},
        {"puts a link to a file only root may read in its place", 0644,
         [&] {
             fs::remove(path);
             fs::create_symlink(secret, path);
         },
         Outcome::keptAtHome,
         [&] {
             EXPECT_EQ(contentsOf(secret), "root's secret");
             EXPECT_TRUE(fs::is_symlink(path));
         },
         othersMayTake},
        {"puts a link to /dev/null in its place, where the edits would vanish", 0644,
         [&] {
             fs::remove(path);
             fs::create_symlink("/dev/null", path);
         },
         Outcome::keptAtHome, [&] { EXPECT_TRUE(fs::is_symlink(path)); }, othersMayTake},
        {"moves a file of its own into its place", 0644,
         [&] {
             std::ofstream(directory / "other") << "the neighbour's";
             fs::rename(directory / "other", path);
         },
         Outcome::keptAtHome, [&] { EXPECT_EQ(contentsOf(path), "the neighbour's"); }, othersMayTake},
        {"puts a link to a directory of root's in place of its own directory", 0644,
         [&] {
             fs::rename(directory, home / "d-old");
             fs::create_directory_symlink(rootDirectory, directory);
         },
         Outcome::keptAtHome,
         [&] { EXPECT_TRUE(fs::is_empty(rootDirectory)) << "a file was made in root's directory"; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const OwnRescueDirectories fallbacks;
        fs::create_directory(rootOnly, top.directory());
        fs::permissions(rootOnly, fs::perms::owner_all);
        std::ofstream(secret) << "root's secret";
        fs::create_directory(rootDirectory);
        ASSERT_EQ(chmod(path.c_str(), row.mode), 0);

        const auto session = openEdited();
        ASSERT_TRUE(asNeighbour(row.neighbourDoes)) << "the neighbour's steps failed";
        session->send("s");
        if (row.outcome == Outcome::saved) {
            ASSERT_SCREEN(*session, turnDone(*session));
            session->send(esc);
            EXPECT_SCREEN(*session, exitStatusIs(*session, 0));
        } else {
            EXPECT_SCREEN(*session, exitStatusIs(*session, 1));
            EXPECT_TRUE(textAt(*session, 21, 3, "Error while writing to file"));
            const std::optional<fs::path> rescue = rescueShown(*session);
            ASSERT_TRUE(rescue) << session->dump();
            EXPECT_EQ(*rescue, fallbacks.home() / "fw.bin.hexpage-rescue");
            EXPECT_TRUE(rescueHolds(*rescue, edited));
            EXPECT_EQ(ownerOf(*rescue).uid, 0u);
            if (row.notBeside.empty()) {
                EXPECT_FALSE(session->line(23).starts_with("Not beside")) << session->line(23);
            } else {
                EXPECT_TRUE(textAt(*session, 23, 1, "Not beside the file: " + row.notBeside));
            }
            EXPECT_EQ(rescuesIn(directory), std::vector<std::string>{});
        }
        row.checkAfter();

        // The next case starts from the neighbour's file as it was.
        fs::remove_all(directory);
        fs::remove_all(home / "d-old");
        fs::remove_all(rootOnly);
        fs::remove_all(rootDirectory);
        fs::create_directory(directory);
        std::ofstream(path, std::ios::binary) << original;
        for (const fs::path& mine : {directory, path}) ASSERT_EQ(chown(mine.c_str(), neighbour.uid, neighbour.gid), 0);
    }
}

// Where the rescue falls back to a directory everyone may write, the neighbour makes every
// usual rescue name there in advance, and a link as well: the rescue still takes a name of
// its own, and leaves theirs alone.
TEST_F(HostileNeighbour, NamesMadeInAdvanceCannotBlockARescue) {
    const OwnRescueDirectories fallbacks;
    setenv("HOME", (top.directory() / "no-home").c_str(), 1); // refuses, as the file's own directory will
    const fs::path temporary = fallbacks.temporary();
    ASSERT_TRUE(asNeighbour([&] {
        std::ofstream(temporary / "fw.bin.hexpage-rescue") << "planted";
        for (int n = 1; n < 1000; ++n)
            std::ofstream(temporary / ("fw.bin.hexpage-rescue." + std::to_string(n))) << "planted";
        fs::create_symlink("/etc/passwd", temporary / "fw.bin.hexpage-rescue.1000");
    }));

    const auto session = openEdited();
    ASSERT_TRUE(asNeighbour([&] { fs::remove_all(directory); }));
    session->send("s");
    EXPECT_SCREEN(*session, exitStatusIs(*session, 1));
    EXPECT_TRUE(textAt(*session, 21, 3, "Error while writing to file"));
    const std::optional<fs::path> rescue = rescueShown(*session);
    ASSERT_TRUE(rescue) << session->dump();
    EXPECT_TRUE(rescue->string().starts_with((temporary / "fw.bin.hexpage-rescue-").string())) << *rescue;
    EXPECT_EQ(rescue->filename().string().size(), std::string("fw.bin.hexpage-rescue-").size() + 6) << *rescue;
    EXPECT_TRUE(rescueHolds(*rescue, edited));
    EXPECT_EQ(ownerOf(*rescue).uid, 0u);

    EXPECT_EQ(contentsOf(temporary / "fw.bin.hexpage-rescue"), "planted");
    EXPECT_EQ(contentsOf(temporary / "fw.bin.hexpage-rescue.999"), "planted");
    EXPECT_EQ(ownerOf(temporary / "fw.bin.hexpage-rescue.999").uid, neighbour.uid);
    EXPECT_TRUE(fs::is_symlink(temporary / "fw.bin.hexpage-rescue.1000"));
}

} // namespace

namespace {

// How many rounds a race runs: HEXPAGE_SWAP_ROUNDS, or the given default, which keeps the
// suite quick; a thousand show more than any default could.
int swapRounds(int usual) {
    const char* rounds = std::getenv("HEXPAGE_SWAP_ROUNDS");
    return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : usual;
}

// The neighbour doing a step, over and over as fast as the system allows, in a process of
// their own, until this goes.
class NeighbourLoop {
public:
    NeighbourLoop(const Owner& neighbour, const std::function<void()>& step) {
        child_ = fork();
        if (child_ != 0) return;
        if (setgroups(0, nullptr) != 0 || setgid(neighbour.gid) != 0 || setuid(neighbour.uid) != 0) _exit(2);
        for (;;) {
            try {
                step();
            } catch (...) {
                // A file that went meanwhile: the next round tries again.
            }
        }
    }
    ~NeighbourLoop() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    NeighbourLoop(const NeighbourLoop&) = delete;
    NeighbourLoop& operator=(const NeighbourLoop&) = delete;

private:
    pid_t child_ = -1;
};

// Where the directory is now that was at first, once two names were swapped: under the
// name that is not a link.
fs::path realOne(const fs::path& first, const fs::path& second) { return fs::is_symlink(first) ? second : first; }

} // namespace

// The neighbour swaps the directory root loaded from, in a loop, with a link to a directory
// only root may write, while root keeps its edits. No rescue ever lands in root's directory,
// and the screen names the file where it is: in root's home when the directory is the
// neighbour's (whose rescue the neighbour could take), and otherwise in the directory that
// was loaded from, under one of the names it had meanwhile.
TEST_F(HostileNeighbour, ADirectorySwappedForALinkInALoopNeverSendsTheRescueElsewhere) {
    const fs::path rootOnly = top.directory() / "root-only";
    const fs::path link = home / "link";
    const struct {
        const char* what;
        bool neighboursDirectory;
        std::function<void(TerminalSession&)> ending; // with the swapping under way
        int status;
    } cases[] = {
        {"the neighbour's directory, during a save the neighbour made fail", true,
         [](TerminalSession& session) { session.send("s"); }, 1},
        {"root's directory in the neighbour's, as a signal ends hexpage", false,
         [](TerminalSession& session) { kill(session.pid(), SIGTERM); }, 128 + SIGTERM},
    };
    const int rounds = swapRounds(10);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        int beside = 0;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const OwnRescueDirectories fallbacks;
            // The directory and the file in it as root loads them, the link beside.
            fs::remove_all(directory);
            fs::remove_all(link);
            fs::remove_all(rootOnly);
            fs::create_directory(rootOnly);
            fs::permissions(rootOnly, fs::perms::owner_all);
            fs::create_directory(directory);
            std::ofstream(path, std::ios::binary) << original;
            if (row.neighboursDirectory) {
                for (const fs::path& mine : {directory, path}) {
                    ASSERT_EQ(chown(mine.c_str(), neighbour.uid, neighbour.gid), 0);
                }
            }
            fs::create_directory_symlink(rootOnly, link);
            ASSERT_EQ(lchown(link.c_str(), neighbour.uid, neighbour.gid), 0);

            const auto session = openEdited();
            if (row.neighboursDirectory) {
                ASSERT_TRUE(asNeighbour([&] {
                    std::ofstream(directory / "other") << "the neighbour's";
                    fs::rename(directory / "other", path);
                }));
            }
            std::optional<fs::path> rescue;
            {
                const NeighbourLoop swapper(neighbour, [&] {
                    renameat2(AT_FDCWD, directory.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
                });
                row.ending(*session);
                ASSERT_SCREEN(*session, exitStatusIs(*session, row.status));
                rescue = rescueShown(*session);
            }
            EXPECT_TRUE(fs::is_empty(rootOnly)) << "a rescue in root's directory";
            ASSERT_TRUE(rescue) << session->dump();
            const bool keptBeside = rescue->parent_path() != fallbacks.home();
            if (keptBeside) {
                EXPECT_FALSE(row.neighboursDirectory) << *rescue << " is where the neighbour may take it";
                EXPECT_TRUE(rescue->parent_path() == directory || rescue->parent_path() == link) << *rescue;
                ++beside;
            } else {
                // Found in place of the directory, the link is refused as another directory,
                // which goes unsaid; the directory, when it is the neighbour's, for what the
                // line below says.
                const std::string notBeside = session->line(23);
                EXPECT_TRUE(!notBeside.starts_with("Not beside") ||
                            (row.neighboursDirectory &&
                             notBeside == "Not beside the file: Other users may remove files in its directory"))
                    << notBeside;
            }
            const fs::path kept = keptBeside ? realOne(directory, link) / rescue->filename() : *rescue;
            EXPECT_TRUE(rescueHolds(kept, edited));
            EXPECT_EQ(ownerOf(kept).uid, 0u);
        }
        std::cout << row.what << ": " << beside << " of " << rounds << " rescues beside the file\n";
    }
}

// While root keeps its edits, the neighbour takes every file of root's that shows in their
// directory away, puts one of their own under its name, and removes whatever of root's is
// left there. None of it reaches the rescue: it is never made where the neighbour may
// take it, and what is told holds root's whole buffer.
TEST_F(HostileNeighbour, APartialFileSwappedOrARescueRemovedCannotTakeTheEdits) {
    const OwnRescueDirectories fallbacks;
    const auto session = openEdited();
    ASSERT_TRUE(asNeighbour([&] {
        std::ofstream(directory / "other") << "the neighbour's";
        fs::rename(directory / "other", path);
    }));
    {
        int taken = 0;
        const NeighbourLoop neighbourTakes(neighbour, [&] {
            for (const auto& entry : fs::directory_iterator(directory)) {
                const fs::path name = entry.path();
                if (name.filename().string().starts_with("taken-") || ownerOf(name).uid == neighbour.uid) continue;
                fs::rename(name, directory / ("taken-" + std::to_string(taken++)));
                std::ofstream(name) << "the neighbour's 26 bytes..";
                fs::remove(directory / ("taken-" + std::to_string(taken - 1)));
            }
        });
        session->send("s");
        ASSERT_SCREEN(*session, exitStatusIs(*session, 1));
    }
    EXPECT_TRUE(textAt(*session, 21, 3, "Error while writing to file"));
    const std::optional<fs::path> rescue = rescueShown(*session);
    ASSERT_TRUE(rescue) << session->dump();
    EXPECT_EQ(*rescue, fallbacks.home() / "fw.bin.hexpage-rescue");
    EXPECT_TRUE(rescueHolds(*rescue, edited));
    EXPECT_EQ(ownerOf(*rescue).uid, 0u);
    EXPECT_TRUE(textAt(*session, 23, 1, "Not beside the file: Other users may remove files in its directory"));
    for (const auto& entry : fs::directory_iterator(directory)) {
        EXPECT_EQ(ownerOf(entry.path()).uid, neighbour.uid) << entry.path() << " is root's, in the neighbour's hands";
    }
}
