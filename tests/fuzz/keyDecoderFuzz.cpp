// Any stream of bytes, with the Esc wait running out anywhere: the decoder never crashes,
// never delivers Esc for a sequence begun with ESC [ or ESC O (a wait that runs out
// inside one drops it) but for the ESC before a cursor report that came right behind it,
// delivers a named key only as it finishes a sequence, never lets a byte of a
// sequence out as a key, and tells every cursor report (ESC [ line ; column R) and no
// other sequence as one.
//
// The first eight bytes of an input choose where the waits run out; the rest is what
// the terminal sent.

#include "console/terminal/posix/keyDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Where sequences begin and end, written plainly and apart from the decoder: after
// ESC [ or ESC O every byte belongs to the sequence up to its final byte (@ to ~, or $
// for a CSI), the Linux console's ESC [ [ takes one byte more, and an ESC starts anew.
// After a lone ESC, the next byte is either an introducer or part of an Alt chord.
struct Extent {
    enum Stage { ground, escape, escapeTwice, csiFirst, csi, ss3, linuxFunction } stage = ground;
    bool introducerSeen = false; // the most recent ESC was followed by [ or O
    // Of a CSI: begun after ESC ESC; separators between numbers; anything but digits and
    // separators before its final byte; and, once it ends, whether it was a cursor report.
    bool afterEscapeTwice = false;
    int separators = 0;
    bool unusual = false;
    bool report = false;
};

enum class Role { plain, opensOrContinues, ends };

Role advance(Extent& extent, unsigned char byte) {
    const bool final = byte >= 0x40 && byte <= 0x7e;
    if (byte == escapeByte && extent.stage != Extent::ground && extent.stage != Extent::escape) {
        extent = {Extent::escape, false};
        return Role::opensOrContinues;
    }
    switch (extent.stage) {
    case Extent::ground:
        if (byte != escapeByte) return Role::plain;
        extent = {Extent::escape, false};
        return Role::opensOrContinues;
    case Extent::escape:
    case Extent::escapeTwice:
        if (byte == '[' || byte == 'O') {
            const bool afterEscapeTwice = extent.stage == Extent::escapeTwice;
            extent = {byte == '[' ? Extent::csiFirst : Extent::ss3, true};
            extent.afterEscapeTwice = afterEscapeTwice;
            return Role::opensOrContinues;
        }
        if (byte == escapeByte) {
            extent.stage = Extent::escapeTwice;
            return Role::opensOrContinues;
        }
        extent.stage = Extent::ground;
        return Role::ends;
    case Extent::csiFirst:
        if (byte == '[') {
            extent.stage = Extent::linuxFunction;
            return Role::opensOrContinues;
        }
        extent.stage = Extent::csi;
        [[fallthrough]];
    case Extent::csi:
        if (final || byte == '$') {
            extent.stage = Extent::ground;
            extent.report = byte == 'R' && !extent.unusual && extent.separators == 1;
            return Role::ends;
        }
        if (byte == ';' || byte == ':') {
            ++extent.separators;
        } else if (byte < '0' || byte > '9') {
            extent.unusual = true;
        }
        return Role::opensOrContinues;
    case Extent::ss3:
        if (final) {
            extent.stage = Extent::ground;
            return Role::ends;
        }
        return Role::opensOrContinues;
    case Extent::linuxFunction: extent.stage = Extent::ground; return Role::ends;
    }
    return Role::plain;
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t pauses = 0;
    const std::size_t maskSize = size < sizeof pauses ? size : sizeof pauses;
    std::memcpy(&pauses, data, maskSize);
    data += maskSize;
    size -= maskSize;

    KeyDecoder decoder;
    Extent extent;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = data[i];
        extent.report = false;
        const Role role = advance(extent, byte);
        const std::optional<Key> key = decodeByte(decoder, byte);
        const Key escape = plainKey(escapeByte);

        check(decoder.positionReported == extent.report);
        decoder.positionReported = false;
        if (key && key->name == KeyName::plain && *key != escape) {
            check(role == Role::plain && key->byte == byte); // nothing of a sequence leaks
        }
        if (key == escape) check(!extent.introducerSeen || (extent.report && extent.afterEscapeTwice));
        if (extent.report) check(!key || key == escape);
        if (key && key->name != KeyName::plain) {
            check(role == Role::ends);
            check(key->name >= KeyName::up && key->name <= KeyName::f12 && key->byte == 0);
        }
        if (role == Role::plain) check(key == plainKey(byte));

        if ((pauses >> (i % 64)) & 1) {
            // The decoder waits exactly while a key is unfinished; the wait running out
            // gives Esc for an ESC held alone, and drops a sequence whole.
            const bool waiting = decoderAwaitsPause(decoder);
            check(waiting == (extent.stage != Extent::ground));
            const bool escapeAlone = extent.stage == Extent::escape || extent.stage == Extent::escapeTwice;
            const std::optional<Key> paused = decodePause(decoder);
            check(paused.has_value() == escapeAlone);
            if (paused) check(paused == escape && !extent.introducerSeen);
            check(!decoderAwaitsPause(decoder));
            extent.stage = Extent::ground;
        }
    }
    return 0;
}
