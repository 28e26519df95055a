#include "console/terminal/tokenScanner.h"

namespace {

// A token is read no further than a terminal's line holds: one that goes on (as /dev/zero
// does) ends there, so that each read is done after a bounded amount of input, and what
// follows is read as the next token.
constexpr std::size_t tokenScanLimit = 4095;

TokenRead finishToken(TokenProgress& token, char* text) {
    text[token.length] = '\0';
    token = {};
    return TokenRead::token;
}

} // namespace

TokenRead scanToken(Terminal& terminal, TokenInput& input, PromptInput& prompt, InputSupply supply, char* text,
                    std::size_t capacity) {
    TokenProgress& token = prompt.token;
    for (;;) {
        if (input.start == input.end) {
            const Supplied supplied = supply(terminal, prompt.line, input.bytes, sizeof input.bytes);
            // The progress stays, for the read to go on after the redraw.
            if (supplied.what == Supply::redraw) return TokenRead::redraw;
            if (supplied.what == Supply::ended && token.begun) return finishToken(token, text);
            if (supplied.what != Supply::bytes || supplied.count == 0) {
                token = {};
                return TokenRead::none;
            }
            input.start = 0;
            input.end = supplied.count;
        }
        const unsigned char byte = input.bytes[input.start];
        if (!token.begun) {
            if (isTokenSpace(byte)) {
                ++input.start;
                continue;
            }
            token.begun = true;
        }
        if (isTokenSpace(byte) || token.scanned == tokenScanLimit) return finishToken(token, text);
        if (token.length + 1 < capacity) text[token.length++] = static_cast<char>(byte);
        ++token.scanned;
        ++input.start;
    }
}
