#include "editor/files/windows/errorNumbers.h"

#include "editor/files/fileSystem.h"

#include <cerrno>

namespace {

// The system's error codes (winerror.h) that hexpage tells apart.
constexpr std::uint32_t errorFileNotFound = 2;
constexpr std::uint32_t errorPathNotFound = 3;
constexpr std::uint32_t errorAccessDenied = 5;
constexpr std::uint32_t errorNotEnoughMemory = 8;
constexpr std::uint32_t errorOutOfMemory = 14;
constexpr std::uint32_t errorWriteProtect = 19;
constexpr std::uint32_t errorSharingViolation = 32;
constexpr std::uint32_t errorLockViolation = 33;
constexpr std::uint32_t errorHandleDiskFull = 39;
constexpr std::uint32_t errorFileExists = 80;
constexpr std::uint32_t errorDiskFull = 112;
constexpr std::uint32_t errorInvalidName = 123;
constexpr std::uint32_t errorAlreadyExists = 183;
constexpr std::uint32_t errorFilenameExcedRange = 206;

// The file's attribute bits (FILE_ATTRIBUTE_...).
constexpr std::uint32_t readOnlyAttribute = 0x1;
constexpr std::uint32_t directoryAttribute = 0x10;

bool has(const WindowsFailure& failure, std::uint32_t attribute) {
    return failure.attributes != unknownAttributes && (failure.attributes & attribute) != 0;
}

// Access is denied to a directory opened as a file, and to a file whose read-only
// attribute is set when it is opened for writing; otherwise by its access list.
int accessDenied(const WindowsFailure& failure) {
    if (has(failure, directoryAttribute)) return EISDIR;
    if (failure.writing && has(failure, readOnlyAttribute)) return fileReadOnly;
    return EACCES;
}

} // namespace

int errorNumberOf(const WindowsFailure& failure) {
    switch (failure.error) {
    case errorAlreadyExists:
    case errorFileExists: return EEXIST;
    case errorFileNotFound:
    case errorPathNotFound:
    case errorInvalidName: return ENOENT;
    case errorAccessDenied: return accessDenied(failure);
    case errorSharingViolation: return fileInUse;
    case errorLockViolation: return fileLocked;
    case errorWriteProtect: return EROFS;
    case errorFilenameExcedRange: return ENAMETOOLONG;
    case errorDiskFull:
    case errorHandleDiskFull: return ENOSPC;
    case errorNotEnoughMemory:
    case errorOutOfMemory: return ENOMEM;
    default: return EIO;
    }
}
