#include "console/terminal/windows/readModes.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t quickEditMode = 0x0040, insertMode = 0x0020, extendedFlagsMode = 0x0080;
constexpr std::uint32_t virtualTerminalProcessingMode = 0x0004;

// What Windows starts a console with, and what an earlier program may have left.
constexpr ConsoleModes consoleDefaults{0x01f7, 0x0003};
constexpr ConsoleModes leftByATerminalProgram{0x02f7 | mouseInputMode, 0x0007 | noAutoReturnMode};
constexpr ConsoleModes bare{0, 0};

// Every flag the reads depend on is set or cleared, whatever was found; the person's own
// (quick edit, insert) and the output's sequence processing are kept as found.
TEST(ReadModes, TheReadsModesWhateverWasFound) {
    for (const ConsoleModes found : {consoleDefaults, leftByATerminalProgram, bare}) {
        const ConsoleModes key = keyReadModes(found);
        EXPECT_EQ(key.input &
                      (processedInputMode | lineInputMode | echoInputMode | mouseInputMode | virtualTerminalInputMode),
                  0u);
        EXPECT_EQ(key.input & windowInputMode, windowInputMode);
        const std::uint32_t persons = quickEditMode | insertMode | extendedFlagsMode;
        EXPECT_EQ(key.input & persons, found.input & persons);
        EXPECT_EQ(key.output & (processedOutputMode | wrapAtEndOfLineMode | noAutoReturnMode),
                  processedOutputMode | wrapAtEndOfLineMode);
        EXPECT_EQ(key.output & virtualTerminalProcessingMode, found.output & virtualTerminalProcessingMode);

        const ConsoleModes token = tokenReadModes(found);
        EXPECT_EQ(token.input, key.input | processedInputMode) << "Ctrl-C acts at the prompt, and only there";
        EXPECT_EQ(token.output, key.output);
    }
    EXPECT_EQ(keyReadModes(consoleDefaults).input, 0x01e8u) << "the defaults, as a whole";
    EXPECT_EQ(keyReadModes(leftByATerminalProgram).input, 0x00e8u) << "sequences for keys switched off";
}

} // namespace
