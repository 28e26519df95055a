#include "console/terminal/posix/keyDecoder.h"

#include "tests/console/spelledKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

// Feeds every byte in turn, then a pause if asked: the keys the loop would read.
Keys decode(std::string_view bytes, bool pauseAtEnd = false) {
    KeyDecoder decoder;
    Keys keys;
    auto take = [&](std::optional<Key> delivered) {
        if (delivered) keys.push_back(spelled(*delivered));
    };
    for (const char byte : bytes) take(decodeByte(decoder, static_cast<unsigned char>(byte)));
    if (pauseAtEnd) take(decodePause(decoder));
    return keys;
}

struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
};

const Keys up{"Up"}, down{"Down"}, left{"Left"}, right{"Right"};
const Keys pageUp{"PageUp"}, pageDown{"PageDown"}, home{"Home"}, end{"End"};
const Keys nothing{};

// What terminals send, and what the key loop must read for it.
const std::vector<Case> sequences = {
    {"letter", "e", {"e"}},
    {"capital H is a plain key, not Up", "H", {"H"}},
    {"Enter in raw mode", "\r", {"\r"}},
    {"byte above 127 passes as it is", "\xe0", {"\xe0"}},
    {"xterm normal-mode Up", "\x1b[A", up},
    {"xterm normal-mode Down", "\x1b[B", down},
    {"xterm normal-mode Right", "\x1b[C", right},
    {"xterm normal-mode Left", "\x1b[D", left},
    {"application-mode Up", "\x1bOA", up},
    {"application-mode Down", "\x1bOB", down},
    {"application-mode Right", "\x1bOC", right},
    {"application-mode Left", "\x1bOD", left},
    {"Page Up", "\x1b[5~", pageUp},
    {"Page Down", "\x1b[6~", pageDown},
    {"xterm Home", "\x1b[H", home},
    {"VT220 Home", "\x1b[1~", home},
    {"rxvt Home", "\x1b[7~", home},
    {"application-mode Home", "\x1bOH", home},
    {"xterm End", "\x1b[F", end},
    {"VT220 End", "\x1b[4~", end},
    {"rxvt End", "\x1b[8~", end},
    {"application-mode End", "\x1bOF", end},
    {"Insert", "\x1b[2~", {"Insert"}},
    {"Delete", "\x1b[3~", {"Delete"}},
    {"xterm F1 is not P (Down)", "\x1bOP", {"F1"}},
    {"xterm F4 is not S", "\x1bOS", {"F4"}},
    {"VT220 F1", "\x1b[11~", {"F1"}},
    {"Linux console F1", "\x1b[[A", {"F1"}},
    {"Linux console F5", "\x1b[[E", {"F5"}},
    {"F6", "\x1b[17~", {"F6"}},
    {"F10", "\x1b[21~", {"F10"}},
    {"F11", "\x1b[23~", {"F11"}},
    {"F12", "\x1b[24~", {"F12"}},
    {"explicit no-modifier parameter", "\x1b[1;1A", up},
    {"Ctrl-Up", "\x1b[1;5A", nothing},
    {"Ctrl-Home is not H (Up)", "\x1b[1;5H", nothing},
    {"Shift-F1 is not P (Down)", "\x1b[1;2P", nothing},
    {"Ctrl-Page Up", "\x1b[5;5~", nothing},
    {"old xterm Ctrl-Up", "\x1bO5A", nothing},
    {"rxvt Shift-Insert", "\x1b[2$", nothing},
    {"rxvt Ctrl-Page Up", "\x1b[5^", nothing},
    {"rxvt Ctrl-Shift-Insert", "\x1b[2@", nothing},
    {"rxvt Shift-Up", "\x1b[a", nothing},
    {"rxvt Ctrl-Up", "\x1bOa", nothing},
    {"rxvt Alt-Up", "\x1b\x1b[A", nothing},
    {"Alt with a letter", "\x1bx", nothing},
    {"Shift-Tab", "\x1b[Z", nothing},
    {"keypad Enter in application mode", "\x1bOM", nothing},
    {"device attributes report", "\x1b[?1;2c", nothing},
    {"start of a bracketed paste", "\x1b[200~", nothing},
    {"modifyOtherKeys Ctrl-Enter", "\x1b[27;5;13~", nothing},
    {"intermediate byte", "\x1b[1 q", nothing},
    {"runaway parameter", "\x1b[" + std::string(200, '9') + "A", nothing},
    // What follows an unknown or cut-off sequence is decoded afresh, and nothing before it shows.
    {"a key after an unknown sequence", "\x1b[1;5Hx", {"x"}},
    {"H after a report", "\x1b[?1;2cH", {"H"}},
    {"a new ESC starts a new sequence", "\x1b[1\x1b[A", up},
    {"an arrow after ESC O cut off", "\x1bO\x1bOB", down},
    {"an arrow after a Linux console function key cut off", "\x1b[[\x1b[B", down},
    {"a control byte inside a sequence is swallowed with it",
     "\x1b[1;5\x03"
     "A",
     nothing},
};

TEST(KeyDecoder, DeliversWhatEachTerminalSequenceMeans) {
    for (const Case& row : sequences) EXPECT_EQ(decode(row.bytes), row.keys) << row.name;
}

TEST(KeyDecoder, SequencesSentBackToBackDecodeOneByOne) {
    std::string burst;
    Keys expected;
    for (const Case& row : sequences) {
        burst += row.bytes;
        expected.insert(expected.end(), row.keys.begin(), row.keys.end());
    }
    EXPECT_EQ(decode(burst), expected);
    // Thousands of arrows in one read: none of them may turn into Esc.
    std::string arrows;
    for (int i = 0; i < 5000; ++i) arrows += "\x1b[C";
    EXPECT_EQ(decode(arrows), Keys(5000, "Right"));
}

// Esc is known only by the pause after it: the wait running out delivers it, and drops a
// sequence begun whole, never making it Esc.
TEST(KeyDecoder, APauseDeliversEscAndDropsAnUnfinishedSequenceWhole) {
    // Where the pause came in the keys delivered: what stands after it came at it or later.
    const std::string pause = "(pause)";
    const struct {
        const char* name;
        std::string before; // sent, then the wait runs out
        std::string after;  // what comes once the wait has run out
        bool awaited;       // the decoder held part of a key when the wait began
        Keys keys;
    } cases[] = {
        {"Esc", "\x1b", "", true, {pause, "\x1b"}},
        {"Esc, then a key", "\x1b", "x", true, {pause, "\x1b", "x"}},
        {"Esc pressed twice counts once", "\x1b\x1b", "x", true, {pause, "\x1b", "x"}},
        {"Alt-[ then a key", "\x1b[", "M", true, {pause, "M"}},
        {"ESC O then a key", "\x1bO", "B", true, {pause, "B"}},
        {"parameters begun", "\x1b[1;", "5A", true, {pause, "5", "A"}},
        {"Linux console function key begun", "\x1b[[", "A", true, {pause, "A"}},
        {"Alt with a sequence begun", "\x1b\x1b[", "C", true, {pause, "C"}},
        {"then a whole arrow", "\x1b[", "\x1b[A", true, {pause, "Up"}},
        {"nothing held: nothing delivered", "ab", "c", false, {"a", "b", pause, "c"}},
    };
    for (const auto& row : cases) {
        KeyDecoder decoder;
        Keys keys;
        auto take = [&](std::optional<Key> delivered) {
            if (delivered) keys.push_back(spelled(*delivered));
        };
        for (const char byte : row.before) take(decodeByte(decoder, static_cast<unsigned char>(byte)));
        EXPECT_EQ(decoderAwaitsPause(decoder), row.awaited) << row.name;
        keys.push_back(pause);
        take(decodePause(decoder));
        EXPECT_FALSE(decoderAwaitsPause(decoder)) << row.name << ": the pause ends what was held";
        for (const char byte : row.after) take(decodeByte(decoder, static_cast<unsigned char>(byte)));
        EXPECT_EQ(keys, row.keys) << row.name;
    }
}

} // namespace

namespace {

// The terminal's answers about its cursor (ESC [ line ; column R), wherever they come
// among the keys and however late: each is taken and told, none is ever a key, and the
// keys around them arrive as they were typed.
TEST(KeyDecoder, TakesEveryCursorReportAndPassesNoneOnAsAKey) {
    const struct {
        const char* name;
        std::string bytes;
        Keys keys;
        int reports;
    } cases[] = {
        {"a report", "\x1b[21;3R", nothing, 1},
        {"at the top left, where an unmodified F3 would say the same", "\x1b[1;1R", nothing, 1},
        {"between keys", "e\x1b[5;12Rx\x1b[21;3R", {"e", "x"}, 2},
        {"between arrows", "\x1b[C\x1b[9;9R\x1b[D", {"Right", "Left"}, 1},
        {"right behind a lone Esc, which stays the Esc key", "\x1b\x1b[21;3R", {"\x1b"}, 1},
        {"right behind Esc pressed twice", "\x1b\x1b\x1b[2;2R", {"\x1b"}, 1},
        {"with numbers past any screen", "\x1b[65535;99999R", nothing, 1},
        {"Shift-F3 in xterm's form counts as one and delivers nothing either way", "\x1b[1;2R", nothing, 1},
        {"one number: not a report", "\x1b[5R", nothing, 0},
        {"a private marker: not the report asked for", "\x1b[?21;3R", nothing, 0},
    };
    for (const auto& row : cases) {
        KeyDecoder decoder;
        Keys keys;
        int reports = 0;
        for (const char byte : row.bytes) {
            const std::optional<Key> delivered = decodeByte(decoder, static_cast<unsigned char>(byte));
            if (delivered) keys.push_back(spelled(*delivered));
            if (decoder.positionReported) ++reports;
            decoder.positionReported = false;
        }
        EXPECT_EQ(keys, row.keys) << row.name;
        EXPECT_EQ(reports, row.reports) << row.name;
        EXPECT_FALSE(decoderAwaitsPause(decoder)) << row.name << ": nothing left waiting";
    }
}

} // namespace
