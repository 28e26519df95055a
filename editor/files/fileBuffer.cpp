#include "editor/files/fileBuffer.h"

#include "editor/files/fileSystem.h"
#include "editor/files/openDescriptor.h"
#include "editor/files/transfers.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// A file created again gets the loaded mode's permission bits and nothing more: a
// set-user-ID program deleted by its owner must not come back as the saver's.
constexpr std::uint32_t permissionBits = 0777;

constexpr std::string_view notEditable = "Not a regular file or device";
constexpr std::string_view sizeUnknown = "Its size cannot be taken";
constexpr std::string_view sizeMismatch = "It holds more or fewer bytes than its size";
constexpr std::string_view replacedSinceLoad = "Replaced since it was loaded";
constexpr std::string_view writeStopped = "The write stopped short";
// What Windows tells beyond errno's numbers.
constexpr std::string_view inUse = "In use by another program";
constexpr std::string_view lockedInPart = "Locked in part by another program";
constexpr std::string_view readOnlyAttribute = "Its read-only attribute is set";
constexpr std::string_view notAFile = "The name of a device, not of a file";

// Only something with a length and stable contents can be edited in place.
bool canBeEdited(FileKind kind) {
    return kind == FileKind::regular || kind == FileKind::characterDevice || kind == FileKind::otherDevice;
}

Failure systemFailure(int error) { return {error, {}}; }

// The error is taken as the call that failed left it; a write that stored nothing may
// leave none.
SaveReport stopWriting(SaveResult result, int error) {
    return {result, error != 0 ? systemFailure(error) : Failure{0, writeStopped}};
}

FileToLoad openForLoading(const char* path) {
    FileToLoad file;
    file.descriptor = openToRead(path);
    if (!file.descriptor.isOpen()) return file;
    const int descriptor = file.descriptor.get();
    file.kind = kindOf(descriptor);
    file.permissions = permissionsOf(descriptor);
    file.size = sizeBySeeking(descriptor);
    return file;
}

std::size_t readWhole(const FileToLoad& file, std::uint8_t* bytes) {
    const auto size = static_cast<std::size_t>(file.size);
    if (file.kind == FileKind::regular) return readRegularFile(file.descriptor.get(), bytes, size);
    return readAll(file.descriptor.get(), bytes, size);
}

} // namespace

LoadReport loadFile(const char* path, EditedFile& file) {
    const FileToLoad source = openForLoading(path);
    if (!source.descriptor.isOpen()) return {LoadResult::cannotOpen, systemFailure(errno)};
    if (source.kind == FileKind::directory) return {LoadResult::cannotOpen, systemFailure(EISDIR)};
    if (!canBeEdited(source.kind)) return {LoadResult::cannotOpen, {0, notEditable}};

    // A file this large cannot be counted in the editor's offsets; loading a part of it
    // would let a save cut it short.
    if (source.size > std::numeric_limits<std::int32_t>::max()) return {LoadResult::tooLarge, systemFailure(EFBIG)};
    if (source.size < 0) return {LoadResult::sizeUnknown, {0, sizeUnknown}};
    const auto size = static_cast<std::size_t>(source.size);

    FileBlock bytes = allocateBlock(size);
    if (bytes == nullptr) return {LoadResult::noMemory, systemFailure(ENOMEM)};

    if (readWhole(source, bytes.get()) != size || hasMoreBytes(source.descriptor.get())) {
        return {LoadResult::shortRead, {0, sizeMismatch}};
    }
    SaveTarget target;
    if (const int located = locateForSaving(path, source.descriptor.get(), target); located != 0) {
        return {LoadResult::cannotOpen, systemFailure(located)};
    }

    file.path = path;
    file.fileBuffer = std::move(bytes);
    file.fileSize = static_cast<std::int32_t>(size);
    file.unsavedEdits = false;
    file.target = std::move(target);
    file.target.permissions = source.permissions & permissionBits;
    return {};
}

SaveReport saveFile(EditedFile& file) {
    // Never emptied first: until every byte is written, the file keeps its old bytes
    // beyond those written so far, and its length.
    OpenDescriptor descriptor = openForSaving(file.target);
    if (!descriptor.isOpen()) return {SaveResult::cannotOpen, systemFailure(errno)};
    // Where the system cannot tell one file from another, a directory, FIFO or socket put
    // in the file's place is known by its kind: it takes no bytes in place.
    const FileKind kind = kindOf(descriptor.get());
    if (!canBeEdited(kind)) return {SaveResult::cannotOpen, {0, replacedSinceLoad}};

    errno = 0;
    if (!writeAll(descriptor.get(), file.fileBuffer.get(), static_cast<std::size_t>(file.fileSize))) {
        return stopWriting(SaveResult::shortWrite, errno);
    }

    // A regular file that grew meanwhile is cut back to the length being saved; a
    // device has no length to set and is only written in place.
    if (kind == FileKind::regular && !cutToLength(descriptor.get(), file.fileSize)) {
        return stopWriting(SaveResult::notOnDisk, errno);
    }

    // The save is done only once the data is on disk. A character device has nothing
    // to synchronise and says so.
    const SyncResult synced = syncToDisk(descriptor.get());
    if (synced == SyncResult::failed || (synced == SyncResult::unsupported && kind != FileKind::characterDevice)) {
        return stopWriting(SaveResult::notOnDisk, errno);
    }
    if (!descriptor.close()) return {SaveResult::notOnDisk, systemFailure(errno)};
    return {};
}

std::string_view resultMessage(LoadResult result) {
    switch (result) {
    case LoadResult::cannotOpen: return "Invalid input file";
    case LoadResult::tooLarge: return "Input file is too large: hexpage edits files below 2 GiB\n";
    // No size, no block: to the user both are the allocation that could not be made.
    case LoadResult::sizeUnknown:
    case LoadResult::noMemory: return "malloc() error\n";
    case LoadResult::shortRead: return "Readed input data size is not equal to file size\n";
    case LoadResult::loaded: break;
    }
    return {};
}

std::string_view resultMessage(SaveResult result) {
    switch (result) {
    case SaveResult::cannotOpen: return "Error while writing to file";
    // Bytes not surely on disk are as good as unwritten.
    case SaveResult::shortWrite:
    case SaveResult::notOnDisk: return "Data written size is not equal to size of file\n";
    case SaveResult::saved: break;
    }
    return {};
}

std::string describe(const Failure& failure) {
    if (!failure.words.empty()) return std::string(failure.words);
    switch (failure.error) {
    case fileReplaced: return std::string(replacedSinceLoad);
    case fileInUse: return std::string(inUse);
    case fileLocked: return std::string(lockedInPart);
    case fileReadOnly: return std::string(readOnlyAttribute);
    case deviceName: return std::string(notAFile);
    default: return std::strerror(failure.error);
    }
}
