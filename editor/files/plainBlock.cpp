// The block a file is loaded into, and the read of a regular file, where the system offers
// nothing faster than the plain allocation and one read after another (Windows, and POSIX
// systems other than Linux; see linux/bulkRead.cpp).
#include "editor/files/fileSystem.h"
#include "editor/files/transfers.h"

#include <new>

FileBlock allocateBlock(std::size_t size) {
    return FileBlock(new (std::nothrow) std::uint8_t[size > 0 ? size : 1], BlockRelease{size});
}

void releaseBlock(std::uint8_t* block, std::size_t) { delete[] block; }

std::size_t readRegularFile(int descriptor, std::uint8_t* bytes, std::size_t size) {
    return readAll(descriptor, bytes, size);
}
