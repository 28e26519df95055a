// Directories opened only to find, check and create names in them, on POSIX systems: on
// Linux without needing leave to list them (directoryLinux.cpp), elsewhere opened for
// reading (directoryPosix.cpp).
#pragma once

// A descriptor of the directory at path that fstat, fstatat, openat and linkat take, or
// -1 with errno set. Closed with close.
int openDirectoryToSearch(const char* path);
