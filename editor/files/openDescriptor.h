// A descriptor that closes itself: every way out of a load or a save gives it back, and
// only the close whose error matters is made by hand.
#pragma once

#include "editor/files/fileSystem.h"

#include <utility>

class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~OpenDescriptor() {
        // An error here has nothing left to spoil: a save that succeeded closes by hand.
        if (descriptor_ >= 0) closeFile(descriptor_);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    int get() const { return descriptor_; }

    // Closes now; false when the system reports an error that only the close brought to light.
    bool close() { return closeFile(std::exchange(descriptor_, -1)); }

private:
    int descriptor_;
};
