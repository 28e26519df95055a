// On Linux a directory may be opened only as a place (O_PATH): a directory that may be
// searched but not listed serves as well as any. A file may be made in it with no name
// (O_TMPFILE), and named later through its descriptor, which /proc/self/fd shows as a
// link to the file itself: a name given so leads to the very file written, whatever was
// done meanwhile to any name, and a file cut short by a kill leaves nothing behind.
#include "editor/files/posix/directory.h"

#include "editor/files/fileSystem.h"

#include <cerrno>
#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where /proc shows the descriptor as a link to its file.
std::string procLink(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

} // namespace

OpenDescriptor openDirectoryToSearch(const char* path) {
    return OpenDescriptor(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

OpenDescriptor createNamelessFile(const HeldDirectory& directory) {
    // Without /proc such a file could never be named: it is made under a name instead.
    if (access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return {};
    }
    OpenDescriptor descriptor(
        openat(directory.descriptor, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR));
    // The umask may have narrowed the mode.
    if (descriptor.isOpen() && fchmod(descriptor.get(), S_IRUSR | S_IWUSR) != 0) return {};
    return descriptor;
}

bool nameFile(int descriptor, const HeldDirectory& directory, const char* passingName, const char* name) {
    if (linkat(AT_FDCWD, procLink(descriptor).c_str(), directory.descriptor, name, AT_SYMLINK_FOLLOW) != 0) {
        // No /proc (a file made nameless is only made where there is one): by the passing
        // name, in a directory that no one else may change.
        if (errno != ENOENT || passingName == nullptr) return false;
        if (linkat(directory.descriptor, passingName, directory.descriptor, name, 0) != 0) return false;
    }
    if (passingName != nullptr) unlinkat(directory.descriptor, passingName, 0);
    return true;
}

std::string directoryPathNow(int directory) {
    char path[PATH_MAX];
    const ssize_t length = readlink(procLink(directory).c_str(), path, sizeof path);
    // Nothing, or not a path: /proc is missing, or the directory was removed.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof path || path[0] != '/') return {};
    const std::string now(path, static_cast<std::size_t>(length));
    return now.ends_with(" (deleted)") ? std::string() : now;
}
