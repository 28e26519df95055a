#include "console/terminal/tokenScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Input as a terminal whose line hexpage edits supplies it: one line a call, an empty
// one for Ctrl-D, then the end of input. Counts the lines taken, to show what a read took.
std::vector<std::string> lines;
std::size_t linesTaken = 0;

Supply supplyLine(Terminal&, LineEditor&, std::string& bytes) {
    if (linesTaken == lines.size()) return Supply::ended;
    bytes = lines[linesTaken++];
    return bytes.empty() ? Supply::ended : Supply::bytes;
}

std::string shown(TokenRead read, const std::vector<char>& text) {
    if (read == TokenRead::piece) return "<piece " + std::string(text.data()) + ">";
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
        {"a long token comes whole, in pieces the text holds",
         {"123456789\n", "a\n"},
         5,
         {{"<piece 1234>", 1}, {"<piece 5678>", 1}, {"9", 1}, {"a", 2}}},
        {"a token that fills the text exactly is whole", {"1234 5678\n"}, 5, {{"1234", 1}, {"5678", 1}}},
        {"a piece waits for the character after it, across lines", {"1234", "5\n"}, 5, {{"<piece 1234>", 2}, {"5", 2}}},
        {"a line longer than the input reads at once is taken whole",
         {std::string(5000, '0') + "7e\n"},
         4096,
         {{"<piece " + std::string(4095, '0') + ">", 1}, {std::string(905, '0') + "7e", 1}}},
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
Supply supplyThenLeave(Terminal&, LineEditor&, std::string& bytes) {
    if (linesTaken++ > 0) return Supply::cancelled;
    bytes = "4";
    return Supply::bytes;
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

// A supply makes room for what it reads before it knows whether anything comes: what it
// put there is no input when it says there was none, not after a token it ends either.
Supply supplyTokenThenRoom(Terminal&, LineEditor&, std::string& bytes) {
    if (linesTaken++ == 0) {
        bytes = "30";
        return Supply::bytes;
    }
    bytes.assign(redirectedReadSize, '\0');
    return Supply::ended;
}

TEST(TokenScanner, OnlyBytesSuppliedAreInput) {
    linesTaken = 0;
    Terminal terminal;
    TokenInput input;
    for (const char* expected : {"30", "<none>", "<none>"}) {
        PromptInput prompt;
        std::vector<char> text(16);
        const TokenRead read = scanToken(terminal, input, prompt, supplyTokenThenRoom, text.data(), text.size());
        EXPECT_EQ(shown(read, text), expected);
    }
}

// /dev/zero as standard input: a token that never ends still comes a piece at a time,
// each read done after a bounded amount of input.
std::size_t bytesSupplied = 0;

Supply supplyEndlessSevens(Terminal&, LineEditor&, std::string& bytes) {
    bytes.assign(redirectedReadSize, '7');
    bytesSupplied += bytes.size();
    return Supply::bytes;
}

TEST(TokenScanner, ATokenThatNeverEndsComesInPiecesEachReadBounded) {
    Terminal terminal;
    TokenInput input;
    PromptInput prompt;
    for (int read = 0; read < 3; ++read) {
        char text[8];
        ASSERT_EQ(scanToken(terminal, input, prompt, supplyEndlessSevens, text, sizeof text), TokenRead::piece);
        EXPECT_STREQ(text, "7777777");
    }
    EXPECT_LE(bytesSupplied, 3 * 7 + redirectedReadSize) << "each read takes no more than a piece";
    EXPECT_TRUE(prompt.token.begun) << "the next read goes on with the same token";
}

} // namespace
