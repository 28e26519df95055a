// The Windows console's input and output modes while hexpage reads keys and while it
// reads a value, worked out from the modes it found, so that each flag the reads depend
// on is set or cleared whatever an earlier program left on, and the rest are kept. The
// modes found are what is given back at the end, exactly.
//
// Pure and free of the system's headers, so the flags are tested on any system.
#pragma once

#include <cstdint>

// Input mode flags.
inline constexpr std::uint32_t processedInputMode = 0x0001;       // Ctrl-C is a control event, not a key
inline constexpr std::uint32_t lineInputMode = 0x0002;            // the console edits a line
inline constexpr std::uint32_t echoInputMode = 0x0004;            // and echoes it
inline constexpr std::uint32_t windowInputMode = 0x0008;          // size changes come as events
inline constexpr std::uint32_t mouseInputMode = 0x0010;           // mouse moves and clicks come as events
inline constexpr std::uint32_t virtualTerminalInputMode = 0x0200; // keys come as escape sequences

// Output mode flags.
inline constexpr std::uint32_t processedOutputMode = 0x0001; // line end, return and backspace act
inline constexpr std::uint32_t wrapAtEndOfLineMode = 0x0002;
inline constexpr std::uint32_t noAutoReturnMode = 0x0008; // DISABLE_NEWLINE_AUTO_RETURN

struct ConsoleModes {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
};

// The key read's: every key an event of its own, named by the console (no sequences, whose
// Esc would end the program), no line editing or echo, Ctrl-C a key, size changes told;
// mouse events, which mean nothing here, not asked for. Output: a line end goes back to
// column 1, text that reaches the edge goes on on the next line. The console's own
// selection (quick edit) and insert mode are the person's and stay as they were.
ConsoleModes keyReadModes(ConsoleModes found);

// The value prompt's: the key read's, with Ctrl-C acting as at any prompt.
ConsoleModes tokenReadModes(ConsoleModes found);
