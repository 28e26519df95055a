// Value entry and saving, as a person types them.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace hexpageScreen;

TEST(Editing, ValueReplacesTheByteUnderTheCursorAndSaveWritesIt) {
    const std::string original = fileOf(300);
    Hexpage run(original);
    TerminalSession& screen = run.session;

    screen.send(down + right + right);
    ASSERT_SCREEN(screen, highlightAt(screen, 1, 2));
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    EXPECT_EQ(formOf(screen.cell(21, 3)), "text");
    screen.send("4f\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 1, 2, "4F"), highlightAt(screen, 1, 2), turnDone(screen)));
    EXPECT_EQ(screen.text(3, 7, 2), "  ") << "the page was drawn again";
    EXPECT_EQ(screen.line(21), "") << "the next turn clears the input line";
    EXPECT_EQ(run.file.bytes(), original) << "nothing reaches the file before s";

    // -1 is stored as its low byte, FF.
    enterValue(screen, "-1");
    EXPECT_TRUE(cellShows(screen, 1, 2, "FF"));

    screen.send("s");
    ASSERT_SCREEN(screen, fileHolds(run.file, withByte(original, 18, 0xff)));
    EXPECT_EQ(screen.line(21), "") << "a save that works says nothing";
    // A second save, with nothing changed since the first, leaves the file as the first save left
    // it.
    screen.send("s");
    screen.send(esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_EQ(run.file.bytes(), withByte(original, 18, 0xff));
    EXPECT_EQ(rescuesIn(run.file.directory()), std::vector<std::string>{}) << "a save that worked leaves no rescue";
}

TEST(Editing, EscDropsUnsavedEdits) {
    const std::string original = fileOf(50);
    Hexpage run(original);
    TerminalSession& screen = run.session;
    // "zz" has no digit, so the value is 0 and the cell shows 00.
    enterValue(screen, "zz"); // no digit at all: 00, without a word
    EXPECT_TRUE(allOf(cellShows(screen, 0, 0, "00"), highlightAt(screen, 0, 0)));
    screen.send(esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_EQ(run.file.bytes(), original);
    EXPECT_EQ(rescuesIn(run.file.directory()), std::vector<std::string>{}) << "Esc is the user's say";
}

TEST(Editing, TokensLeftOnALineServeTheNextPromptsAndBlankLinesDoNotEndOne) {
    const std::string original = fileOf(300);
    Hexpage run(original);
    TerminalSession& screen = run.session;

    enterValue(screen, "41 42 43");
    EXPECT_TRUE(cellShows(screen, 0, 0, "41"));
    // The next two prompts take the tokens left over, without waiting.
    screen.send(right + "e" + right + "e");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 1, "42"), cellShows(screen, 0, 2, "43"), highlightAt(screen, 0, 2),
                                turnDone(screen)));
    EXPECT_EQ(screen.line(21), "");

    // The fourth waits for a new line, and a line of nothing does not end it: the prompt
    // waits on where it stands.
    screen.send(right + "e");
    ASSERT_SCREEN(screen, promptShown(screen));
    screen.send("\r");
    screen.send("  \r");
    screen.send("4");
    // "Value: " fills columns 3 to 9, so the 4 stands in column 10 and the cursor waits in column
    // 11.
    ASSERT_SCREEN(screen, allOf(textAt(screen, 21, 3, "Value: 4 "), cursorAt(screen, 21, 11)));
    EXPECT_EQ(screen.line(22), "");
    // DEL erases the 4, so only 44 is taken.
    screen.send("\x7f");
    screen.send("44\r");
    ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, 3, "44"), highlightAt(screen, 0, 3)));

    // After a page turn the value goes to the first cell of the new page.
    screen.send(down + right + pageUp);
    enterValue(screen, "7");
    EXPECT_TRUE(allOf(cellShows(screen, 0, 0, "07"), highlightAt(screen, 0, 0)));
    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    std::string expected = original;
    // The three tokens from one line and the 44 fill offsets 0 to 3, and the 7 lands at offset
    // 128, the first byte of the next page.
    expected.replace(0, 4, "\x41\x42\x43\x44");
    expected[128] = 7;
    EXPECT_EQ(run.file.bytes(), expected);
}

// A value zero-padded to any length, as another tool may give it: leading zeros never
// change it, whatever the token's length, and the line it was typed on is gone once it is
// taken.
const std::size_t longTokenLengths[] = {40, 62, 63, 100, 300, 4097, 5000};

// length - 2 zeros and then "7e", so 40 gives 38 zeros followed by 7e, 40 characters in all; every
// length must be at least 2.
std::string zeroPadded(std::size_t length) { return std::string(length - 2, '0') + "7e"; }

