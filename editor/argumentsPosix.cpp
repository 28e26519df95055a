/*
 * On POSIX, the arguments, program name first, are copied as raw bytes.
 */
#include "editor/arguments.h"

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }
