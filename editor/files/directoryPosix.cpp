// Elsewhere a directory is opened for reading, which needs leave to list it.
#include "editor/files/directoryPosix.h"

#include <fcntl.h>

int openDirectoryToSearch(const char* path) { return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
