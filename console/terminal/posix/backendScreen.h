// What the POSIX backend keeps of the frames it sends to the terminal: room for the bytes
// of one, kept from frame to frame.
#pragma once

#include <string>

struct BackendScreen {
    std::string frame;
};
