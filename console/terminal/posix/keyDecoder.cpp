#include "console/terminal/posix/keyDecoder.h"

namespace {

// A numeric parameter that runs on is held at four digits, more than any key needs, so
// that a runaway sequence cannot overflow.
constexpr int parameterLimit = 9999;

// A byte from @ to ~ ends a control sequence (ECMA-48).
constexpr bool isFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }

// The xterm modifier parameter: 1 (or absent) means no Shift, Alt or Ctrl.
constexpr int noModifier = 1;

using Decoded = std::optional<Key>;

Decoded nothing() { return std::nullopt; }

void startSequence(KeyDecoder& decoder, DecoderStage stage, bool meta) {
    decoder = KeyDecoder{};
    decoder.stage = stage;
    decoder.meta = meta;
    decoder.parameterCount = 1;
}

// Keys whose final byte alone names them, in CSI and SS3 form alike.
Decoded keyFromFinal(unsigned char final) {
    switch (final) {
    case 'A': return namedKey(KeyName::up);
    case 'B': return namedKey(KeyName::down);
    case 'C': return namedKey(KeyName::right);
    case 'D': return namedKey(KeyName::left);
    case 'H': return namedKey(KeyName::home);
    case 'F': return namedKey(KeyName::end);
    case 'P': return functionKey(1);
    case 'Q': return functionKey(2);
    case 'R': return functionKey(3);
    case 'S': return functionKey(4);
    default: return nothing();
    }
}

// ESC [ n ~, the VT220 editing and function keys (xterm, the Linux console, rxvt, screen).
Decoded keyFromTildeNumber(int number) {
    // The numbers that name one key stand on its line.
    // clang-format off
    switch (number) {
    case 1: case 7: return namedKey(KeyName::home);   // 7 and 8: rxvt
    case 4: case 8: return namedKey(KeyName::end);
    case 2: return namedKey(KeyName::insert);
    case 3: return namedKey(KeyName::deleteKey);
    case 5: return namedKey(KeyName::pageUp);
    case 6: return namedKey(KeyName::pageDown);
    case 11: case 12: case 13: case 14: case 15: return functionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return functionKey(number - 11);
    case 23: case 24: return functionKey(number - 12);
    default: return nothing();
    }
    // clang-format on
}

bool plain(const KeyDecoder& decoder) { return !decoder.meta && !decoder.unusual && decoder.parameterCount <= 2; }

// CPR: a line and a column, and R. xterm sends Shift, Ctrl and Alt with F3 in this form
// too (ESC [ 1 ; 5 R), which delivers nothing either way.
bool isPositionReport(const KeyDecoder& decoder, unsigned char final) {
    return final == 'R' && !decoder.unusual && decoder.parameterCount == 2;
}

Decoded finishCsi(const KeyDecoder& decoder, unsigned char final) {
    if (!plain(decoder)) return nothing();
    // xterm puts the modifier second: ESC [ 1 ; 5 A is Ctrl-Up.
    if (decoder.parameterCount == 2 && decoder.parameters[1] > noModifier) return nothing();
    const int number = decoder.parameters[0];
    if (final == '~') return keyFromTildeNumber(number);
    // ESC [ 2 A would be a count, not a key; rxvt's ESC [ 2 $ and ESC [ 2 ^ are
    // Shift and Ctrl forms, and land here as unknown finals.
    if (number > noModifier) return nothing();
    return keyFromFinal(final);
}

Decoded finishSs3(const KeyDecoder& decoder, unsigned char final) {
    if (!plain(decoder)) return nothing();
    // Older xterms send the modifier as the only parameter: ESC O 5 A.
    const int modifier = decoder.parameters[decoder.parameterCount - 1];
    if (modifier > noModifier) return nothing();
    return keyFromFinal(final);
}

