// File access on POSIX systems.
#include "editor/fileSystem.h"

#include "editor/bulkReadPosix.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::size_t readFully(int fd, std::uint8_t* bytes, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t count = read(fd, bytes + total, size - total);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        total += static_cast<std::size_t>(count);
    }
    return total;
}

namespace {

// Creates path, which must not exist yet, with exactly mode: the umask may neither widen
// nor narrow it. -1, with errno set, when it cannot; a file it made and could not give
// the mode is removed again, still empty.
int createNew(const char* path, int flags, mode_t mode) {
    const int descriptor = open(path, flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (descriptor < 0) return -1;
    if (fchmod(descriptor, mode) != 0) {
        const int error = errno;
        close(descriptor);
        unlink(path);
        errno = error;
        return -1;
    }
    return descriptor;
}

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

FileToLoad openForLoading(const char* path) {
    FileToLoad file;
    file.descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.descriptor < 0) return file;
    file.kind = kindOf(file.descriptor);
    struct stat status;
    if (fstat(file.descriptor, &status) == 0) file.permissions = status.st_mode & 07777;
    // Reads wait again, as a file being loaded whole must.
    fcntl(file.descriptor, F_SETFL, fcntl(file.descriptor, F_GETFL) & ~O_NONBLOCK);
    file.size = lseek(file.descriptor, 0, SEEK_END);
    lseek(file.descriptor, 0, SEEK_SET);
    return file;
}

std::size_t readWhole(const FileToLoad& file, std::uint8_t* bytes) {
    const auto size = static_cast<std::size_t>(file.size);
    if (file.kind == FileKind::regular) return readRegularFile(file.descriptor, bytes, size);
    return readFully(file.descriptor, bytes, size);
}

bool hasMoreBytes(int descriptor) {
    std::uint8_t probe;
    ssize_t count;
    do {
        count = read(descriptor, &probe, 1);
    } while (count < 0 && errno == EINTR);
    return count != 0;
}

int openForSaving(const char* path, std::uint32_t permissions) {
    // Without O_NONBLOCK a FIFO put in the file's place would hold the open until a reader
    // came, with the ending signals blocked: nothing but SIGKILL would end the program.
    constexpr int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int descriptor = open(path, flags);
    if (descriptor < 0 && errno == ENOENT) descriptor = createNew(path, flags, static_cast<mode_t>(permissions));
    if (descriptor < 0) return -1;
    // Writes wait again, as a save that must write every byte needs.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

int createPrivateFile(const char* path) {
    return createNew(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

void removeFile(const char* path) { unlink(path); }

const char* temporaryDirectory() {
    const char* directory = std::getenv("TMPDIR");
    return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

bool writeFully(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t count = write(descriptor, bytes + total, size - total);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        total += static_cast<std::size_t>(count);
    }
    return true;
}

bool cutToLength(int descriptor, std::int64_t length) { return ftruncate(descriptor, static_cast<off_t>(length)) == 0; }

SyncResult syncToDisk(int descriptor) {
    if (fsync(descriptor) == 0) return SyncResult::synced;
    return errno == EINVAL ? SyncResult::unsupported : SyncResult::failed;
}

bool closeFile(int descriptor) { return close(descriptor) == 0; }
