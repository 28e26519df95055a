#include "editor/files/rescue.h"

#include "editor/files/fileSystem.h"
#include "editor/files/transfers.h"

#include <cerrno>
#include <random>

namespace {

constexpr std::string_view rescueSuffix = ".hexpage-rescue";
constexpr std::string_view partialSuffix = ".hexpage-partial-";
constexpr std::string_view directoryReplaced = "Its directory was replaced since the file was loaded";

// Enough for any number of rescues left behind by earlier runs; past it the place counts
// as refusing, so the search always ends.
constexpr int attemptsPerPlace = 1000;

// Six of 62 characters, as mkstemp makes them: too many names to make in advance. A
// random name already taken is a rare accident, tried again a few times.
constexpr std::string_view randomLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int randomLength = 6;
constexpr int randomAttempts = 100;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Where the file's own name starts in path: after the last separator, or after a drive.
std::size_t ownNameStart(std::string_view path, const PathRules& rules) {
    std::size_t start = 0;
    if (rules.driveLetters && path.size() >= 2 && path[1] == ':') start = 2;
    const std::size_t separator = path.find_last_of(rules.separators);
    if (separator != std::string_view::npos && separator + 1 > start) start = separator + 1;
    return start;
}

// name cut to at most length bytes, at the start of a character.
std::string_view cutName(std::string_view name, std::size_t length) {
    if (name.size() <= length) return name;
    while (length > 0 && isContinuationByte(name[length])) --length;
    return name.substr(0, length);
}

std::string randomPart() {
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, randomLetters.size() - 1);
    std::string part;
    for (int i = 0; i < randomLength; ++i) part += randomLetters[pick(source)];
    return part;
}

// One place rescue files may go, and what is known of it.
struct Place {
    std::string_view fallback; // empty: beside the file
    std::string directory;
    std::size_t longestName;
    const PathRules& rules;
};

std::string nameIn(const EditedFile& file, const Place& place, std::string_view tail) {
    return rescueName(file.target.path, place.fallback, tail, place.longestName, place.rules);
}

// Writes the whole buffer to a new file under a passing name and forces it to disk; its
// name, or empty with errno set.
std::string writeWhole(const EditedFile& file, const Place& place) {
    for (int attempt = 0; attempt < randomAttempts; ++attempt) {
        std::string path = nameIn(file, place, partialTail(randomPart()));
        const int descriptor = createPrivateFile(path.c_str());
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return {};
        errno = 0;
        bool whole = writeAll(descriptor, file.fileBuffer.get(), static_cast<std::size_t>(file.fileSize)) &&
                     syncToDisk(descriptor) == SyncResult::synced;
        int error = errno;
        if (!closeFile(descriptor) && whole) {
            whole = false;
            error = errno;
        }
        if (whole) return path;
        removeFile(path.c_str());
        // A write that stored nothing sets no errno.
        errno = error != 0 ? error : EIO;
        return {};
    }
    return {};
}

// Gives the written file its rescue name; the name, or empty with errno set.
std::string giveName(const EditedFile& file, const Place& place, const std::string& written, bool shared) {
    const int attempts = shared ? randomAttempts : attemptsPerPlace;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string path = nameIn(file, place, shared ? sharedRescueTail(randomPart()) : rescueTail(attempt));
        if (renameWithoutReplacing(written.c_str(), path.c_str())) {
            syncDirectory(place.directory.c_str());
            return path;
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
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
    const std::size_t start = ownNameStart(path, rules);
    const std::size_t room = longestName > tail.size() ? longestName - tail.size() : 0;
    std::string name;
    if (directory.empty()) {
        name = path.substr(0, start);
    } else {
        name = directory;
        if (rules.separators.find(name.back()) == std::string_view::npos) name += rules.joiner;
    }
    name += cutName(path.substr(start), room);
    name += tail;
    return name;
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
        const Place place{fallback, directory, longestName(directory.c_str()), rules};
        // The name it would have where only the user may write: what a refusal names.
        const std::string usualName = nameIn(file, place, rescueTail(0));
        DirectoryFacts facts;
        if (const int error = examineDirectory(directory.c_str(), facts); error != 0) {
            result = {false, usualName, describe({error, {}})};
            continue;
        }
        // A directory put in the place of the file's own may be anyone's, and anywhere.
        if (fallback.empty() && facts.identity != file.target.directory) {
            result = {false, usualName, std::string(directoryReplaced)};
            continue;
        }
        const bool shared = facts.shared;
        const std::string written = writeWhole(file, place);
        if (written.empty()) {
            result = {false, usualName, describe({errno, {}})};
            continue;
        }
        const std::string named = giveName(file, place, written, shared);
        if (named.empty()) {
            result = {false, usualName, describe({errno, {}})};
            removeFile(written.c_str());
            continue;
        }
        result = {true, named, {}};
        return result;
    }
    return result;
}
