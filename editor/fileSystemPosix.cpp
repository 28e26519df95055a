// File access on POSIX systems.
#include "editor/fileSystem.h"

#include "editor/bulkReadPosix.h"

#include <cerrno>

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

int openForSaving(const char* path) { return open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666); }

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
