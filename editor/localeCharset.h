// How the user's terminal reads the bytes of names, as the system tells it: on POSIX the
// character set of the locale (LC_ALL, LC_CTYPE or LANG), which the GNU tools trust too; on
// Windows the console, given names as UTF-16 (windowsConsole).
#pragma once

#include "editor/nameQuoting.h"

// Looked up afresh on each call, and without making the locale the program's: nothing but
// the names it shows depends on it.
NameCharset localeCharset();
