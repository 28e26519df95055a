// The program's arguments as hexpage handles every name: as bytes on POSIX, where a name is
// bytes; as UTF-8 on Windows, taken from the command line the system keeps in UTF-16, since
// the runtime's own arguments lose every character outside the ANSI code page.
#pragma once

#include <string>
#include <vector>

// argc and argv as main was given them; the first is the program's own name.
std::vector<std::string> programArguments(int argc, char** argv);
