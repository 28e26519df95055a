/*
 * Checks the command-line helpers one at a time. commandLineAnswer returns the help or version
 * text for an exact request and an empty string for anything else. fileArguments picks which
 * argument is the file and what text came with -s or --seek. parseOffset reads such text into a
 * SeekOffset, and seekTarget places that offset in a file of a given size or refuses it. Each test
 * is a table whose rows are checked independently, with the input echoed in the failure message.
 */
#include "editor/commandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What --version, --help and -h answer, and that a file of one of those names is opened
// instead, the end-to-end tests show on the program; here, that nothing else is a request.
TEST(CommandLineAnswer, OnlyTheExactRequestsAreAnswered) {
    // Under posixHelp, near misses are not requests: another case, a trailing space, a longer
    // word, a bare double dash, an empty string, and the forms Windows uses.
    for (const char* argument : {"data.bin", "-v", "--HELP", "--help ", "--versions", "--", "", "/?", "/h", "-?"}) {
        EXPECT_EQ(commandLineAnswer(argument, false, posixHelp), "") << '"' << argument << '"';
    }
    // Under windowsHelp, only the exact /? is added as a request; /h, -?, /HELP and /? with more
    // after it stay plain arguments.
    for (const char* argument : {"data.bin", "/h", "/?x", "-?", "/HELP", ""}) {
        EXPECT_EQ(commandLineAnswer(argument, false, windowsHelp), "") << '"' << argument << '"';
    }
    EXPECT_EQ(commandLineAnswer("data.bin", true, posixHelp), "");
    // /? answers with the same text as -h, so both are one request.
    EXPECT_EQ(commandLineAnswer("/?", false, windowsHelp), commandLineAnswer("-h", false, windowsHelp));
}

// Each system's help names every key, every way to ask for it, and its own manual only.
TEST(CommandLineAnswer, HelpNamesEveryKeyAndTheSystemsManual) {
    // named lists what that system's help must contain on top of the shared list below; notNamed
    // lists what it must not contain, such as the other system's manual or way of asking.
    const struct {
        const char* system;
        HelpRules rules;
        std::vector<std::string> named, notNamed;
    } cases[] = {
        {"POSIX", posixHelp, {"-h or --help", "man hexpage", "docs/hexpage.1"}, {"/?", "README", "MANUAL"}},
        {"Windows", windowsHelp, {"-h, /? or --help", "MANUAL.txt", "README.txt", "hexpage.exe"}, {"man "}},
    };
    for (const auto& row : cases) {
        const std::string answer = commandLineAnswer(helpOption, false, row.rules);
        // The single-letter keys are padded with spaces, so the search finds each key's own entry
        // rather than the letter inside any word of the text.
        std::vector<std::string> named = {"Left", "Right", "Up",  "Down",      "Page Up",   "Page Down",
                                          "  e ", "  s ",  "Esc", "--version", "-s OFFSET", "--seek=OFFSET"};
        named.insert(named.end(), row.named.begin(), row.named.end());
        for (const std::string& text : named) {
            EXPECT_NE(answer.find(text), std::string::npos) << row.system << ": " << text << " missing from:\n"
                                                            << answer;
        }
        for (const std::string& text : row.notNamed) {
            EXPECT_EQ(answer.find(text), std::string::npos) << row.system << ": " << text << " in:\n" << answer;
        }
    }
}

// Which argument names the file, and the offset typed: the option only first, and only
// when no file of its name is there.
TEST(FileArguments, TheOptionFirstNamesTheOffsetAndTheFileAfterIt) {
    // pathIndex counts from the program's name at index 0 and equals the argument count when no
    // argument is left for the file. offset is the option's text as typed, unparsed, and is empty
    // after --seek=. offsetMissing is set only when -s or --seek is the last argument. Worked:
    // hexpage -s 0x10 fw.bin gives 3 and 0x10; with firstExists true, the same line gives 1,
    // because the option itself is then the file's name.
    const struct {
        std::vector<std::string> arguments;
        bool firstExists;
        std::size_t pathIndex;
        std::optional<std::string_view> offset;
        bool offsetMissing;
    } cases[] = {
        {{"hexpage"}, false, 1, std::nullopt, false},
        {{"hexpage", "fw.bin"}, false, 1, std::nullopt, false},
        {{"hexpage", "fw.bin", "-s", "10"}, false, 1, std::nullopt, false},
        {{"hexpage", "-s", "0x10", "fw.bin"}, false, 3, "0x10", false},
        {{"hexpage", "-s", "0x10", "fw.bin", "more"}, false, 3, "0x10", false},
        {{"hexpage", "--seek", "-1", "fw.bin"}, false, 3, "-1", false},
        {{"hexpage", "--seek=-1", "fw.bin"}, false, 2, "-1", false},
        {{"hexpage", "--seek=", "fw.bin"}, false, 2, "", false},
        {{"hexpage", "-s", "10"}, false, 3, "10", false},
        {{"hexpage", "-s"}, false, 2, std::nullopt, true},
        {{"hexpage", "--seek"}, false, 2, std::nullopt, true},
        // A file of the option's name is the file; what follows it is ignored.
        {{"hexpage", "-s", "0x10", "fw.bin"}, true, 1, std::nullopt, false},
        {{"hexpage", "--seek=5", "fw.bin"}, true, 1, std::nullopt, false},
        {{"hexpage", "-s"}, true, 1, std::nullopt, false},
        // Neither -s nor --seek.
        {{"hexpage", "-s5", "fw.bin"}, false, 1, std::nullopt, false},
        {{"hexpage", "--seeks=5", "fw.bin"}, false, 1, std::nullopt, false},
        {{"hexpage", "--SEEK=5", "fw.bin"}, false, 1, std::nullopt, false},
    };
    for (const auto& row : cases) {
        std::string line;
        for (const std::string& argument : row.arguments) line += argument + " ";
        const FileArguments named = fileArguments(row.arguments, row.firstExists);
        EXPECT_EQ(named.pathIndex, row.pathIndex) << line;
        EXPECT_EQ(named.offset, row.offset) << line;
        EXPECT_EQ(named.offsetMissing, row.offsetMissing) << line;
    }
}

