// On Linux a directory may be opened only as a place (O_PATH): a directory that may be
// searched but not listed serves as well as any.
#include "editor/files/directoryPosix.h"

#include <fcntl.h>

int openDirectoryToSearch(const char* path) { return open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }
