#include "editor/files/fileBuffer.h"

#include "tests/editor/scratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;
constexpr unsigned saveDeadlineSeconds = 10;

// Descriptors this process holds: a load or save that forgets to close one shows here.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1u : 0u;
    return count;
}

// No period that a misplaced block of bytes could line up with.
std::string patternOf(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) ^ (i >> 9) ^ (i >> 17));
    return bytes;
}

fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

// What a save running under limits reported, from a child process so that the limits
// stay there.
struct RestrictedSave {
    bool unprivileged = false;            // as nobody, for whom file permissions hold even when the tests run as root
    rlim_t fileSizeLimit = RLIM_INFINITY; // as on a full disk or over a quota
};

struct ChildSave {
    bool exited;
    SaveResult result;
    bool descriptorsLeftOpen;
    std::string reason; // why it failed, in words
};

ChildSave saveInChild(EditedFile& file, const RestrictedSave& limits) {
    int reasonPipe[2];
    if (pipe(reasonPipe) != 0) return {false, SaveResult::saved, false, {}};
    const pid_t child = fork();
    if (child == 0) {
        close(reasonPipe[0]);
        if (limits.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
            _exit(100);
        }
        const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
        // A write past the limit must fail, as it does in the program, not end the process.
        std::signal(SIGXFSZ, SIG_IGN);
        alarm(saveDeadlineSeconds); // a save that hangs ends here, and does not come back
        const std::size_t before = openDescriptors();
        const SaveReport report = saveFile(file);
        const bool leftOpen = openDescriptors() != before;
        if (report.result != SaveResult::saved) {
            const std::string reason = describe(report.failure);
            (void)!write(reasonPipe[1], reason.data(), reason.size());
        }
        _exit(static_cast<int>(report.result) * 2 + (leftOpen ? 1 : 0));
    }
    close(reasonPipe[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t count; (count = ::read(reasonPipe[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, static_cast<std::size_t>(count));
    close(reasonPipe[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) >= 100) {
        return {false, SaveResult::saved, false, reason};
    }
    return {true, static_cast<SaveResult>(WEXITSTATUS(status) / 2), (WEXITSTATUS(status) & 1) != 0, reason};
}

class FileBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open to every user, so that a save run as nobody reaches the file.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    const ScratchDirectory scratch;
    const fs::path& folder = scratch.path();
    EditedFile file;
};

TEST_F(FileBufferTest, LoadsEveryByteInFileOrder) {
    const std::string bytes = patternOf(1000);
    ASSERT_EQ(loadFile(write("data", bytes).c_str(), file).result, LoadResult::loaded);
    ASSERT_EQ(file.fileSize, 1000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.fileBuffer.get()), 1000), bytes);

    file = {};
    ASSERT_EQ(loadFile(write("empty", "").c_str(), file).result, LoadResult::loaded);
    EXPECT_EQ(file.fileSize, 0);
}

// Large files are read in two parts that meet on a 2 MiB boundary; every size around
// where that starts, and ones that do not halve evenly, must still come in whole and in order.
TEST_F(FileBufferTest, LoadsLargeFilesWholeWhateverTheirSize) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    const std::size_t sizes[] = {2 * mebibyte - 1, 2 * mebibyte + 1,     4 * mebibyte - 1,   4 * mebibyte,
                                 4 * mebibyte + 1, 6 * mebibyte + 12345, 9 * mebibyte + 4097};
    for (const std::size_t size : sizes) {
        const std::string bytes = patternOf(size);
        ASSERT_EQ(loadFile(write("large", bytes).c_str(), file).result, LoadResult::loaded) << size;
        ASSERT_EQ(file.fileSize, static_cast<std::int32_t>(size));
        EXPECT_TRUE(std::string_view(reinterpret_cast<char*>(file.fileBuffer.get()), size) == bytes) << size;
        file = {};
    }
}