// A single leading minus counts from the end, and 0x or 0X starts hexadecimal digits of either
// case. A number too large is not refused but held at the largest 64-bit value, as the rows past
// that value show. These fail: any sign other than one minus, spaces, suffixes, nothing after the
// prefix, and a leading 0 with digits after it. -0 is accepted.
TEST(ParseOffset, DecimalOrHexadecimalAfter0xCountedFromTheEndAfterAMinus) {
    constexpr std::uint64_t beyond = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* text;
        bool valid;
        bool fromEnd;
        std::uint64_t distance;
    } cases[] = {
        {"0", true, false, 0},
        {"1715004", true, false, 1715004},
        {"0x1a2b3c", true, false, 0x1a2b3c},
        {"0X1A2B3C", true, false, 0x1a2b3c},
        {"0x0", true, false, 0},
        {"0x00ff", true, false, 255},
        {"-1", true, true, 1},
        {"-0x80", true, true, 128},
        {"-0", true, true, 0},
        {"18446744073709551615", true, false, beyond},
        {"18446744073709551616", true, false, beyond},
        {"99999999999999999999999", true, false, beyond},
        {"0xffffffffffffffffff", true, false, beyond},
        // xxd reads a leading 0 as octal: refused rather than read otherwise.
        {"010", false, false, 0},
        {"-010", false, false, 0},
        {"", false, false, 0},
        {"-", false, false, 0},
        {"0x", false, false, 0},
        {"-0x", false, false, 0},
        {"--1", false, false, 0},
        {"+5", false, false, 0},
        {" 5", false, false, 0},
        {"5 ", false, false, 0},
        {"12abc", false, false, 0},
        {"0x1g", false, false, 0},
        {"1e3", false, false, 0},
        {"0b101", false, false, 0},
    };
    for (const auto& row : cases) {
        const std::optional<SeekOffset> offset = parseOffset(row.text);
        ASSERT_EQ(offset.has_value(), row.valid) << '"' << row.text << '"';
        if (!offset) continue;
        EXPECT_EQ(offset->fromEnd, row.fromEnd) << row.text;
        EXPECT_EQ(offset->distance, row.distance) << row.text;
    }
}

// From the start, only a distance below the size is accepted, so 1000 in a 1000-byte file is
// refused. From the end, the target is the size minus the distance for 1 through the size: -1
// gives 999, -1000 gives 0, and -1001 gives none. -0 would be the size itself, one past the last
// byte, so it is refused too. The exception is an empty file, where both zero offsets give 0 and
// nothing else is accepted.
TEST(SeekTarget, AByteOfTheFileOrNoneAndTheStartAlways) {
    constexpr std::uint64_t beyond = std::numeric_limits<std::uint64_t>::max();
    const struct {
        SeekOffset offset;
        std::int32_t fileSize;
        std::optional<std::int32_t> target;
    } cases[] = {
        {{false, 0}, 1000, 0},
        {{false, 999}, 1000, 999},
        {{false, 1000}, 1000, std::nullopt},
        {{false, beyond}, 1000, std::nullopt},
        {{true, 1}, 1000, 999},
        {{true, 1000}, 1000, 0},
        {{true, 1001}, 1000, std::nullopt},
        {{true, 0}, 1000, std::nullopt},
        {{true, beyond}, 1000, std::nullopt},
        {{false, 0x7ffffffe}, 0x7fffffff, 0x7ffffffe},
        {{false, 0x7fffffff}, 0x7fffffff, std::nullopt},
        // An empty file opens at its start, as it does without an offset, and nowhere else.
        {{false, 0}, 0, 0},
        {{true, 0}, 0, 0},
        {{false, 1}, 0, std::nullopt},
        {{true, 1}, 0, std::nullopt},
    };
    // The failure message spells the offset back, with a minus when it counts from the end.
    for (const auto& row : cases) {
        EXPECT_EQ(seekTarget(row.offset, row.fileSize), row.target)
            << (row.offset.fromEnd ? "-" : "") << row.offset.distance << " in " << row.fileSize;
    }
}

} // namespace
