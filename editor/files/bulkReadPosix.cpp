// The block a file is loaded into, and the read of a regular file, on POSIX systems other
// than Linux: the plain allocation and a single read.
#include "editor/files/bulkReadPosix.h"
#include "editor/files/fileSystem.h"

#include <new>

std::uint8_t* allocateBlock(std::size_t size) { return new (std::nothrow) std::uint8_t[size > 0 ? size : 1]; }

void releaseBlock(std::uint8_t* block, std::size_t) { delete[] block; }

std::size_t readRegularFile(int fd, std::uint8_t* bytes, std::size_t size) { return readFully(fd, bytes, size); }
