#include "console/terminal/tokenScanner.h"

#include "console/terminal/backend.h"

namespace {

TokenInput standardInput;

// The next byte of input without taking it; -1 at the end of input.
int peekInput(TokenInput& input, InputSupply supply) {
    if (input.start == input.end) {
        const std::size_t count = supply(input.bytes, sizeof input.bytes);
        if (count == 0) return -1;
        input.start = 0;
        input.end = count;
    }
    return input.bytes[input.start];
}

bool isTokenSpace(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// A token is read no further than a terminal's line holds: one that goes on (as /dev/zero
// does) ends there, so that each read is done after a bounded amount of input, and what
// follows is read as the next token.
constexpr std::size_t tokenScanLimit = 4095;

} // namespace

bool scanToken(TokenInput& input, InputSupply supply, char* text, std::size_t capacity) {
    int byte;
    while ((byte = peekInput(input, supply)) >= 0 && isTokenSpace(byte)) ++input.start;
    if (byte < 0) return false;
    std::size_t length = 0;
    for (std::size_t scanned = 0; scanned < tokenScanLimit; ++scanned) {
        if ((byte = peekInput(input, supply)) < 0 || isTokenSpace(byte)) break;
        if (length + 1 < capacity) text[length++] = static_cast<char>(byte);
        ++input.start;
    }
    text[length] = '\0';
    return true;
}

bool scanToken(char* text, std::size_t capacity) { return scanToken(standardInput, readStandardInput, text, capacity); }
