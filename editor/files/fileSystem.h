// The few file operations that loading and saving are built from, one implementation per
// kind of system. None of them writes a message or decides what a failure means: each says
// what happened, and the file buffer, shared by every system, takes it from there.
#pragma once

#include "editor/files/fileBlock.h"
#include "editor/files/openDescriptor.h"
#include "editor/files/pathRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What an open file is, in the terms loading and saving care about.
enum class FileKind {
    regular,         // has a length of its own, which a save sets
    characterDevice, // a terminal, /dev/zero and the like; may have nothing to synchronise
    otherDevice,     // any other kind that is read and written in place, a disk say
    directory,
    stream,  // a FIFO or a socket: bytes that pass once
    unknown, // its kind could not be learned
};

// Failures are told by error numbers: errno's, as the system sets them, or these of
// hexpage's own, for what the system knows and errno cannot say; below 0, so that none is
// ever one of errno's. fileBuffer.h puts every one in words.
// Something else stands where the loaded file was (another file, a link, another
// directory): what finding it again may come to, besides being found and errno's.
inline constexpr int fileReplaced = -1;
// Windows: another program holds the file open and shares it with no one, or has locked
// the part being written, or its read-only attribute is set; or the path names one of
// the system's devices (CON, AUX, ...: the name a device takes in every folder).
inline constexpr int fileInUse = -2;
inline constexpr int fileLocked = -3;
inline constexpr int fileReadOnly = -4;
inline constexpr int deviceName = -5;

// A file opened for loading, what it is, and the size a seek to its end reported.
struct FileToLoad {
    OpenDescriptor descriptor; // none when the path could not be opened
    FileKind kind = FileKind::unknown;
    std::int64_t size = -1;        // -1 when no size can be taken
    std::uint32_t permissions = 0; // its permission bits, for a save that must create it again
};

// Opens path for reading without waiting for a writer, so that a FIFO cannot hold the
// program up; reads from it then wait as usual. None, with errno set, when it cannot.
OpenDescriptor openToRead(const char* path);

// The permission bits of the open file, for a save that must create it again.
std::uint32_t permissionsOf(int descriptor);

// The size a seek to the end of the open file reports, or -1 when it cannot be taken;
// the position is back at the start either way.
std::int64_t sizeBySeeking(int descriptor);

// One read or write of at most size bytes, as the system does it: the count moved, 0 at
// the end of the data (a read), or -1 with errno set. An interrupted call is made again.
std::ptrdiff_t readSome(int descriptor, std::uint8_t* bytes, std::size_t size);
std::ptrdiff_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t size);

// Reads a regular file from its start until size bytes are in, it ends or a read fails,
// as fast as the system allows; returns how many came, with the position just after them.
std::size_t readRegularFile(int descriptor, std::uint8_t* bytes, std::size_t size);

// A block of at least size bytes (one, for an empty file), or none when there is no
// memory for it.
FileBlock allocateBlock(std::size_t size);

// What tells one file from another whatever its names: the device (or volume) it is on,
// its number there, and its type, since a number freed by a deleted file is soon given to
// the next one made, a directory or a FIFO as well.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::uint32_t type = 0;
    bool operator==(const FileIdentity&) const = default;
};

// How a save finds again the file that was loaded, as loading learned it. Every save
// writes that file and no other, or creates it again when nothing is left in its place.
struct SaveTarget {
    // The file's own path. A symbolic link named on the command line was resolved at load
    // to the file it led to, so the link itself may change since without effect.
    std::string path;
    FileIdentity file;             // the file loaded, or the one a save created again since
    FileIdentity directory;        // the directory that held it at load, where the system can tell
    std::uint32_t permissions = 0; // for a file created again
};

// Learns, for later saves, where the file that descriptor holds open lives: path, as
// opened for loading, must still lead to it. Gives 0, an error number or fileReplaced.
int locateForSaving(const char* path, int descriptor, SaveTarget& target);

