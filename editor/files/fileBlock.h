// The memory a file is loaded into, owned from its allocation: each system makes it as
// suits it best (see fileSystem.h's allocateBlock), and it goes back the same way, with
// the size it was made for, when its owner goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Gives a block back, as the system that made it does it, with the size it was made for.
void releaseBlock(std::uint8_t* block, std::size_t size);

struct BlockRelease {
    std::size_t size = 0;
    void operator()(std::uint8_t* block) const { releaseBlock(block, size); }
};

using FileBlock = std::unique_ptr<std::uint8_t[], BlockRelease>;
