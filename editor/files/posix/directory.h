// Directories opened only to find, check and create names in them, on POSIX systems: on
// Linux without needing leave to list them, with rescue files made there nameless until
// they are whole, and with the path a directory has now (linux/directory.cpp); elsewhere
// opened for reading, with rescue files made under a passing name, and no path to be
// learned (posix/directory.cpp). Each also makes and names rescue files (createNamelessFile
// and nameFile of fileSystem.h).
#pragma once

#include "editor/files/openDescriptor.h"

#include <string>

// A descriptor of the directory at path that fstat, fstatat, openat and linkat take, or
// none with errno set.
OpenDescriptor openDirectoryToSearch(const char* path);

// The path directory has now, wherever it was moved since it was opened; empty where the
// system does not tell.
std::string directoryPathNow(int directory);
