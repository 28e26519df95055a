/*
 * Computes the console modes for the key read and the value prompt from the modes found, keeping
 * every unrelated flag.
 */
#include "console/terminal/windows/readModes.h"

ConsoleModes keyReadModes(ConsoleModes found) {
    constexpr std::uint32_t inputCleared =
        processedInputMode | lineInputMode | echoInputMode | mouseInputMode | virtualTerminalInputMode;
    // Input keeps only the bits not in inputCleared and adds windowInputMode; output adds
    // processing and wrapping and drops noAutoReturnMode.
    return {(found.input & ~inputCleared) | windowInputMode,
            (found.output | processedOutputMode | wrapAtEndOfLineMode) & ~noAutoReturnMode};
}

ConsoleModes tokenReadModes(ConsoleModes found) {
    ConsoleModes modes = keyReadModes(found);
    modes.input |= processedInputMode;
    return modes;
}
