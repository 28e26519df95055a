// The file being edited, held whole in memory: loading it and writing it back. Both
// report what happened; the caller writes the message.
#pragma once

#include <cstdint>
#include <string_view>

struct EditedFile {
    const char* path = nullptr;          // as given on the command line; every save reopens it
    std::uint8_t* fileBuffer = nullptr;  // exactly fileSize bytes, in file order
    std::int32_t fileSize = 0;
    // A byte changed by value entry since the load or the last successful save: whatever
    // ends the program, short of the user's own Esc, must keep the buffer first.
    bool unsavedEdits = false;
    std::uint32_t loadedPermissions = 0;  // a file deleted meanwhile is saved with these again
};

enum class LoadResult {
    loaded,
    cannotOpen,  // missing, unreadable, or nothing with a length and stable contents
    tooLarge,    // 2 GiB or more
    noMemory,    // no block for it, or no size to make one
    shortRead,   // fewer or more bytes than the size it reports
};

enum class SaveResult {
    saved,
    cannotOpen,
    shortWrite,  // a write, the cut to length, the sync or the close failed
};

// Reads the file at path whole into file. Unless loaded, the file is then not held.
LoadResult loadFile(const char* path, EditedFile& file);

// Writes all fileSize bytes back over the file, in place, and forces them to disk.
// The file is never shorter than fileSize while this runs, and a failure leaves every
// byte not yet written as it was.
SaveResult saveFile(const EditedFile& file);

// Gives back the memory of a loaded file.
void releaseFile(EditedFile& file);

// What to tell the user about a result, a line end included where one belongs; empty
// for loaded and saved.
std::string_view resultMessage(LoadResult result);
std::string_view resultMessage(SaveResult result);
