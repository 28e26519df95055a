#include "editor/fileBuffer.h"

#include "editor/fileSystem.h"

#include <cstddef>
#include <limits>

namespace {

// Only something with a length and stable contents can be edited in place.
bool canBeEdited(FileKind kind) {
    return kind == FileKind::regular || kind == FileKind::characterDevice || kind == FileKind::otherDevice;
}

LoadResult refuse(int descriptor, LoadResult result) {
    closeFile(descriptor);
    return result;
}

SaveResult stopWriting(int descriptor) {
    closeFile(descriptor);
    return SaveResult::shortWrite;
}

} // namespace

LoadResult loadFile(const char* path, EditedFile& file) {
    const FileToLoad source = openForLoading(path);
    if (source.descriptor < 0) return LoadResult::cannotOpen;
    if (!canBeEdited(source.kind)) return refuse(source.descriptor, LoadResult::cannotOpen);

    // A file this large cannot be counted in the editor's offsets; loading a part of it
    // would let a save cut it short.
    if (source.size > std::numeric_limits<std::int32_t>::max()) return refuse(source.descriptor, LoadResult::tooLarge);
    // A size that cannot be taken is no size at all: nothing can be allocated for it.
    if (source.size < 0) return refuse(source.descriptor, LoadResult::noMemory);
    const auto size = static_cast<std::size_t>(source.size);

    auto* bytes = allocateBlock(size);
    if (bytes == nullptr) return refuse(source.descriptor, LoadResult::noMemory);

    if (readWhole(source, bytes) != size || hasMoreBytes(source.descriptor)) {
        releaseBlock(bytes, size);
        return refuse(source.descriptor, LoadResult::shortRead);
    }
    closeFile(source.descriptor);

    file.path = path;
    file.fileBuffer = bytes;
    file.fileSize = static_cast<std::int32_t>(size);
    file.unsavedEdits = false;
    file.loadedPermissions = source.permissions;
    return LoadResult::loaded;
}

SaveResult saveFile(const EditedFile& file) {
    // Never emptied first: until every byte is written, the file keeps its old bytes
    // beyond those written so far, and its length. A file deleted meanwhile comes back
    // with the permissions it was loaded with.
    const int descriptor = openForSaving(file.path, file.loadedPermissions);
    if (descriptor < 0) return SaveResult::cannotOpen;
    // A directory, FIFO or socket put in the file's place takes no bytes in place.
    const FileKind kind = kindOf(descriptor);
    if (!canBeEdited(kind)) {
        closeFile(descriptor);
        return SaveResult::cannotOpen;
    }

    const auto size = static_cast<std::size_t>(file.fileSize);
    if (!writeFully(descriptor, file.fileBuffer, size)) return stopWriting(descriptor);

    // A regular file that grew meanwhile is cut back to the length being saved; a
    // device has no length to set and is only written in place.
    if (kind == FileKind::regular && !cutToLength(descriptor, file.fileSize)) return stopWriting(descriptor);

    // The save is done only once the data is on disk. A character device has nothing
    // to synchronise and says so.
    const SyncResult synced = syncToDisk(descriptor);
    if (synced == SyncResult::failed || (synced == SyncResult::unsupported && kind != FileKind::characterDevice)) {
        return stopWriting(descriptor);
    }
    if (!closeFile(descriptor)) return SaveResult::shortWrite;
    return SaveResult::saved;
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
