#include "editor/files/fileBuffer.h"

#include "editor/files/fileSystem.h"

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

// Only something with a length and stable contents can be edited in place.
bool canBeEdited(FileKind kind) {
    return kind == FileKind::regular || kind == FileKind::characterDevice || kind == FileKind::otherDevice;
}

Failure systemFailure(int error) { return {error, {}}; }

Failure lookupFailure(int outcome) {
    return outcome == fileReplaced ? Failure{0, replacedSinceLoad} : systemFailure(outcome);
}

LoadReport refuse(int descriptor, LoadResult result, Failure failure) {
    closeFile(descriptor);
    return {result, failure};
}

// The error is taken before the close, which may set its own.
SaveReport stopWriting(int descriptor, int error) {
    closeFile(descriptor);
    return {SaveResult::shortWrite, error != 0 ? systemFailure(error) : Failure{0, writeStopped}};
}

} // namespace

LoadReport loadFile(const char* path, EditedFile& file) {
    const FileToLoad source = openForLoading(path);
    if (source.descriptor < 0) return {LoadResult::cannotOpen, systemFailure(errno)};
    if (source.kind == FileKind::directory) return refuse(source.descriptor, LoadResult::cannotOpen, systemFailure(EISDIR));
    if (!canBeEdited(source.kind)) return refuse(source.descriptor, LoadResult::cannotOpen, {0, notEditable});

    // A file this large cannot be counted in the editor's offsets; loading a part of it
    // would let a save cut it short.
    if (source.size > std::numeric_limits<std::int32_t>::max()) {
        return refuse(source.descriptor, LoadResult::tooLarge, systemFailure(EFBIG));
    }
    // A size that cannot be taken is no size at all: nothing can be allocated for it.
    if (source.size < 0) return refuse(source.descriptor, LoadResult::noMemory, {0, sizeUnknown});
    const auto size = static_cast<std::size_t>(source.size);

    auto* bytes = allocateBlock(size);
    if (bytes == nullptr) return refuse(source.descriptor, LoadResult::noMemory, systemFailure(ENOMEM));

    if (readWhole(source, bytes) != size || hasMoreBytes(source.descriptor)) {
        releaseBlock(bytes, size);
        return refuse(source.descriptor, LoadResult::shortRead, {0, sizeMismatch});
    }
    SaveTarget target;
    if (const int located = locateForSaving(path, source.descriptor, target); located != 0) {
        releaseBlock(bytes, size);
        return refuse(source.descriptor, LoadResult::cannotOpen, lookupFailure(located));
    }
    closeFile(source.descriptor);

    file.path = path;
    file.fileBuffer = bytes;
    file.fileSize = static_cast<std::int32_t>(size);
    file.unsavedEdits = false;
    file.target = std::move(target);
    file.target.permissions = source.permissions & permissionBits;
    return {};
}

SaveReport saveFile(EditedFile& file) {
    // Never emptied first: until every byte is written, the file keeps its old bytes
    // beyond those written so far, and its length.
    int descriptor = -1;
    if (const int opened = openForSaving(file.target, descriptor); opened != 0) {
        return {SaveResult::cannotOpen, lookupFailure(opened)};
    }
    // Where the system cannot tell one file from another, a directory, FIFO or socket put
    // in the file's place is known by its kind: it takes no bytes in place.
    const FileKind kind = kindOf(descriptor);
    if (!canBeEdited(kind)) {
        closeFile(descriptor);
        return {SaveResult::cannotOpen, {0, replacedSinceLoad}};
    }

    const auto size = static_cast<std::size_t>(file.fileSize);
    errno = 0;
    if (!writeFully(descriptor, file.fileBuffer, size)) return stopWriting(descriptor, errno);

    // A regular file that grew meanwhile is cut back to the length being saved; a
    // device has no length to set and is only written in place.
    if (kind == FileKind::regular && !cutToLength(descriptor, file.fileSize)) return stopWriting(descriptor, errno);

    // The save is done only once the data is on disk. A character device has nothing
    // to synchronise and says so.
    const SyncResult synced = syncToDisk(descriptor);
    if (synced == SyncResult::failed || (synced == SyncResult::unsupported && kind != FileKind::characterDevice)) {
        return stopWriting(descriptor, errno);
    }
    if (!closeFile(descriptor)) return {SaveResult::shortWrite, systemFailure(errno)};
    return {};
}

void releaseFile(EditedFile& file) {
    releaseBlock(file.fileBuffer, static_cast<std::size_t>(file.fileSize));
    file = EditedFile{};
}

std::string_view resultMessage(LoadResult result) {
    switch (result) {
    case LoadResult::cannotOpen: return "Invalid input file";
    case LoadResult::tooLarge: return "Input file is too large: hexpage edits files below 2 GiB\n";
    case LoadResult::noMemory: return "malloc() error\n";
    case LoadResult::shortRead: return "Readed input data size is not equal to file size\n";
    case LoadResult::loaded: break;
    }
    return {};
}

std::string_view resultMessage(SaveResult result) {
    switch (result) {
    case SaveResult::cannotOpen: return "Error while writing to file";
    case SaveResult::shortWrite: return "Data written size is not equal to size of file\n";
    case SaveResult::saved: break;
    }
    return {};
}

std::string describe(const Failure& failure) {
    if (!failure.words.empty()) return std::string(failure.words);
    return std::strerror(failure.error);
}
