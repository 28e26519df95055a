/*
 * Takes one whitespace-delimited token per call from a buffer kept in TokenInput across calls,
 * asking the supply for more only once every byte in it is used. The token's progress stays in the
 * prompt, so after a redraw or a full text the next call resumes where this one stopped.
 */
#include "console/terminal/tokenScanner.h"

namespace {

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
        if (input.start == input.bytes.size()) {
            input.bytes.clear();
            input.start = 0;
            const Supply supplied = supply(terminal, prompt.line, input.bytes);
            // Only bytes supplied are input, whatever room the supply made for them.
            if (supplied != Supply::bytes) input.bytes.clear();
            // The progress stays, for the read to go on after the redraw.
            if (supplied == Supply::redraw) return TokenRead::redraw;
            if (supplied == Supply::ended && token.begun) return finishToken(token, text);
            if (input.bytes.empty()) {
                token = {};
                return TokenRead::none;
            }
        }
        const auto byte = static_cast<unsigned char>(input.bytes[input.start]);
        if (!token.begun) {
            if (isTokenSpace(byte)) {
                ++input.start;
                continue;
            }
            token.begun = true;
        }
        if (isTokenSpace(byte)) return finishToken(token, text);
        // One byte of capacity is kept for the terminator; the byte that did not fit stays
        // unconsumed and begun stays set, so the next call continues the same token.
        if (token.length + 1 == capacity) {
            text[token.length] = '\0';
            token.length = 0;
            return TokenRead::piece;
        }
        text[token.length++] = static_cast<char>(byte);
        ++input.start;
    }
}
