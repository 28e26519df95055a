#include "editor/files/rescue.h"

#include "console/terminal/utf8.h"
#include "editor/files/fileSystem.h"
#include "editor/files/openDescriptor.h"
#include "editor/files/transfers.h"

#include <cerrno>
#include <random>
#include <utility>

namespace {

constexpr std::string_view rescueSuffix = ".hexpage-rescue";
constexpr std::string_view partialSuffix = ".hexpage-partial-";
// What a rescue name starts with when nothing of the file's own name fits.
constexpr std::string_view nameless = "edits";
constexpr std::string_view directoryReplaced = "Its directory was replaced since the file was loaded";
constexpr std::string_view othersMayTake = "Other users may remove files in its directory";

// Enough for any number of rescues left behind by earlier runs; past it the place counts
// as refusing, so the search always ends.
constexpr int attemptsPerPlace = 1000;

// Six of 62 characters, as mkstemp makes them: too many names to make in advance. A
// random name already taken is a rare accident, tried again a few times.
constexpr std::string_view randomLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int randomLength = 6;
constexpr int randomAttempts = 100;

// Where the file's own name starts in path: after the last separator, or after a drive.
std::size_t ownNameStart(std::string_view path, const PathRules& rules) {
    std::size_t start = 0;
    if (rules.driveLetters && path.size() >= 2 && path[1] == ':') start = 2;
    const std::size_t separator = path.find_last_of(rules.separators);
    if (separator != std::string_view::npos && separator + 1 > start) start = separator + 1;
    return start;
}

// How many bytes the UTF-8 character that starts with lead has.
std::size_t characterLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
}

// name cut to at most length bytes: before the UTF-8 character the cut would split, and
// where no character is split (the name is not UTF-8 there, as Latin-1 text is not), at
// length itself, so that the cut never takes more than a character's bytes away.
std::string_view cutName(std::string_view name, std::size_t length) {
    if (name.size() <= length) return name;
    std::size_t start = length;
    while (start > 0 && length - start < 3 && isContinuationByte(name[start])) --start;
    const bool splitsCharacter = !isContinuationByte(name[start]) && start + characterLength(name[start]) > length;
    return name.substr(0, splitsCharacter ? start : length);
}

std::string randomPart() {
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, randomLetters.size() - 1);
    std::string part;
    for (int i = 0; i < randomLength; ++i) part += randomLetters[pick(source)];
    return part;
}

// The file's own name cut to leave room for tail in longestName bytes, and tail.
std::string ownRescueName(std::string_view path, std::string_view tail, std::size_t longestName,
                          const PathRules& rules) {
    const std::size_t room = longestName > tail.size() ? longestName - tail.size() : 0;
    const std::string_view kept = cutName(path.substr(ownNameStart(path, rules)), room);
    // A name must say whose rescue it is, and never be hidden behind a bare tail.
    std::string name(kept.empty() ? cutName(nameless, room) : kept);
    name += tail;
    return name;
}

// What comes before a name in directory: the file's own directory as path spells it when
// directory is empty, else directory with a separator.
std::string directoryPrefix(std::string_view path, std::string_view directory, const PathRules& rules) {
    if (directory.empty()) return std::string(path.substr(0, ownNameStart(path, rules)));
    std::string prefix(directory);
    if (rules.separators.find(prefix.back()) == std::string_view::npos) prefix += rules.joiner;
    return prefix;
}

// One place rescue files may go: the directory, held open, and what is known of it.
struct Place {
    std::string_view fallback; // empty: beside the file
    HeldDirectory directory;   // every name is made through it
    std::size_t longestName;
    const PathRules& rules;
};

std::string nameIn(const EditedFile& file, const Place& place, std::string_view tail) {
    return ownRescueName(file.target.path, tail, place.longestName, place.rules);
}

// Where the name in place is, as the user knows the directory.
std::string pathOf(const EditedFile& file, const Place& place, const std::string& name) {
    return directoryPrefix(file.target.path, place.fallback, place.rules) + name;
}

// A new file for the whole buffer: nameless where the system can make one, so that
// nothing but the whole buffer ever has a name, else under a passing name that says it is
// not whole (passing is set to it). None, with errno set, when neither can be made.
OpenDescriptor createWritten(const EditedFile& file, const Place& place, std::string& passing) {
    passing.clear();
    if (OpenDescriptor unnamed = createNamelessFile(place.directory); unnamed.isOpen()) return unnamed;
    for (int attempt = 0; attempt < randomAttempts; ++attempt) {
        passing = nameIn(file, place, partialTail(randomPart()));
        OpenDescriptor named = createPrivateFile(place.directory, passing.c_str());
        if (named.isOpen() || errno != EEXIST) return named;
    }
    return {};
}

