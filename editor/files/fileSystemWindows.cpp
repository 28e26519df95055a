// File access on Windows, through the C runtime's descriptors. Every open names binary
// mode, since the runtime would otherwise change line ends in the data, and keeps the
// descriptor from child processes.
#include "editor/files/fileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// Every size passed here is below 2 GiB, so it fits the runtime's count of bytes.
unsigned int countOf(std::size_t size) { return static_cast<unsigned int>(size); }

// The volume and the file's index on it; all zero where the system does not say (a
// console, a pipe), and then a save can only go by the file's kind.
FileIdentity identityOf(int descriptor) {
    BY_HANDLE_FILE_INFORMATION information;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) return {};
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
            static_cast<std::uint32_t>(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)};
}

} // namespace

FileKind kindOf(int descriptor) {
    struct _stat64 status;
    if (_fstat64(descriptor, &status) != 0) return FileKind::unknown;
    switch (status.st_mode & _S_IFMT) {
    case _S_IFREG: return FileKind::regular;
    case _S_IFCHR: return FileKind::characterDevice;
    case _S_IFDIR: return FileKind::directory;
    case _S_IFIFO: return FileKind::stream;
    default: return FileKind::otherDevice;
    }
}

// An open never waits on Windows, so a pipe needs no care to keep it from holding the
// program up.
int openToRead(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

std::uint32_t permissionsOf(int descriptor) {
    struct _stat64 status;
    return _fstat64(descriptor, &status) == 0 ? status.st_mode & (_S_IREAD | _S_IWRITE) : 0;
}

std::int64_t sizeBySeeking(int descriptor) {
    const std::int64_t size = _lseeki64(descriptor, 0, SEEK_END);
    return _lseeki64(descriptor, 0, SEEK_SET) == 0 ? size : -1;
}

std::ptrdiff_t readSome(int descriptor, std::uint8_t* bytes, std::size_t size) {
    return _read(descriptor, bytes, countOf(size));
}

std::ptrdiff_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    return _write(descriptor, bytes, countOf(size));
}

// The path is kept as given: the file is found again by it, and known by its identity.
int locateForSaving(const char* path, int descriptor, SaveTarget& target) {
    target.path = path;
    target.file = identityOf(descriptor);
    return 0;
}

int openForSaving(SaveTarget& target, int& descriptor) {
    constexpr int flags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;
    descriptor = _open(target.path.c_str(), flags);
    if (descriptor < 0 && errno == ENOENT) {
        descriptor = _open(target.path.c_str(), flags | _O_CREAT | _O_EXCL, static_cast<int>(target.permissions));
        if (descriptor < 0) return errno;
        target.file = identityOf(descriptor);
        return 0;
    }
    if (descriptor < 0) return errno;
    if (target.file != FileIdentity{} && identityOf(descriptor) != target.file) {
        _close(descriptor);
        descriptor = -1;
        return fileReplaced;
    }
    return 0;
}

int createPrivateFile(const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// A move within a volume without MOVEFILE_REPLACE_EXISTING never replaces what is there.
bool renameWithoutReplacing(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) != 0) return true;
    switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    default: errno = EIO; break;
    }
    return false;
}

void removeFile(const char* path) { _unlink(path); }

// The move above is written through, names and all.
void syncDirectory(const char*) {}

// Who may write a directory is in its access list, which is not read here: every
// directory counts as shared, so rescue names always carry a random part.
int examineDirectory(const char*, DirectoryFacts& facts) {
    facts = {};
    return 0;
}

// NTFS and FAT alike.
std::size_t longestName(const char*) {
    constexpr std::size_t longestWindowsName = 255;
    return longestWindowsName;
}

const char* homeDirectory() {
    const char* home = std::getenv("USERPROFILE");
    return home != nullptr && *home != '\0' ? home : nullptr;
}

const char* temporaryDirectory() {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        const char* directory = std::getenv(name);
        if (directory != nullptr && *directory != '\0') return directory;
    }
    return ".";
}

// A process has one console; a file or pipe is known by its identity.
bool standardErrorSharesOutput() {
    DWORD modes = 0;
    const bool outputConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modes) != 0;
    const bool errorConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &modes) != 0;
    if (outputConsole || errorConsole) return outputConsole && errorConsole;
    const FileIdentity output = identityOf(_fileno(stdout));
    return output != FileIdentity{} && output == identityOf(_fileno(stderr));
}

const PathRules& systemPathRules() { return windowsPaths; }

bool cutToLength(int descriptor, std::int64_t length) { return _chsize_s(descriptor, length) == 0; }

SyncResult syncToDisk(int descriptor) {
    if (_commit(descriptor) == 0) return SyncResult::synced;
    return errno == EINVAL ? SyncResult::unsupported : SyncResult::failed;
}

bool closeFile(int descriptor) { return _close(descriptor) == 0; }
