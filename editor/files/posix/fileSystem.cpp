// File access on POSIX systems.
#include "editor/files/fileSystem.h"

#include "editor/files/posix/directory.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// None, with errno set to error: the failure a caller reports, whatever is given back on
// the way out.
OpenDescriptor failedWith(int error) {
    errno = error;
    return {};
}

// Creates name in directory (a descriptor, or AT_FDCWD), which must not exist yet, with
// exactly mode: the umask may neither widen nor narrow it. Never follows a link. None,
// with errno set, when it cannot; a file it made and could not give the mode is removed
// again, still empty.
OpenDescriptor createNew(int directory, const char* name, int flags, mode_t mode) {
    OpenDescriptor descriptor(openat(directory, name, flags | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (descriptor.isOpen() && fchmod(descriptor.get(), mode) != 0) {
        const int error = errno;
        unlinkat(directory, name, 0);
        return failedWith(error);
    }
    return descriptor;
}

// Back to reads and writes that wait, after an open that must not; false, with errno set,
// when the flags cannot be read or set.
bool clearNonBlocking(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint32_t>(status.st_mode & S_IFMT)};
}

// The directory a path names its file in, and the file's own name there.
struct PathParts {
    std::string directory;
    std::string name;
};

PathParts partsOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A save opens nothing but through the directory the file was loaded from, found by its
// identity, so a directory or link put in place of one on the way leads nowhere new.
OpenDescriptor openInDirectory(int directory, const char* name, SaveTarget& target) {
    // Without O_NONBLOCK a FIFO slipped into the file's place between the look and the open
    // would hold the open until a reader came, with the ending signals blocked.
    constexpr int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    struct stat status;
    if (fstat(directory, &status) != 0) return {};
    if (identityOf(status) != target.directory) return failedWith(fileReplaced);
    OpenDescriptor descriptor;
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return {};
        descriptor = createNew(directory, name, flags, static_cast<mode_t>(target.permissions));
        if (!descriptor.isOpen()) return {};
        if (fstat(descriptor.get(), &status) == 0) target.file = identityOf(status);
    } else {
        // What is there is looked at before it is opened: opening a device can act on it.
        if (identityOf(status) != target.file) return failedWith(fileReplaced);
        descriptor = OpenDescriptor(openat(directory, name, flags | O_NOFOLLOW));
        if (!descriptor.isOpen()) return errno == ELOOP ? failedWith(fileReplaced) : OpenDescriptor();
        if (fstat(descriptor.get(), &status) != 0 || identityOf(status) != target.file) {
            return failedWith(fileReplaced);
        }
    }
    // Writes wait again, as a save that must write every byte needs: one that could not
    // would stop at the first full buffer.
    if (!clearNonBlocking(descriptor.get())) return {};
    return descriptor;
}

// What realpath allocates, given back with free.
struct FreeRelease {
    void operator()(char* text) const { std::free(text); }
};

} // namespace

FileKind kindOf(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return FileKind::unknown;
    if (S_ISREG(status.st_mode)) return FileKind::regular;
    if (S_ISCHR(status.st_mode)) return FileKind::characterDevice;
    if (S_ISDIR(status.st_mode)) return FileKind::directory;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FileKind::stream;
    return FileKind::otherDevice;
}

