// What the POSIX backend keeps of the frames it sends to the terminal: how they are paced
// (see framePacing), and room for the bytes of one, kept from frame to frame.
#pragma once

#include "console/terminal/posix/framePacing.h"

#include <string>

struct BackendScreen {
    FramePacing pacing;
    std::string frame;
};