// Opens the file target names for writing in place, never following a link put in its
// place: the file keeps its bytes and length until they are written over. When nothing is
// in its place any more it is created again, with exactly target's permissions, and
// target then names the new file. Never waits, not even for a FIFO put in the file's
// place. None, with errno set to an error number or fileReplaced, when it cannot.
OpenDescriptor openForSaving(SaveTarget& target);

// True unless nothing at all is named path. A dangling link counts as there: opening it
// reports the file as invalid, which is truer than taking its name for something else.
bool nameTaken(const char* path);

// ---- Rescue files ----------------------------------------------------------------------
// Made only through a directory held open: whatever is put at its path after it was opened
// and examined, every name is made in the directory that was examined.

// What a directory that rescue files may go in is, as far as the system tells.
struct DirectoryFacts {
    FileIdentity identity;     // all zero where the system does not say
    bool othersMayName = true; // users other than this one may make names in it
    // and may take this user's files out of it, or put others in their place (there is no
    // sticky bit to keep them from it)
    bool othersMayTake = true;
};

// Opens directory for rescue files and learns what it is. None, with errno set, when it
// cannot.
OpenDescriptor openDirectory(const char* directory, DirectoryFacts& facts);

// A directory openDirectory opened, lent by the descriptor that owns it, and the path it
// was opened by. POSIX systems make every name through the descriptor; Windows by the
// path, since the directory, held open without leave to delete it, can be neither removed
// nor renamed meanwhile.
struct HeldDirectory {
    int descriptor = -1;
    std::string_view path;
};

// A new file in directory that only its owner may read and write, open for writing and
// with no name at all: it goes with its descriptor unless nameFile names it. None, with
// errno set, where the system or the file system cannot make one, or the directory
// refuses it.
OpenDescriptor createNamelessFile(const HeldDirectory& directory);

// Creates name in directory as a new file that only its owner may read and write, never
// following a link and never opening a file already there. None, with errno set (EEXIST
// when the name is taken), when it cannot.
OpenDescriptor createPrivateFile(const HeldDirectory& directory, const char* name);

// Gives the file open as descriptor, made in directory by one of the two above (under
// passingName, or nameless when that is nullptr), the name in directory, never replacing
// anything there: the name leads to the file written through descriptor, and the passing
// name goes. False, with errno set (EEXIST when name is taken), and nothing changed.
bool nameFile(int descriptor, const HeldDirectory& directory, const char* passingName, const char* name);

// Removes name from directory; errors are ignored, since this only tidies up after a failure.
void removeFile(const HeldDirectory& directory, const char* name);

// Makes the names last made in directory survive a crash, where the system allows it;
// the files' own bytes are each synchronised on their own.
void syncDirectory(const HeldDirectory& directory);

// The longest name, in bytes, that a file in directory may have (any directory's, when
// none is open).
std::size_t longestName(const HeldDirectory& directory);

// Where the file open as descriptor, named name in directory, is found now: path, made
// for it from the directory's path as it was given, when that still leads to it; else,
// where the system can tell, the path the directory has now, with name; else path.
std::string pathFoundNow(const HeldDirectory& directory, int descriptor, const char* name, const std::string& path);

// The user's home directory, or nullptr when none is named.
const char* homeDirectory();

// Where temporary files go: $TMPDIR, or the system's usual place.
const char* temporaryDirectory();

// True when standard error goes where standard output goes: the same terminal or file.
bool standardErrorSharesOutput();

// How paths are spelled on this system.
const PathRules& systemPathRules();

FileKind kindOf(int descriptor);

// Sets the length of a regular file, dropping whatever lies beyond it.
bool cutToLength(int descriptor, std::int64_t length);

enum class SyncResult {
    synced,      // everything written is on the storage device
    unsupported, // the file is of a kind that cannot be synchronised
    failed,
};
SyncResult syncToDisk(int descriptor);
