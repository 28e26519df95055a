// File names as hexpage shows them: in the shell-escape style of the GNU tools, so that a
// name read off the screen can be typed back into a shell, and so that no byte of a name
// reaches the terminal as a control. A name of letters, digits and the usual punctuation
// of paths is shown as it is; any other is quoted, 'a b', and each character that may not
// be shown as itself is written byte by byte as a C escape in $'...',
// 'line'$'\n''break'.
//
// Which characters may be shown depends on how the terminal reads bytes past ASCII. In a
// UTF-8 locale, printable characters of any script are shown as they are, 'café.bin' as
// café.bin, as the GNU tools show them. Elsewhere every byte of 128 and over is escaped: a
// byte a UTF-8 terminal shows as part of a letter is a control to one in an 8-bit set.
//
// The Windows console is given every character as itself, and its users paste a name into
// cmd, which reads neither single quotes nor $'...': there a name is in double quotes when
// it needs quoting, "C:\my files\fw.bin", its letters of every script as they are, and each
// character that may not be shown as itself written as <U+ and its number in hexadecimal>,
// "fw<U+202E>gpj.exe" (no Windows name holds < or >, so this never reads as part of one).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class Quoting {
    whenNeeded, // a plain name as it is: where the user reads a path to use
    always,     // in quotes even when plain: the name in a diagnostic
};

// How the terminal that shows a name reads bytes past ASCII.
enum class NameCharset {
    ascii,          // as anything at all: only printable ASCII is shown as itself
    utf8,           // as UTF-8
    windowsConsole, // as the characters UTF-8 spells, and names are written as cmd reads them
};

// The character that starts a name (never empty): how many bytes it takes, and whether it
// may be shown as itself. Never shown in any character set: control characters, bytes that
// are not well-formed UTF-8 (each alone), and the characters that show as nothing or that
// reorder or join what is around them (format controls such as U+202E, which writes what
// follows from right to left, the line and paragraph separators, variation selectors, tags
// and the other default-ignorable code points), and noncharacters: each could make a name
// look like another one, or move what follows it.
struct NameCharacter {
    std::size_t length;
    bool shown;
};
NameCharacter firstNameCharacter(std::string_view name, NameCharset charset);

std::string quotedName(std::string_view name, Quoting quoting, NameCharset charset);
