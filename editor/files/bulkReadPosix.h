// The reads under loading on POSIX systems. A regular file goes to readRegularFile, which
// on Linux reads a large file in two halves at once (bulkReadLinux.cpp); elsewhere it is
// the plain read (bulkReadPosix.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// Reads until size bytes are in, the file ends or a read fails, from the file position
// on; returns how many came, and leaves the position just after them.
std::size_t readFully(int fd, std::uint8_t* bytes, std::size_t size);

// The same for a regular file read from its start, fastest on a large one.
std::size_t readRegularFile(int fd, std::uint8_t* bytes, std::size_t size);