TEST_F(FileBufferTest, RefusesWhatCannotBeLoaded) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse, so that the smallest size refused costs no disk.
    const fs::path large = write("large", "");
    ASSERT_EQ(truncate(large.c_str(), off_t{1} << 31), 0);
    struct stat largeBefore {};
    ASSERT_EQ(stat(large.c_str(), &largeBefore), 0);

    const struct {
        fs::path path;
        LoadResult result;
        const char* reason;
    } cases[] = {
        {folder / "missing", LoadResult::cannotOpen, "No such file or directory"},
        {folder, LoadResult::cannotOpen, "Is a directory"},
        // And returns at once, with no writer on the other end.
        {fifo, LoadResult::cannotOpen, "Not a regular file or device"},
        {large, LoadResult::tooLarge, "File too large"},
        // Its size cannot be taken at all, so no block can be sized for it.
        {"/proc/version", LoadResult::sizeUnknown, "Its size cannot be taken"},
        // Reports a size of 0 and never ends: loading it as empty would be a lie.
        {"/dev/zero", LoadResult::shortRead, "It holds more or fewer bytes than its size"},
        // Reports a size of 4096, as every sysfs file does, and holds a few bytes; every
        // kernel has this one.
        {"/sys/kernel/uevent_seqnum", LoadResult::shortRead, "It holds more or fewer bytes than its size"},
    };
    for (const auto& row : cases) {
        const std::size_t descriptors = openDescriptors();
        const LoadReport report = loadFile(row.path.c_str(), file);
        EXPECT_EQ(report.result, row.result) << row.path;
        EXPECT_EQ(describe(report.failure), row.reason) << row.path;
        EXPECT_EQ(file.fileBuffer, nullptr) << row.path;
        EXPECT_EQ(file.fileSize, 0) << row.path;
        EXPECT_EQ(openDescriptors(), descriptors) << row.path << " is left open";
    }

    struct stat largeAfter {};
    ASSERT_EQ(stat(large.c_str(), &largeAfter), 0);
    EXPECT_EQ(largeAfter.st_size, largeBefore.st_size);
    EXPECT_EQ(largeAfter.st_blocks, largeBefore.st_blocks) << "nothing may be written into the file";
}

// Whatever happened to the file since it was loaded, a save leaves exactly the buffer's
// bytes there, at its length, and can be repeated.
TEST_F(FileBufferTest, SaveWritesTheBufferBackAtItsLength) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;
    } cases[] = {
        {"left alone", [](const fs::path&) {}},
        {"grown by someone else",
         [](const fs::path& path) { std::ofstream(path, std::ios::binary | std::ios::app) << "tail"; }},
        // Created again with the mode it was loaded with, whatever the umask says.
        {"deleted", [](const fs::path& path) { fs::remove(path); }},
    };
    const mode_t umaskBefore = umask(0);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const fs::path path = write("data", "0123456789");
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        ASSERT_EQ(loadFile(path.c_str(), file).result, LoadResult::loaded);
        file.fileBuffer[3] = 'x';
        row.meanwhile(path);

        const std::size_t descriptors = openDescriptors();
        ASSERT_EQ(saveFile(file).result, SaveResult::saved);
        EXPECT_EQ(openDescriptors(), descriptors);
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(contentsOf(path), "012x456789");
        EXPECT_EQ(modeOf(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

        file.fileBuffer[9] = 'y';
        ASSERT_EQ(saveFile(file).result, SaveResult::saved) << "a second save opens the file again";
        EXPECT_EQ(contentsOf(path), "012x45678y");
        file = {};
        fs::remove(path);
    }
    umask(umaskBefore);
}

