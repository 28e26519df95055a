/*
 * Writes the unsaved buffer to a new rescue file, trying numbered names beside the file and then
 * in the fallback directory. keepEdits walks the names rescueName builds, and writeRescue reports
 * each as kept, taken (try the next number) or refused (give up on that place).
 */
#include "editor/rescue.h"

#include "editor/fileSystem.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view rescueSuffix = ".hexpage-rescue";

// Enough for any number of rescues left behind by earlier runs; past it the place counts
// as refusing, so the search always ends.
constexpr int attemptsPerPlace = 1000;

enum class Attempt { kept, taken, refused };

std::string describeError(const std::string& path, int error) { return path + ": " + std::strerror(error); }

Attempt writeRescue(const std::string& path, const EditedFile& file, std::string& reason) {
    const int descriptor = createPrivateFile(path.c_str());
    if (descriptor < 0) {
        const int error = errno;
        reason = describeError(path, error);
        // Only a name that already exists moves on to the next number; any other failure to create
        // ends the place.
        return error == EEXIST ? Attempt::taken : Attempt::refused;
    }
    // Cleared so that a failure that sets nothing can be told apart below.
    errno = 0;
    bool whole = writeFully(descriptor, file.fileBuffer, static_cast<std::size_t>(file.fileSize)) &&
                 syncToDisk(descriptor) == SyncResult::synced;
    int error = errno;
    // A close that fails after a whole write still loses the rescue, so its errno replaces the
    // earlier one.
    if (!closeFile(descriptor) && whole) {
        whole = false;
        error = errno;
    }
    if (whole) return Attempt::kept;
    // A write that stored nothing sets no errno.
    if (error == 0) error = EIO;
    reason = describeError(path, error);
    removeFile(path.c_str());
    return Attempt::refused;
}

} // namespace

std::string rescueName(std::string_view path, std::string_view directory, int attempt) {
    std::string name;
    // Beside the file the path is kept whole: a/b.bin on attempt 2 gives a/b.bin.hexpage-rescue.2.
    if (directory.empty()) {
        name = path;
    } else {
        const std::size_t slash = path.rfind('/');
        name = std::string(directory);
        if (name.back() != '/') name += '/';
        name += path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    }
    name += rescueSuffix;
    if (attempt > 0) {
        name += '.';
        name += std::to_string(attempt);
    }
    return name;
}

RescueResult keepEdits(const EditedFile& file, std::string_view fallbackDirectory) {
    RescueResult result;
    // The empty view stands for beside the file; reason keeps the last failure when neither place
    // takes the file.
    for (const std::string_view directory : {std::string_view(), fallbackDirectory}) {
        for (int attempt = 0; attempt < attemptsPerPlace; ++attempt) {
            const std::string path = rescueName(file.path, directory, attempt);
            const Attempt outcome = writeRescue(path, file, result.reason);
            if (outcome == Attempt::kept) {
                result.kept = true;
                result.path = path;
                result.reason.clear();
                return result;
            }
            if (outcome == Attempt::refused) break;
        }
    }
    return result;
}