// Parameter bytes, shared by CSI and SS3. Returns false for a byte that is not one.
bool takeParameterByte(KeyDecoder& decoder, unsigned char byte) {
    if (byte >= '0' && byte <= '9') {
        if (decoder.parameterCount <= 2) {
            int& value = decoder.parameters[decoder.parameterCount - 1];
            value = value * 10 + (byte - '0');
            if (value > parameterLimit) value = parameterLimit;
        }
    } else if (byte == ';' || byte == ':') {
        if (decoder.parameterCount <= 2) ++decoder.parameterCount;
    } else if (byte >= '<' && byte <= '?') {
        decoder.unusual = true; // private marker: a report, never a key
    } else {
        return false;
    }
    decoder.begun = true;
    return true;
}

Decoded decodeCsi(KeyDecoder& decoder, unsigned char byte) {
    if (byte == '[' && !decoder.begun) {
        decoder.stage = DecoderStage::linuxFunction;
        return nothing();
    }
    if (takeParameterByte(decoder, byte)) return nothing();
    // rxvt ends Shift-modified keys with $, which elsewhere would be an intermediate.
    if (isFinalByte(byte) || byte == '$') {
        const KeyDecoder finished = decoder;
        decoder = KeyDecoder{};
        if (isPositionReport(finished, byte)) {
            decoder.positionReported = true;
            // A terminal sends an answer whole, never after an Alt: the ESC before it was
            // the Esc key.
            return finished.meta ? plainKey(escapeByte) : nothing();
        }
        return finishCsi(finished, byte);
    }
    decoder.unusual = true; // an intermediate, or a control byte inside the sequence
    decoder.begun = true;
    return nothing();
}

Decoded decodeSs3(KeyDecoder& decoder, unsigned char byte) {
    if (takeParameterByte(decoder, byte)) return nothing();
    if (isFinalByte(byte)) {
        const KeyDecoder finished = decoder;
        decoder = KeyDecoder{};
        return finishSs3(finished, byte);
    }
    decoder.unusual = true;
    decoder.begun = true;
    return nothing();
}

Decoded decodeLinuxFunction(KeyDecoder& decoder, unsigned char byte) {
    const bool meta = decoder.meta;
    decoder = KeyDecoder{};
    if (meta || byte < 'A' || byte > 'E') return nothing();
    return functionKey(byte - 'A' + 1);
}

} // namespace

std::optional<Key> decodeByte(KeyDecoder& decoder, unsigned char byte) {
    // An ESC inside an unfinished sequence starts a new one: the old one was cut off,
    // and what follows belongs to the new key.
    if (byte == escapeByte && decoder.stage != DecoderStage::ground && decoder.stage != DecoderStage::escape) {
        const bool escapeTwice = decoder.stage == DecoderStage::metaEscape;
        decoder = KeyDecoder{};
        decoder.stage = DecoderStage::escape;
        return escapeTwice ? plainKey(escapeByte) : nothing();
    }
    switch (decoder.stage) {
    case DecoderStage::ground:
        if (byte == escapeByte) {
            decoder.stage = DecoderStage::escape;
            return nothing();
        }
        return plainKey(byte);
    case DecoderStage::escape:
    case DecoderStage::metaEscape: {
        const bool meta = decoder.stage == DecoderStage::metaEscape;
        if (byte == '[') {
            startSequence(decoder, DecoderStage::csi, meta);
        } else if (byte == 'O') {
            startSequence(decoder, DecoderStage::ss3, meta);
        } else if (byte == escapeByte) {
            decoder.stage = DecoderStage::metaEscape;
        } else {
            // Alt with a plain key (ESC x). Esc pressed twice and followed at once
            // by another key still means Esc.
            decoder = KeyDecoder{};
            return meta ? plainKey(escapeByte) : nothing();
        }
        return nothing();
    }
    case DecoderStage::csi: return decodeCsi(decoder, byte);
    case DecoderStage::ss3: return decodeSs3(decoder, byte);
    case DecoderStage::linuxFunction: return decodeLinuxFunction(decoder, byte);
    }
    return nothing();
}

std::optional<Key> decodePause(KeyDecoder& decoder) {
    const bool escapeAlone = decoder.stage == DecoderStage::escape || decoder.stage == DecoderStage::metaEscape;
    decoder = KeyDecoder{};
    return escapeAlone ? plainKey(escapeByte) : nothing();
}

bool decoderAwaitsPause(const KeyDecoder& decoder) { return decoder.stage != DecoderStage::ground; }
