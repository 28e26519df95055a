// Turns the bytes a terminal sends for a key into the keys the backend delivers (see
// keys.h). Sequences this decoder does not know, and keys held with Shift, Ctrl or Alt,
// deliver nothing at all: no byte of them ever reaches the key loop, so none can pass
// for a key of its own. Nor does the terminal's answer to a question about its cursor
// (CPR, ESC [ line ; column R), which the decoder takes and reports on its own, however
// late it comes.
//
// The decoder is pure: it holds its place in a sequence in plain data, reads no input
// and keeps no clock. The reader feeds it one byte at a time and, whenever the decoder
// holds part of a key, waits only a short while for the next byte and tells it when
// that wait ran out.
#pragma once

#include "console/terminal/keys.h"

#include <cstdint>
#include <optional>

enum class DecoderStage : std::uint8_t {
    ground,        // between keys
    escape,        // after ESC: a lone Esc, or the start of a sequence
    metaEscape,    // after ESC ESC: Esc twice, or Alt with a sequence
    csi,           // after ESC [
    linuxFunction, // after ESC [ [, the Linux console's F1 to F5
    ss3,           // after ESC O
};

struct KeyDecoder {
    DecoderStage stage = DecoderStage::ground;
    bool meta = false;      // Alt was held: the sequence came after an extra ESC
    bool unusual = false;   // a private marker, an intermediate or a stray byte: no key we know
    bool begun = false;     // some byte has followed the sequence's introducer
    int parameterCount = 0; // parameters begun so far, counting empty ones
    int parameters[2] = {0, 0};
    bool positionReported = false; // an answer came with the last byte; the reader clears it
};

// Feeds one byte that the terminal sent. An answer about the cursor sets positionReported;
// one that came right behind a lone Esc (ESC ESC [ ...), which the decoder took for Alt
// at first, delivers that Esc.
std::optional<Key> decodeByte(KeyDecoder& decoder, unsigned char byte);

// Tells the decoder that no further byte came while decoderAwaitsPause said it waits.
// An ESC it holds was the Esc key itself (Esc pressed twice counts once); a sequence
// begun with ESC [ or ESC O and left unfinished, such as Alt-[, is dropped whole and
// delivers nothing, so the next byte starts a key of its own.
std::optional<Key> decodePause(KeyDecoder& decoder);

// True while the decoder holds part of a key, which only a following byte can finish.
bool decoderAwaitsPause(const KeyDecoder& decoder);
