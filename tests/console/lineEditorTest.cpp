#include "console/terminal/lineEditor.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

// The tables spell keys as adjacent literals ("\x1b" "7"), since a hex escape would take
// the digit after it, and keep each case on its own lines.
// clang-format off

namespace {

constexpr char esc = '\x1b';

struct Typed {
    LineState state = LineState::editing;
    std::string line; // the finished line, or what stands typed when still editing
    std::string echo; // everything echoed, in order
};

// Types every byte in turn, an ESC as the Esc key, and stops where the line ends.
Typed type(const std::string& keys, LineEditingKeys editingKeys = {},
           std::size_t room = std::numeric_limits<std::size_t>::max()) {
    LineEditor editor{editingKeys, {}, room};
    Typed typed;
    for (const char key : keys) {
        LineStep step = key == esc ? typeEscape(editor) : typeByte(editor, static_cast<unsigned char>(key));
        typed.echo += step.echo;
        typed.state = step.state;
        if (step.state != LineState::editing) {
            typed.line = step.line;
            return typed;
        }
    }
    typed.line = editor.line;
    return typed;
}

struct Case {
    const char* name;
    std::string keys;
    LineState state;
    std::string line;
    std::string echo;
};

const std::vector<Case> typingCases = {
    {"Enter ends the line", "41\r", LineState::ended, "41", "41\r\n"},
    {"a line feed ends it too", "41\n", LineState::ended, "41", "41\r\n"},
    {"several tokens stay on one line", "41 42\r", LineState::ended, "41 42", "41 42\r\n"},
    {"Enter on an empty line neither ends it nor goes down a line", "\r", LineState::editing, "", ""},
    {"Enter on a line of blanks erases them and the prompt waits on", " \t \r", LineState::editing, "",
     "   \b \b\b \b\b \b"},
    {"and the next line is read in its place", "  \r7\r", LineState::ended, "7", "  \b \b\b \b7\r\n"},
    {"nothing after the line end is taken", "41\rs", LineState::ended, "41", "41\r\n"},
    {"Delete erases a character", "412\x7f\r", LineState::ended, "41", "412\b \b\r\n"},
    {"Backspace erases a character", "412\b\r", LineState::ended, "41", "412\b \b\r\n"},
    {"erasing an empty line shows nothing", "\x7f\x7f" "7\r", LineState::ended, "7", "7\r\n"},
    {"Ctrl-U erases the line", "41 42\x15" "7\r", LineState::ended, "7",
     "41 42\b \b\b \b\b \b\b \b\b \b7\r\n"},
    {"Ctrl-W erases the last word and the blanks after it", "41 42 \x17\r", LineState::ended, "41 ",
     "41 42 \b \b\b \b\b \b\r\n"},
    {"Esc erases the line and the prompt keeps waiting", "41\x1b" "7\r", LineState::ended, "7",
     "41\b \b\b \b7\r\n"},
    {"Esc on an empty line changes nothing", "\x1b" "7\r", LineState::ended, "7", "7\r\n"},
    {"Ctrl-D on an empty line ends the input", "\x04", LineState::inputEnded, "", ""},
    {"Ctrl-D after text hands over the line as it stands", "41\x04", LineState::ended, "41", "41"},
    {"Ctrl-D after an erased line ends the input", "41\x15\x04", LineState::inputEnded, "", "41\b \b\b \b"},
    {"Ctrl-D after blanks erases them, as Enter would", "  \x04", LineState::editing, "", "  \b \b\b \b"},
    {"a tab is kept and shown as one blank", "41\t42\r", LineState::ended, "41\t42", "41 42\r\n"},
    {"other control characters are neither kept nor shown", "4\x01\x07" "1\r", LineState::ended, "41",
     "41\r\n"},
    {"UTF-8 passes, and one erase takes a whole character", "\xc3\xa9\xe2\x82\xac\x7f\r", LineState::ended,
     "\xc3\xa9", "\xc3\xa9\xe2\x82\xac\b \b\r\n"},
    // A byte that starts a character shows once a key follows it (as a Latin-1 terminal's
    // 0xC3, Ã, does); an erase that leaves it last and unfinished rubs it out too, so that
    // it is not shown twice when it shows again.
    {"an erase that leaves a character unfinished rubs it out", "\xc3" "4\x7f\xa9\r", LineState::ended, "\xc3\xa9",
     "\xc3" "4\b \b\b \b\xc3\xa9\r\n"},
    {"an erase after a continuation byte that stands for itself takes that byte alone", "a\xb0\x7f" "b\r",
     LineState::ended, "ab", "a\xb0\b \bb\r\n"},
    {"still editing without a line end", "4f", LineState::editing, "4f", "4f"},
    {"a line longer than a terminal's own is taken whole", std::string(5000, 'a') + "\r", LineState::ended,
     std::string(5000, 'a'), std::string(5000, 'a') + "\r\n"},
    {"a line longer than the editor holds is cut, not lost", std::string(lineCapacity + 10, 'a') + "\r",
     LineState::ended, std::string(lineCapacity, 'a'), std::string(lineCapacity, 'a') + "\r\n"},
};

TEST(LineEditor, EditsOneLineAndStopsAtItsEnd) {
    for (const Case& c : typingCases) {
        const Typed typed = type(c.keys);
        EXPECT_EQ(typed.state, c.state) << c.name;
        EXPECT_EQ(typed.line, c.line) << c.name;
        EXPECT_EQ(typed.echo, c.echo) << c.name;
    }
}

TEST(LineEditor, TakesTheEditingCharactersFromTheTerminalsSettings) {
    LineEditingKeys keys;
    keys.erase = '#';
    keys.kill = '@';
    keys.endOfFile = 0x1a; // Ctrl-Z, as some systems have it
    EXPECT_EQ(type("412#\r", keys).line, "41");
    EXPECT_EQ(type("41@7\r", keys).line, "7");
    EXPECT_EQ(type("\x1a", keys).state, LineState::inputEnded);
    EXPECT_EQ(type("41\x04" "2\r", keys).line, "412") << "Ctrl-D is no longer the end of file";
    // A character switched off in the settings (0) matches nothing.
    keys.wordErase = 0;
    EXPECT_EQ(type("41 42\x17\r", keys).line, "41 42");
}

// The Windows console's end of input: Ctrl-Z, shown as ^Z, then Enter.
TEST(LineEditor, AnEndOfInputMarkEndsTheInputAtEnter) {
    LineEditingKeys keys;
    keys.endOfFileMark = 0x1a;
    const struct {
        const char* name;
        std::string keys;
        std::size_t room;
        LineState state;
        std::string line;
        std::string echo;
    } cases[] = {
        {"the mark alone, then Enter: no more input", "\x1a\r", 20, LineState::inputEnded, "", "^Z"},
        {"after blanks, the same", "  \x1a\r", 20, LineState::inputEnded, "", "  ^Z"},
        {"after a token, Enter hands over the line, the mark rubbed out", "41\x1a\r", 20, LineState::ended, "41",
         "41^Z\b \b\b \b\r\n"},
        {"the mark alone does not end anything", "\x1a", 20, LineState::editing, "", "^Z"},
        {"keys after the mark add nothing", "4\x1a" "2 3\r", 20, LineState::ended, "4", "4^Z\b \b\b \b\r\n"},
        {"an erase takes the mark back, not the line", "4\x1a\x08" "2\r", 20, LineState::ended, "42",
         "4^Z\b \b\b \b2\r\n"},
        {"Ctrl-U takes the mark and the line", "41\x1a\x15" "7\r", 20, LineState::ended, "7",
         "41^Z\b \b\b \b\b \b\b \b7\r\n"},
        {"Esc too", "41\x1a\x1b" "7\r", 20, LineState::ended, "7", "41^Z\b \b\b \b\b \b\b \b7\r\n"},
        {"a mark that does not fit is not shown, nor rubbed out", "123\x1a\x08\r", 4, LineState::ended, "123",
         "123\r\n"},
        {"Ctrl-D stays the end of input on an empty line", "\x04", 20, LineState::inputEnded, "", ""},
    };
    for (const auto& row : cases) {
        const Typed typed = type(row.keys, keys, row.room);
        EXPECT_EQ(typed.state, row.state) << row.name;
        EXPECT_EQ(typed.line, row.line) << row.name;
        EXPECT_EQ(typed.echo, row.echo) << row.name;
    }
    EXPECT_EQ(type("\x1a\r").state, LineState::editing) << "no mark where the keys name none";

    LineEditor editor{keys, {}, 20};
    for (const char key : std::string("41\x1a")) typeByte(editor, static_cast<unsigned char>(key));
    EXPECT_EQ(shownLine(editor), "41^Z") << "a redraw shows the mark as the echo did";
}

// The echo never goes past its room, so a long line never wraps or scrolls the screen;
// the line itself is kept whole.
TEST(LineEditor, TheEchoStopsAtTheEdgeOfItsRoom) {
    const struct {
        const char* name;
        std::string keys;
        std::size_t room;
        std::string line;
        std::string echo;
    } cases[] = {
        {"what fits is shown, the rest kept unseen", "123456789\r", 5, "123456789", "12345\r\n"},
        {"erasing what is unseen shows nothing; erasing what is seen rubs it out", "1234567\x7f\x7f\x7f" "a\r", 5,
         "1234a", "12345\b \ba\r\n"},
        {"an erased line rubs out only what was shown", "123456789\x15" "7\r", 3, "7", "123\b \b\b \b\b \b7\r\n"},
        {"a character outside ASCII counts two cells, since it may be wide", "a\xc3\xa9" "b\r", 3, "a\xc3\xa9" "b",
         "a\xc3\xa9\r\n"},
        {"and what follows one that does not fit is not shown either", "ab\xc3\xa9" "c\r", 3, "ab\xc3\xa9" "c",
         "ab\r\n"},
        {"a character is shown once all its bytes have come", "\xe2\x82\xac\xe2\x82\r", 4, "\xe2\x82\xac\xe2\x82",
         "\xe2\x82\xac\r\n"},
        {"a line of blanks longer than the room is erased as shown", "       \r7\r", 4, "7",
         "    \b \b\b \b\b \b\b \b7\r\n"},
        // A continuation byte after a whole character (a Latin-1 terminal's degree sign,
        // 0xB0) is a character of its own, as the terminal shows it: it takes no room from
        // the one before.
        {"a continuation byte after a whole character stands for itself", "ab1\xb0\r", 3, "ab1\xb0",
         "ab1\r\n"},
        {"no room: nothing is shown", "41\r", 0, "41", "\r\n"},
    };
    for (const auto& row : cases) {
        const Typed typed = type(row.keys, {}, row.room);
        EXPECT_EQ(typed.state, LineState::ended) << row.name;
        EXPECT_EQ(typed.line, row.line) << row.name;
        EXPECT_EQ(typed.echo, row.echo) << row.name;
    }
}

// What a redraw shows of the line typed so far: the same as its echo did.
TEST(LineEditor, ShowsTheLineAsItsEchoDid) {
    LineEditor editor{{}, {}, 5};
    for (const char key : std::string("1\t34567")) typeByte(editor, static_cast<unsigned char>(key));
    EXPECT_EQ(shownLine(editor), "1 345");
    editor.room = 10;
    EXPECT_EQ(shownLine(editor), "1 34567") << "a wider room shows more";
}

} // namespace
