// Whole reads and writes, the same on every system, on the one-call reads and writes each
// system supplies (readSome, writeSome): a pipe, a terminal or a large file may move fewer
// bytes a call than asked, which is no fault.
#pragma once

#include "editor/files/fileSystem.h"

#include <cstddef>
#include <cstdint>

// Repeats step(done, left), which moves up to left bytes after the first done and says how
// many it moved, until size bytes have moved, the data ends (0) or a call fails (below 0);
// returns how many moved.
template <typename Step>
std::size_t transferAll(std::size_t size, Step step) {
    std::size_t done = 0;
    while (done < size) {
        const std::ptrdiff_t count = step(done, size - done);
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

// Reads until size bytes are in, the file ends or a read fails, from the position on;
// returns how many came, and leaves the position just after them.
inline std::size_t readAll(int descriptor, std::uint8_t* bytes, std::size_t size) {
    return transferAll(size,
                       [&](std::size_t done, std::size_t left) { return readSome(descriptor, bytes + done, left); });
}

// Writes all size bytes from the position on; false when a write fails part-way, with
// errno set by it (or 0 when a write stored nothing and said nothing).
inline bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    return transferAll(size, [&](std::size_t done, std::size_t left) {
               return writeSome(descriptor, bytes + done, left);
           }) == size;
}

// True when a read from the position still delivers something, or fails: the file grew
// after its size was taken, or holds more than it reports (as /proc files do).
inline bool hasMoreBytes(int descriptor) {
    std::uint8_t probe;
    return readSome(descriptor, &probe, 1) != 0;
}
