// The file being edited, held whole in memory: loading it and writing it back. Both
// report what happened; the caller writes the message.
#pragma once

#include "editor/files/fileBlock.h"
#include "editor/files/fileSystem.h"

#include <cstdint>
#include <string>
#include <string_view>

struct EditedFile {
    // As given on the command line: the name the user knows, which messages show. Saves go
    // by target, which loading found from it.
    std::string path;
    FileBlock fileBuffer; // exactly fileSize bytes, in file order
    std::int32_t fileSize = 0;
    // A byte changed by value entry since the load or the last successful save: whatever
    // ends the program, short of the user's own Esc, must keep the buffer first.
    bool unsavedEdits = false;
    SaveTarget target; // the file every save writes, found again by what loading learned
};

enum class LoadResult {
    loaded,
    cannotOpen,  // missing, unreadable, or nothing with a length and stable contents
    tooLarge,    // 2 GiB or more
    sizeUnknown, // no size could be taken, so no block can be made for it
    noMemory,    // no block for it
    shortRead,   // fewer or more bytes than the size it reports
};

enum class SaveResult {
    saved,
    cannotOpen, // not the file that was loaded any more, or it refuses to be written
    shortWrite, // a write stopped part-way
    notOnDisk,  // every byte was written, but the cut to length, the sync or the close failed
};

// Why loading or saving failed, for the user: an error number (the system's, or one of
// hexpage's own, see fileSystem.h), or hexpage's own words where there is none to give.
struct Failure {
    int error = 0;
    std::string_view words;
};

struct LoadReport {
    LoadResult result = LoadResult::loaded;
    Failure failure;
};

struct SaveReport {
    SaveResult result = SaveResult::saved;
    Failure failure;
};

// Reads the file at path whole into file, which keeps its own copy of path. Unless loaded,
// file is left as it was.
LoadReport loadFile(const char* path, EditedFile& file);

// Writes all fileSize bytes back over the file that was loaded, in place, and forces them
// to disk; when nothing is left where it was, creates it again with the permissions it was
// loaded with, less set-user-ID, set-group-ID and sticky. Anything else found there is
// refused and left as it is. The file is never shorter than fileSize while this runs, and
// a failure leaves every byte not yet written as it was.
SaveReport saveFile(EditedFile& file);

// What to tell the user about a result, a line end included where one belongs; empty
// for loaded and saved.
std::string_view resultMessage(LoadResult result);
std::string_view resultMessage(SaveResult result);

// The reason in words, as the system's error messages read.
std::string describe(const Failure& failure);
