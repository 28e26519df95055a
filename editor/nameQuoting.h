// File names as hexpage shows them: in the shell-escape style of the GNU tools, so that a
// name read off the screen can be typed back into a shell, and so that no byte of a name
// reaches the terminal as a control. A name of letters, digits and the usual punctuation
// of paths is shown as it is; any other is quoted, 'a b', and each byte that is not
// printable ASCII (a control, or any byte of 128 and over) is shown as a C escape in
// $'...', 'line'$'\n''break'. Bytes of 128 and over are escaped whatever the terminal's
// character set, since hexpage never asks for the locale: a byte a UTF-8 terminal shows as
// part of a letter is a control to a terminal in an 8-bit set.
#pragma once

#include <string>
#include <string_view>

enum class Quoting {
    whenNeeded, // a plain name as it is: where the user reads a path to use
    always,     // in quotes even when plain: the name in a diagnostic
};

std::string quotedName(std::string_view name, Quoting quoting);