TEST_F(FileBufferTest, SaveThroughALinkWritesTheTargetAndKeepsTheLinkAndPermissions) {
    const fs::path target = write("target", "abcdef");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder / "link";
    fs::create_symlink(target.filename(), link);
    const fs::path hardLink = folder / "hard";
    fs::create_hard_link(target, hardLink);

    // Named by a string gone before the save: the file keeps the name it was given, the
    // link's, for its messages, while the save goes to what the link led to.
    ASSERT_EQ(loadFile(link.string().c_str(), file).result, LoadResult::loaded);
    EXPECT_EQ(file.path, link.string());
    file.fileBuffer[0] = 'A';
    ASSERT_EQ(saveFile(file).result, SaveResult::saved);
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target.filename());
    EXPECT_EQ(contentsOf(target), "Abcdef");
    EXPECT_EQ(contentsOf(hardLink), "Abcdef");
    EXPECT_EQ(modeOf(target), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A program deleted by its owner and saved again by someone else must not come back
// set-user-ID or set-group-ID as that someone; the rest of its mode stays, so that a key
// file deleted while it is edited does not come back readable by others, whatever the umask.
TEST_F(FileBufferTest, AFileCreatedAgainKeepsItsPermissionsButNoSetIdOrStickyBit) {
    const struct {
        mode_t loaded, created;
    } cases[] = {{04755, 0755}, {02750, 0750}, {06711, 0711}, {01777, 0777}, {07640, 0640}, {0604, 0604}, {0600, 0600}};
    const mode_t umaskBefore = umask(0);
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.loaded));
        const fs::path path = write("program", "#!/bin/sh\n");
        ASSERT_EQ(chmod(path.c_str(), row.loaded), 0);
        ASSERT_EQ(loadFile(path.c_str(), file).result, LoadResult::loaded);
        fs::remove(path);
        ASSERT_EQ(saveFile(file).result, SaveResult::saved);
        struct stat created {};
        ASSERT_EQ(stat(path.c_str(), &created), 0);
        EXPECT_EQ(created.st_mode & 07777, row.created);
        file = {};
        fs::remove(path);
    }
    umask(umaskBefore);
}