TEST(Editing, ALongTypedValueIsTakenWholeAndLeavesNothingOnTheInputLine) {
    const std::string original = fileOf(20);
    Hexpage run(original);
    TerminalSession& screen = run.session;
    int column = 0;
    for (const std::size_t length : longTokenLengths) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        enterValue(screen, zeroPadded(length));
        EXPECT_TRUE(allOf(cellShows(screen, 0, column, "7E"), highlightAt(screen, 0, column)));
        EXPECT_EQ(screen.line(21), "") << "the echo is cleared whole";
        // Nothing of the token serves the next prompt, or shows behind it.
        screen.send("e");
        ASSERT_SCREEN(screen, promptShown(screen));
        EXPECT_EQ(screen.line(21), "  Value:");
        screen.send("5\r");
        ASSERT_SCREEN(screen, allOf(cellShows(screen, 0, column, "05"), turnDone(screen)));
        screen.send(right);
        // Each round edits the next cell along row 0.
        ++column;
        ASSERT_SCREEN(screen, highlightAt(screen, 0, column));
    }
    // The digits beyond a terminal line's worth count as much as the first.
    enterValue(screen, std::string(62, '0') + "4" + std::string(37, '9'));
    EXPECT_TRUE(cellShows(screen, 0, column, "FF")) << "saturated at 7FFFFFFF";
}

TEST(Editing, ALongValueFromAFileIsTakenWhole) {
    std::string tokens;
    for (const std::size_t length : longTokenLengths) tokens += zeroPadded(length) + "\n";
    TempFile values(tokens + "5");
    SessionOptions options;
    options.stdinPath = values.path().string();
    Hexpage run(fileOf(20), options);
    TerminalSession& screen = run.session;

    std::string keys;
    // Seven long tokens and then the 5 make eight prompts, so the highlight ends at column last +
    // 1, which is 8.
    for (std::size_t value = 0; value <= std::size(longTokenLengths); ++value) keys += "e" + right;
    screen.send(keys);
    const int last = static_cast<int>(std::size(longTokenLengths));
    ASSERT_SCREEN(screen, allOf(highlightAt(screen, 0, last + 1), turnDone(screen)));
    for (int column = 0; column < last; ++column) EXPECT_TRUE(cellShows(screen, 0, column, "7E"));
    EXPECT_TRUE(cellShows(screen, 0, last, "05")) << "each token whole, and the next one after it";
}

TEST(Editing, EndOfInputAtThePromptStoresNothingAndKeysGoOn) {
    Hexpage run(fileOf(20));
    TerminalSession& screen = run.session;
    screen.send("e");
    ASSERT_SCREEN(screen, promptShown(screen));
    // Ending input on an empty line stores nothing: the cell keeps 03.
    screen.send("\x04"); // Ctrl-D on an empty line
    screen.send(right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 1));
    EXPECT_EQ(cellText(screen, 0, 0), "03");
    // A later prompt reads the terminal again.
    enterValue(screen, "1b");
    EXPECT_TRUE(cellShows(screen, 0, 1, "1B"));
}

TEST(Editing, TokensFromRedirectedInputWhileKeysComeFromTheTerminal) {
    TempFile tokens("10\n  20 30");
    SessionOptions options;
    options.stdinPath = tokens.path().string();
    const std::string original = fileOf(20);
    Hexpage run(original, options);
    TerminalSession& screen = run.session;

    // Four prompts but only three tokens: the fourth meets the end of input and leaves its byte as
    // it was.
    screen.send("e" + right + "e" + right + "e" + right + "e" + right);
    ASSERT_SCREEN(screen, highlightAt(screen, 0, 4));
    EXPECT_EQ(cellText(screen, 0, 0), "10");
    EXPECT_EQ(cellText(screen, 0, 1), "20");
    EXPECT_EQ(cellText(screen, 0, 2), "30");
    EXPECT_EQ(cellText(screen, 0, 3), "12") << "input had ended: the byte stays";
    screen.send("s" + esc);
    EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    std::string expected = original;
    expected.replace(0, 3, "\x10\x20\x30");
    EXPECT_EQ(run.file.bytes(), expected);
}

TEST(Editing, OnlyTheFirstArgumentIsOpenedAndSaved) {
    TempFile other(fileOf(20), "other.bin");
    SessionOptions options;
    // Neither extra argument is opened or written, and the missing path is never created.
    options.args = {other.path().string(), (other.directory() / "missing").string()};
    Hexpage run(fileOf(20), options);
    TerminalSession& screen = run.session;
    EXPECT_EQ(cellText(screen, 0, 0), "03");
    EXPECT_EQ(screen.text(3, 7, 5), "pt: 1");

    enterValue(screen, "41");
    EXPECT_TRUE(allOf(cellShows(screen, 0, 0, "41"), highlightAt(screen, 0, 0)));
    screen.send("s" + esc);
    ASSERT_SCREEN(screen, exitStatusIs(screen, 0));
    EXPECT_TRUE(fileHolds(run.file, "\x41" + fileOf(20).substr(1)));
    EXPECT_TRUE(fileHolds(other, fileOf(20)));
    EXPECT_FALSE(std::filesystem::exists(other.directory() / "missing"));
}

} // namespace