OpenDescriptor openToRead(const char* path) {
    OpenDescriptor descriptor(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (descriptor.isOpen() && !clearNonBlocking(descriptor.get())) return {};
    return descriptor;
}

std::uint32_t permissionsOf(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 ? status.st_mode & 07777 : 0;
}

std::int64_t sizeBySeeking(int descriptor) {
    const off_t size = lseek(descriptor, 0, SEEK_END);
    return lseek(descriptor, 0, SEEK_SET) == 0 ? size : -1;
}

std::ptrdiff_t readSome(int descriptor, std::uint8_t* bytes, std::size_t size) {
    ssize_t count;
    do {
        count = read(descriptor, bytes, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

std::ptrdiff_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    ssize_t count;
    do {
        count = write(descriptor, bytes, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

int locateForSaving(const char* path, int descriptor, SaveTarget& target) {
    struct stat loaded, entry;
    if (fstat(descriptor, &loaded) != 0) return errno;
    std::string place = path;
    if (lstat(path, &entry) == 0 && S_ISLNK(entry.st_mode)) {
        const std::unique_ptr<char, FreeRelease> resolved(realpath(path, nullptr));
        if (resolved == nullptr) return errno;
        place = resolved.get();
    }
    const PathParts parts = partsOf(place);
    const OpenDescriptor directory = openDirectoryToSearch(parts.directory.c_str());
    if (!directory.isOpen()) return errno;
    // Only a directory that held the very file loaded counts: not one put on the path since.
    struct stat holder;
    if (fstat(directory.get(), &holder) != 0 ||
        fstatat(directory.get(), parts.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (identityOf(entry) != identityOf(loaded)) return fileReplaced;
    target.path = place;
    target.file = identityOf(loaded);
    target.directory = identityOf(holder);
    return 0;
}

OpenDescriptor openForSaving(SaveTarget& target) {
    const PathParts parts = partsOf(target.path);
    const OpenDescriptor directory = openDirectoryToSearch(parts.directory.c_str());
    if (!directory.isOpen()) return {};
    return openInDirectory(directory.get(), parts.name.c_str(), target);
}

// A name that cannot be looked at for another reason (no leave to search its directory)
// may be there.
bool nameTaken(const char* path) {
    struct stat entry;
    return lstat(path, &entry) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

OpenDescriptor openDirectory(const char* directory, DirectoryFacts& facts) {
    OpenDescriptor descriptor = openDirectoryToSearch(directory);
    struct stat status;
    if (!descriptor.isOpen() || fstat(descriptor.get(), &status) != 0) return {};
    facts.identity = identityOf(status);
    // Its owner may always change its permissions, and remove what is in it; a group may
    // hold anyone. The sticky bit leaves each file to its owner, though anyone may make
    // names beside it.
    const bool othersOwn = status.st_uid != geteuid();
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    facts.othersMayName = othersOwn || othersWrite;
    facts.othersMayTake = othersOwn || (othersWrite && (status.st_mode & S_ISVTX) == 0);
    return descriptor;
}

OpenDescriptor createPrivateFile(const HeldDirectory& directory, const char* name) {
    return createNew(directory.descriptor, name, O_WRONLY | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

void removeFile(const HeldDirectory& directory, const char* name) { unlinkat(directory.descriptor, name, 0); }

// A directory opened only to search it is opened again to be synchronised, which needs
// leave to read it; without, the names are left to the system's own time.
void syncDirectory(const HeldDirectory& directory) {
    const OpenDescriptor readable(openat(directory.descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.isOpen()) fsync(readable.get());
}

std::size_t longestName(const HeldDirectory& directory) {
    constexpr long usualLongest = 255;
    const long longest = directory.descriptor >= 0 ? fpathconf(directory.descriptor, _PC_NAME_MAX) : -1;
    return static_cast<std::size_t>(longest > 0 ? longest : usualLongest);
}

std::string pathFoundNow(const HeldDirectory& directory, int descriptor, const char* name, const std::string& path) {
    struct stat file, entry;
    if (fstat(descriptor, &file) != 0) return path;
    if (lstat(path.c_str(), &entry) == 0 && identityOf(entry) == identityOf(file)) return path;
    // Moved, or its path now leads elsewhere: where the system says it is.
    std::string now = directoryPathNow(directory.descriptor);
    if (now.empty()) return path;
    if (now.back() != '/') now += '/';
    return now + name;
}

const char* homeDirectory() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? home : nullptr;
}

const char* temporaryDirectory() {
    const char* directory = std::getenv("TMPDIR");
    return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

bool standardErrorSharesOutput() {
    struct stat output, error;
    return fstat(STDOUT_FILENO, &output) == 0 && fstat(STDERR_FILENO, &error) == 0 &&
           identityOf(output) == identityOf(error);
}

const PathRules& systemPathRules() { return posixPaths; }

bool cutToLength(int descriptor, std::int64_t length) { return ftruncate(descriptor, static_cast<off_t>(length)) == 0; }

SyncResult syncToDisk(int descriptor) {
    if (fsync(descriptor) == 0) return SyncResult::synced;
    return errno == EINVAL ? SyncResult::unsupported : SyncResult::failed;
}

bool closeFile(int descriptor) { return close(descriptor) == 0; }
