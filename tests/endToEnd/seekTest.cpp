// hexpage -s OFFSET FILE: it opens on the page that holds the byte, the cursor on it, as a
// page turn there and arrows to the cell would leave the screen; the page count stands
// where it stands at every start. An offset the file does not reach, or one that is no
// offset, is refused before anything is drawn.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace hexpageScreen;

constexpr int fileSize = 1000;     // 8 pages, the last of 104 bytes
constexpr int pageCountColumn = 7; // right behind the page's first cell, on its first row

int lastColumnOf(int column) { return cellColumn(column) + 1; }

// The page count, "pt: " and the number, covers this cell of the first row, unless the
// cell is drawn over it.
bool underPageCount(int column, std::size_t pageCountLength) {
    const int lastCountColumn = pageCountColumn + static_cast<int>(pageCountLength) - 1;
    return lastColumnOf(column) >= pageCountColumn && cellColumn(column) <= lastCountColumn;
}

// Every cell of the page shows its byte, or 00 past the end, where the page count does not
// stand over it, and the cell of (row, column) alone is highlighted.
testing::AssertionResult pageShown(const TerminalSession& session, std::string_view bytes, int page, int row,
                                   int column) {
    const std::size_t pageCountLength = ("pt: " + std::to_string((bytes.size() + 127) / 128)).size();
    testing::AssertionResult failure = testing::AssertionFailure();
    bool failed = false;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 16; ++c) {
            if (r == 0 && underPageCount(c, pageCountLength) && !(row == 0 && column == c)) continue;
            const std::size_t offset = static_cast<std::size_t>(page * 128 + r * 16 + c);
            char hex[3] = "00";
            if (offset < bytes.size())
                std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[offset]));
            if (const testing::AssertionResult shown = cellShows(session, r, c, hex); !shown) {
                failed = true;
                failure << shown.message() << "\n";
            }
        }
    }
    if (const testing::AssertionResult highlight = highlightAt(session, row, column); !highlight) {
        failed = true;
        failure << highlight.message() << "\n";
    }
    return failed ? failure : testing::AssertionSuccess();
}

// The start is drawn once the status line names its page and the cursor waits on the
// input line.
testing::AssertionResult startDrawn(const TerminalSession& session, int page) {
    return allOf(textAt(session, 19, 3, "Page: " + std::to_string(page + 1) + " "), cursorAt(session, 21, 3));
}

TEST(Seek, OpensOnThePageOfTheByteWithTheCursorOnItAndEditsThatByte) {
    const struct {
        std::vector<std::string> options;
        int offset;
    } cases[] = {
        {{"-s", "0"}, 0},
        {{"-s", "1"}, 1}, // the highlight stands over the page count
        {{"-s", "17"}, 17},
        {{"--seek=0x1a2"}, 418}, // a page in the middle
        {{"--seek", "300"}, 300},
        {{"-s", "999"}, fileSize - 1}, // the last byte, on the last page
        {{"-s", "-1"}, fileSize - 1},
        {{"-s", "-0x80"}, fileSize - 128},
        {{"-s", "-1000"}, 0},
    };
    const std::string original = fileOf(fileSize);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.options.back());
        TempFile file(original);
        SessionOptions options;
        options.args = row.options;
        options.args.push_back(file.path().string());
        TerminalSession session(options);
        const int page = row.offset / 128, cellRow = row.offset % 128 / 16, cellColumn = row.offset % 16;
        ASSERT_SCREEN(session, startDrawn(session, page));
        EXPECT_TRUE(pageShown(session, original, page, cellRow, cellColumn));
        EXPECT_TRUE(textAt(session, cellLine(0), pageCountColumn, "pt")) << "the page count, written once at start";

        // The key loop starts where the screen shows the cursor: e changes that byte.
        enterValue(session, "c3");
        session.send("s");
        ASSERT_SCREEN(session, fileHolds(file, withByte(original, static_cast<std::size_t>(row.offset), 0xc3)));
        session.send(esc);
        EXPECT_SCREEN(session, exitStatusIs(session, 0));
    }
}

// What took 13,398 page turns is one option.
TEST(Seek, FarIntoALargeFileInOneStep) {
    constexpr int offset = 0x1a2b3c, page = offset / 128;
    const std::string original = fileOf(offset + 100);
    TempFile file(original);
    SessionOptions options;
    options.args = {"-s", "0x1a2b3c", file.path().string()};
    TerminalSession session(options);
    ASSERT_SCREEN(session, startDrawn(session, page));
    EXPECT_TRUE(allOf(textAt(session, 19, 3, "Page: 13399"), pageShown(session, original, page, 3, 12)));
}

