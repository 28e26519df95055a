/*
 * Hands the program its arguments unchanged, and the POSIX help rules.
 */
#include "editor/arguments.h"

#include "editor/commandLine.h"

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

const HelpRules& systemHelp() { return posixHelp; }
