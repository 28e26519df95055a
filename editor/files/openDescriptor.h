// A descriptor that closes itself: every file call that opens something gives one, so
// every way out of a load, a save or a rescue gives it back, and only the close whose
// error matters is made by hand.
#pragma once

#include <cerrno>
#include <utility>

// Closes a descriptor, as each system's file layer does it. False when the system reports
// an error that only the close brought to light.
bool closeFile(int descriptor);

class OpenDescriptor {
public:
    OpenDescriptor() = default;
    // Takes descriptor over; a negative one is none, as an open that failed returns.
    explicit OpenDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~OpenDescriptor() { closeQuietly(); }
    OpenDescriptor(OpenDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    OpenDescriptor& operator=(OpenDescriptor&& other) noexcept {
        if (this != &other) {
            closeQuietly();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    // Lent, never given: the descriptor stays this one's to close.
    int get() const { return descriptor_; }

    // Closes now; false when the system reports an error that only the close brought to light.
    bool close() { return closeFile(std::exchange(descriptor_, -1)); }

private:
    // A descriptor given back on the way out of a failure leaves errno as that failure set
    // it, for the caller to report; a close error there has nothing left to spoil, since a
    // save that succeeded closes by hand.
    void closeQuietly() noexcept {
        if (descriptor_ < 0) return;
        const int error = errno;
        closeFile(std::exchange(descriptor_, -1));
        errno = error;
    }

    int descriptor_ = -1;
};