// Gives the written file its rescue name; the name, or empty with errno set.
std::string giveName(const EditedFile& file, const Place& place, int written, const char* passing, bool random) {
    const int attempts = random ? randomAttempts : attemptsPerPlace;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = nameIn(file, place, random ? sharedRescueTail(randomPart()) : rescueTail(attempt));
        if (nameFile(written, place.directory, passing, name.c_str())) {
            syncDirectory(place.directory);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

// Writes the whole buffer to a new file in place, forced to disk, and gives it its rescue
// name there: where it is found, or empty with errno set, and nothing left under a name.
std::string keepIn(const EditedFile& file, const Place& place, bool randomName) {
    std::string passing;
    OpenDescriptor written = createWritten(file, place, passing);
    if (!written.isOpen()) return {};
    const char* passingName = passing.empty() ? nullptr : passing.c_str();
    errno = 0;
    const bool whole = writeAll(written.get(), file.fileBuffer.get(), static_cast<std::size_t>(file.fileSize)) &&
                       syncToDisk(written.get()) == SyncResult::synced;
    const std::string name = whole ? giveName(file, place, written.get(), passingName, randomName) : std::string();
    if (name.empty()) {
        // A write that stored nothing sets no errno.
        const int error = errno != 0 ? errno : EIO;
        if (passingName != nullptr) removeFile(place.directory, passingName);
        errno = error;
        return {};
    }
    std::string found = pathFoundNow(place.directory, written.get(), name.c_str(), pathOf(file, place, name));
    // What only the close brought to light may be bytes that never reached the file.
    if (!written.close()) {
        const int error = errno;
        removeFile(place.directory, name.c_str());
        errno = error;
        return {};
    }
    return found;
}

} // namespace

std::string rescueTail(int attempt) {
    std::string tail(rescueSuffix);
    if (attempt > 0) tail += '.' + std::to_string(attempt);
    return tail;
}

std::string sharedRescueTail(std::string_view random) { return std::string(rescueSuffix) + '-' + std::string(random); }

std::string partialTail(std::string_view random) { return std::string(partialSuffix) + std::string(random); }

std::string directoryOf(std::string_view path, const PathRules& rules) {
    const std::size_t start = ownNameStart(path, rules);
    if (start == 0) return ".";
    // A drive's own directory, or the root, keeps its colon or separator.
    const bool bare = start == 1 || (rules.driveLetters && start <= 3 && path[1] == ':');
    return std::string(path.substr(0, bare ? start : start - 1));
}

std::string rescueName(std::string_view path, std::string_view directory, std::string_view tail,
                       std::size_t longestName, const PathRules& rules) {
    return directoryPrefix(path, directory, rules) + ownRescueName(path, tail, longestName, rules);
}

RescueResult keepEdits(const EditedFile& file, const std::vector<std::string>& fallbackDirectories) {
    const PathRules& rules = systemPathRules();
    std::vector<std::string_view> fallbacks{std::string_view()};
    for (const std::string& directory : fallbackDirectories) {
        if (!directory.empty()) fallbacks.push_back(directory);
    }
    RescueResult result;
    for (const std::string_view fallback : fallbacks) {
        const std::string directory = fallback.empty() ? directoryOf(file.target.path, rules) : std::string(fallback);
        DirectoryFacts facts;
        const OpenDescriptor held = openDirectory(directory.c_str(), facts);
        const int openError = errno;
        const HeldDirectory directoryHeld{held.get(), directory};
        const Place place{fallback, directoryHeld, longestName(directoryHeld), rules};
        // The name it would have where only the user may write: what a refusal names.
        const std::string usualName = pathOf(file, place, nameIn(file, place, rescueTail(0)));
        std::string why;
        if (!held.isOpen()) {
            why = describe({openError, {}});
        } else if (fallback.empty() && facts.identity != file.target.directory) {
            // A directory put in the place of the file's own may be anyone's, and anywhere.
            why = directoryReplaced;
        } else if (facts.othersMayTake) {
            why = othersMayTake;
            // The user would look beside the file first, and find nothing there for a reason
            // only the permissions tell.
            if (fallback.empty()) result.notBeside = why;
        } else if (std::string kept = keepIn(file, place, facts.othersMayName); !kept.empty()) {
            result.kept = true;
            result.path = std::move(kept);
            result.reason.clear();
            return result;
        } else {
            why = describe({errno, {}});
        }
        result.path = usualName;
        result.reason = why;
    }
    return result;
}