// Without -s, and with -s 0, the start is the same to the byte.
TEST(Seek, OffsetZeroDrawsWhatAPlainStartDraws) {
    TempFile file(fileOf(fileSize));
    TerminalSession plain(opening(file.path()));
    requireFirstScreen(plain);
    SessionOptions options;
    options.args = {"-s", "0", file.path().string()};
    TerminalSession atZero(options);
    requireFirstScreen(atZero);
    EXPECT_EQ(atZero.output(), plain.output());
}

// Refused before the screen is touched: status 2, nothing on standard output but the
// message for a missing file, the reason on standard error, the file and the terminal as
// they were.
TEST(Seek, AnOffsetOutsideTheFileOrNoOffsetIsRefused) {
    const std::string original = fileOf(fileSize);
    const std::string notAnOffset = "' is not an offset: decimal without leading zeros, or hexadecimal after 0x\n";
    const std::string hint = "Try 'hexpage --help'.\n";
    const struct {
        std::vector<std::string> arguments; // "FILE" stands for the file's path
        std::string output;
        std::string standardError; // "FILE" stands for the file's path
    } cases[] = {
        {{"-s", "1000", "FILE"}, "", "hexpage: 'FILE': No byte at offset 1000: it holds 1000 bytes\n"},
        {{"--seek=0x3e8", "FILE"}, "", "hexpage: 'FILE': No byte at offset 0x3e8: it holds 1000 bytes\n"},
        {{"-s", "-1001", "FILE"}, "", "hexpage: 'FILE': No byte at offset -1001: it holds 1000 bytes\n"},
        {{"-s", "-0", "FILE"}, "", "hexpage: 'FILE': No byte at offset -0: it holds 1000 bytes\n"},
        {{"-s", "99999999999999999999999", "FILE"},
         "",
         "hexpage: 'FILE': No byte at offset 99999999999999999999999: it holds 1000 bytes\n"},
        {{"-s", "010", "FILE"}, "", "hexpage: '010" + notAnOffset + hint},
        {{"--seek=12abc", "FILE"}, "", "hexpage: '12abc" + notAnOffset + hint},
        {{"--seek=", "FILE"}, "", "hexpage: '" + notAnOffset + hint},
        {{"-s", "\x1b[2J", "FILE"}, "", "hexpage: $'\\033''[2J" + notAnOffset + hint},
        {{"-s"}, "", "hexpage: -s needs an offset\n" + hint},
        {{"--seek"}, "", "hexpage: --seek needs an offset\n" + hint},
        {{"-s", "5"}, "No input file specified\r\n", hint},
    };
    for (const auto& row : cases) {
        TempFile file(original);
        const TempFile errors("", "standard-error");
        SessionOptions options;
        std::string line;
        for (const std::string& argument : row.arguments) {
            options.args.push_back(argument == "FILE" ? file.path().string() : argument);
            line += argument + " ";
        }
        SCOPED_TRACE(line);
        options.standardErrorPath = errors.path().string();
        TerminalSession session(options);
        EXPECT_SCREEN(session, exitStatusIs(session, 2));
        EXPECT_EQ(session.output(), row.output);
        std::string expected = row.standardError;
        if (const std::size_t at = expected.find("FILE"); at != std::string::npos)
            expected.replace(at, 4, file.path().string());
        EXPECT_EQ(errors.bytes(), expected);
        EXPECT_TRUE(lineModes(session));
        EXPECT_TRUE(fileHolds(file, original));
    }
}

// An empty file opens at its start, with or without -s 0, and has no byte anywhere else.
TEST(Seek, AnEmptyFileOpensOnlyAtItsStart) {
    TempFile file("");
    SessionOptions options;
    options.args = {"-s", "0", file.path().string()};
    TerminalSession opened(options);
    ASSERT_SCREEN(opened, startDrawn(opened, 0));
    EXPECT_TRUE(highlightAt(opened, 0, 0));

    const TempFile errors("", "standard-error");
    options.args = {"-s", "-1", file.path().string()};
    options.standardErrorPath = errors.path().string();
    TerminalSession refused(options);
    EXPECT_SCREEN(refused, exitStatusIs(refused, 2));
    EXPECT_EQ(errors.bytes(), "hexpage: '" + file.path().string() + "': No byte at offset -1: it holds 0 bytes\n");
}

} // namespace