// Whatever else is found where the loaded file was is refused and left exactly as it is:
// a link would lead the write anywhere, another file is not the one whose bytes are in the
// buffer, and a directory put on the way may hold anything of the same name.
TEST_F(FileBufferTest, SaveWritesOnlyTheFileThatWasLoaded) {
    const fs::path elsewhere = folder / "elsewhere";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;
        std::function<void(const fs::path&)> checkAfter;
    } cases[] = {
        {"a link to another file",
         [&](const fs::path& path) {
             fs::remove(path);
             fs::create_symlink(elsewhere / "precious", path);
         },
         [&](const fs::path& path) {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_EQ(contentsOf(elsewhere / "precious"), "precious");
         }},
        {"a link to /dev/null, where the edits would vanish",
         [](const fs::path& path) {
             fs::remove(path);
             fs::create_symlink("/dev/null", path);
         },
         [](const fs::path& path) { EXPECT_TRUE(fs::is_symlink(path)); }},
        {"a link to a file not there yet, which a save must not create",
         [&](const fs::path& path) {
             fs::remove(path);
             fs::create_symlink(elsewhere / "new", path);
         },
         [&](const fs::path&) { EXPECT_FALSE(fs::exists(elsewhere / "new")); }},
        {"another file moved into its place", [&](const fs::path& path) { fs::rename(elsewhere / "precious", path); },
         [](const fs::path& path) { EXPECT_EQ(contentsOf(path), "precious"); }},
        {"its directory moved away and another put in its place, holding a file of its name",
         [&](const fs::path& path) {
             fs::rename(folder / "d", folder / "moved");
             fs::create_directory(folder / "d");
             fs::copy_file(elsewhere / "precious", path);
         },
         [&](const fs::path& path) {
             EXPECT_EQ(contentsOf(path), "precious");
             EXPECT_EQ(contentsOf(folder / "moved" / "data"), "0123456789");
         }},
        {"its directory replaced by a link to another, where its name is free",
         [&](const fs::path&) {
             fs::rename(folder / "d", folder / "moved");
             fs::create_directory_symlink(elsewhere, folder / "d");
         },
         [&](const fs::path&) { EXPECT_FALSE(fs::exists(elsewhere / "data")); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        fs::create_directory(folder / "d");
        fs::create_directory(elsewhere);
        std::ofstream(elsewhere / "precious") << "precious";
        const fs::path path = folder / "d" / "data";
        std::ofstream(path) << "0123456789";
        ASSERT_EQ(loadFile(path.c_str(), file).result, LoadResult::loaded);
        file.fileBuffer[0] = 'X';
        row.meanwhile(path);

        const std::size_t descriptors = openDescriptors();
        const SaveReport report = saveFile(file);
        EXPECT_EQ(report.result, SaveResult::cannotOpen);
        EXPECT_EQ(describe(report.failure), "Replaced since it was loaded");
        EXPECT_EQ(openDescriptors(), descriptors) << "a refused save left a descriptor open";
        row.checkAfter(path);
        file = {};
        for (const char* name : {"d", "moved", "elsewhere"}) fs::remove_all(folder / name);
    }
}

// A link named on the command line stands for the file it led to at load: every save
// writes that file, wherever the link points since, and creates it again where it was
// when it has gone; what is put in that file's own place is refused as above.
TEST_F(FileBufferTest, ALinkNamedAtLoadLeadsEverySaveToTheFileItLedToThen) {
    const struct {
        const char* what;
        std::function<void(const fs::path& link)> meanwhile;
        SaveResult result;
        const char* loaded; // what the file the link led to holds after the save
        const char* other;  // and the other file
    } cases[] = {
        {"left alone", [](const fs::path&) {}, SaveResult::saved, "Xarget", "other"},
        {"the link pointed at another file",
         [](const fs::path& link) {
             fs::remove(link);
             fs::create_symlink("other", link);
         },
         SaveResult::saved, "Xarget", "other"},
        {"the link removed", [](const fs::path& link) { fs::remove(link); }, SaveResult::saved, "Xarget", "other"},
        {"the file it led to deleted", [](const fs::path& link) { fs::remove(link.parent_path() / "target"); },
         SaveResult::saved, "Xarget", "other"},
        {"the file it led to replaced by a link to the other",
         [](const fs::path& link) {
             fs::remove(link.parent_path() / "target");
             fs::create_symlink("other", link.parent_path() / "target");
         },
         SaveResult::cannotOpen, nullptr, "other"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const fs::path target = write("target", "target");
        write("other", "other");
        const fs::path link = folder / "link";
        // A chain: the first link leads to a second, which leads to the file.
        fs::create_symlink("chain", link);
        fs::create_symlink("target", folder / "chain");
        ASSERT_EQ(loadFile(link.c_str(), file).result, LoadResult::loaded);
        file.fileBuffer[0] = 'X';
        row.meanwhile(link);

        EXPECT_EQ(saveFile(file).result, row.result);
        if (row.loaded != nullptr) {
            EXPECT_EQ(contentsOf(target), row.loaded);
        }
        EXPECT_EQ(contentsOf(folder / "other"), row.other);
        file = {};
        for (const char* name : {"target", "other", "link", "chain"}) fs::remove(folder / name);
    }
}

// A device is found again by its node, as any file, and written in place; so is one named
// through a link, as /dev/disk/by-id names disks.
TEST_F(FileBufferTest, ADeviceIsWrittenInPlace) {
    ASSERT_EQ(loadFile("/dev/null", file).result, LoadResult::loaded);
    EXPECT_EQ(saveFile(file).result, SaveResult::saved) << "a character device, with nothing to synchronise";
    file = {};

    if (geteuid() != 0) GTEST_SKIP() << "a loop device, for a disk, needs root";
    const std::string original = patternOf(65536);
    const fs::path image = write("image", original);
    FILE* attach = popen(("losetup --find --show " + image.string() + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(attach, nullptr);
    char name[256] = {};
    const bool attached = std::fgets(name, sizeof name, attach) != nullptr;
    pclose(attach);
    if (!attached) GTEST_SKIP() << "no loop device to be had here";
    const std::string device = std::string(name).substr(0, std::string(name).find('\n'));
    fs::create_symlink(device, folder / "disk");

    ASSERT_EQ(loadFile((folder / "disk").c_str(), file).result, LoadResult::loaded);
    ASSERT_EQ(file.fileSize, 65536);
    file.fileBuffer[1000] = 'X';
    EXPECT_EQ(saveFile(file).result, SaveResult::saved);
    EXPECT_EQ(std::system(("losetup --detach " + device).c_str()), 0);
    std::string edited = original;
    edited[1000] = 'X';
    EXPECT_TRUE(contentsOf(image) == edited) << "the disk holds the edit";
}

// A save that fails never leaves the file shorter, and changes no byte it did not write.
TEST_F(FileBufferTest, SaveThatFailsSaysHowAndLeavesTheRestOfTheFile) {
    const std::string original = patternOf(4096);
    std::string edited = original;
    edited[0] = 'A';
    edited[1152] = 'Z';
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    int fifoReader = -1;

    const struct {
        const char* what;
        std::function<void(const fs::path&)> obstruct;
        RestrictedSave limits;
        SaveResult result;
        const char* reason;
        std::function<void(const fs::path&)> checkAfter;
    } cases[] = {
        {"the file replaced by a directory",
         [](const fs::path& path) {
             fs::remove(path);
             fs::create_directory(path);
         },
         {},
         SaveResult::cannotOpen,
         "Replaced since it was loaded",
         [](const fs::path& path) {
             EXPECT_TRUE(fs::is_directory(path));
             EXPECT_TRUE(fs::is_empty(path));
         }},
        // Opening either for writing would wait for a reader, for ever.
        {"the file replaced by a FIFO",
         [](const fs::path& path) {
             fs::remove(path);
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         },
         {},
         SaveResult::cannotOpen,
         "Replaced since it was loaded",
         [](const fs::path& path) { EXPECT_TRUE(fs::is_fifo(path)); }},
        {"the file replaced by a FIFO that a reader holds open", // the open succeeds; what it opened is refused
         [&](const fs::path& path) {
             fs::remove(path);
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
             fifoReader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             ASSERT_GE(fifoReader, 0);
         },
         {},
         SaveResult::cannotOpen,
         "Replaced since it was loaded",
         [&](const fs::path& path) {
             EXPECT_TRUE(fs::is_fifo(path));
             close(fifoReader);
         }},
        {"the file replaced by a socket",
         [](const fs::path& path) {
             fs::remove(path);
             const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path.string().size(), sizeof address.sun_path);
             path.string().copy(address.sun_path, sizeof address.sun_path - 1);
             ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             listen(listener, 1);
             // Left open: a listening socket is what a save could wait on.
         },
         {},
         SaveResult::cannotOpen,
         "Replaced since it was loaded",
         [](const fs::path& path) { EXPECT_TRUE(fs::is_socket(path)); }},
        {"a read-only file",
         [&](const fs::path& path) { fs::permissions(path, readOnly); },
         {.unprivileged = true},
         SaveResult::cannotOpen,
         "Permission denied",
         [&](const fs::path& path) {
             EXPECT_EQ(contentsOf(path), original);
             EXPECT_EQ(modeOf(path), readOnly);
         }},
        {"writes past the first KiB refused",
         [](const fs::path&) {},
         {.fileSizeLimit = 1024},
         SaveResult::shortWrite,
         "File too large",
         [&](const fs::path& path) {
             const std::string saved = contentsOf(path);
             ASSERT_EQ(saved.size(), original.size()) << "the file must keep its length";
             EXPECT_EQ(saved.substr(0, 1024), edited.substr(0, 1024)) << "what fits is written";
             EXPECT_EQ(saved.substr(1024), original.substr(1024)) << "nothing lands past the limit";
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const fs::path path = write("data", original);
        ASSERT_EQ(loadFile(path.c_str(), file).result, LoadResult::loaded);
        std::copy(edited.begin(), edited.end(), file.fileBuffer.get());
        row.obstruct(path);

        const ChildSave save = saveInChild(file, row.limits);
        ASSERT_TRUE(save.exited) << "the save did not come back";
        EXPECT_EQ(save.result, row.result);
        EXPECT_EQ(save.reason, row.reason);
        EXPECT_FALSE(save.descriptorsLeftOpen);
        row.checkAfter(path);
        file = {};
        fs::remove_all(path);
    }
}

} // namespace
