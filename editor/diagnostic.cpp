#include "editor/diagnostic.h"

#include "editor/nameQuoting.h"

std::string diagnosticLine(std::string_view path, std::string_view reason, bool afterUnfinishedLine) {
    std::string line = afterUnfinishedLine ? "\n" : "";
    line += programName;
    line += ": " + quotedName(path, Quoting::always) + ": ";
    line += reason;
    line += '\n';
    return line;
}
