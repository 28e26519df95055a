#include "console/terminal/tokenScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Input as a terminal whose line hexpage edits supplies it: one line a call, an empty
// one for Ctrl-D, then the end of input. Counts the lines taken, to show what a read took.
std::vector<std::string> lines;
std::size_t linesTaken = 0;

Supplied supplyLine(Terminal&, LineEditor&, unsigned char* bytes, std::size_t capacity) {
    if (linesTaken == lines.size()) return {Supply::ended, 0};
    const std::string& line = lines[linesTaken++];
    const std::size_t count = std::min(line.size(), capacity);
    std::memcpy(bytes, line.data(), count);
    return {count > 0 ? Supply::bytes : Supply::ended, count};
}

std::string shown(TokenRead read, const std::vector<char>& text) {
    return read == TokenRead::token ? std::string(text.data()) : "<none>";
}

struct Read {
    std::string token; // "<none>" when input ended first
    std::size_t linesTaken;
};

TEST(TokenScanner, TakesEachTokenFromTheLinesSuppliedAndNoLineBeyondIt) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::size_t capacity;
        std::vector<Read> reads;
    } cases[] = {
        {"one token a line", {"41\n", "42\n"}, 16, {{"41", 1}, {"42", 2}, {"<none>", 2}}},
        {"tokens left on a line serve the next reads without another",
         {" 41  42\t43 \n", "7\n"},
         16,
         {{"41", 1}, {"42", 1}, {"43", 1}, {"7", 2}}},
        {"blank lines do not end a read", {"\n", "   \n", "5\n"}, 16, {{"5", 3}}},
        {"a long token is cut and its tail dropped", {"123456789\n", "a\n"}, 5, {{"1234", 1}, {"a", 2}}},
        {"end of input after text ends a read without a token", {"  \n"}, 16, {{"<none>", 1}}},
        {"end of input ends a token begun", {"4", "1"}, 16, {{"41", 2}, {"<none>", 2}}},
        {"end of input is not sticky: Ctrl-D ends one read, the next asks again",
         {"", "6\n"},
         16,
         {{"<none>", 1}, {"6", 2}}},
    };
    for (const auto& row : cases) {
        lines = row.lines;
        linesTaken = 0;
        TokenInput input;
        Terminal terminal;
        for (const Read& expected : row.reads) {
            PromptInput prompt;
            std::vector<char> text(row.capacity);
            const TokenRead read = scanToken(terminal, input, prompt, supplyLine, text.data(), text.size());
            EXPECT_EQ(shown(read, text), expected.token) << row.name;
            EXPECT_EQ(linesTaken, expected.linesTaken) << row.name << ", reading " << expected.token;
        }
    }
}

// A supply that breaks off once in the middle of a token: leaving the prompt drops what
// was read of it.
Supplied supplyThenLeave(Terminal&, LineEditor&, unsigned char* bytes, std::size_t) {
    if (linesTaken++ > 0) return {Supply::left, 0};
    bytes[0] = '4';
    return {Supply::bytes, 1};
}

TEST(TokenScanner, LeavingThePromptDropsATokenBegun) {
    linesTaken = 0;
    Terminal terminal;
    TokenInput input;
    PromptInput prompt;
    std::vector<char> text(16);
    EXPECT_EQ(scanToken(terminal, input, prompt, supplyThenLeave, text.data(), text.size()), TokenRead::none);
    EXPECT_FALSE(prompt.token.begun) << "the next read starts afresh";
}

// /dev/zero as standard input: a token that never ends must still end a read, after a
// bounded amount of input, and keep what fits.
std::size_t bytesSupplied = 0;

Supplied supplyEndlessSevens(Terminal&, LineEditor&, unsigned char* bytes, std::size_t capacity) {
    std::fill(bytes, bytes + capacity, '7');
    bytesSupplied += capacity;
    return {Supply::bytes, capacity};
}

TEST(TokenScanner, ATokenThatNeverEndsEndsAtATerminalLinesLength) {
    Terminal terminal;
    TokenInput input;
    for (int read = 0; read < 3; ++read) {
        PromptInput prompt;
        char text[8];
        ASSERT_EQ(scanToken(terminal, input, prompt, supplyEndlessSevens, text, sizeof text), TokenRead::token);
        EXPECT_STREQ(text, "7777777");
    }
    EXPECT_LE(bytesSupplied, 3 * 4095 + sizeof input.bytes) << "each read takes no more than a line";
}

} // namespace
