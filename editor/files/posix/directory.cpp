// Elsewhere a directory is opened for reading, which needs leave to list it, and every
// file is made under a name.
#include "editor/files/posix/directory.h"

#include "editor/files/fileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

OpenDescriptor openDirectoryToSearch(const char* path) {
    return OpenDescriptor(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

OpenDescriptor createNamelessFile(const HeldDirectory&) {
    errno = EOPNOTSUPP;
    return {};
}

// Rescue files are made only in directories that no one else may change, so the passing
// name still leads to the file written when the second name is linked to it.
bool nameFile(int, const HeldDirectory& directory, const char* passingName, const char* name) {
    if (passingName == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (linkat(directory.descriptor, passingName, directory.descriptor, name, 0) != 0) return false;
    unlinkat(directory.descriptor, passingName, 0);
    return true;
}

std::string directoryPathNow(int) { return {}; }
