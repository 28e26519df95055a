/*
 * Builds the standard-error line of program name, quoted path and reason, first ending standard
 * output's unfinished line when asked.
 */
#include "editor/diagnostic.h"

std::string diagnosticLine(std::string_view path, std::string_view reason, bool afterUnfinishedLine,
                           NameCharset charset) {
    std::string line = afterUnfinishedLine ? "\n" : "";
    line += programName;
    line += ": " + quotedName(path, Quoting::always, charset) + ": ";
    line += reason;
    line += '\n';
    return line;
}
