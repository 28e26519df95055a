// What the POSIX backend keeps for one run, in the Terminal: how its frames are paced (see
// framePacing) and room for the bytes of one, kept from frame to frame; the bytes the
// terminal has typed and the key read has not yet taken, with the decoder's place in the
// key they belong to; and what the prompt watches the terminal for while a value comes
// from elsewhere.
#pragma once

#include "console/terminal/posix/framePacing.h"
#include "console/terminal/posix/keyDecoder.h"

#include <chrono>
#include <cstddef>
#include <string>

// Bytes read from the terminal and not yet taken: as much as a terminal's own input
// queue holds, so one read takes all it has.
struct TypedBytes {
    unsigned char bytes[4096];
    std::size_t start = 0;
    std::size_t end = 0;
};

// What the terminal is watched for while a value comes from elsewhere: Esc, known for one
// only by the pause after it, which may last across many reads of standard input. So the
// decoder, and when its last byte came, are kept from one look to the next for as long as
// the prompt is up, as is how often standard input was asked for.
struct PromptWatch {
    KeyDecoder decoder;
    std::chrono::steady_clock::time_point lastByte;
    int looks = 0;
};

struct BackendState {
    FramePacing pacing;
    std::string frame;
    TypedBytes typed;
    KeyDecoder keyDecoder;
    PromptWatch promptWatch;
};
