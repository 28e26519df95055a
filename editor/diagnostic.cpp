#include "editor/diagnostic.h"

#include <cstdio>

std::string diagnosticLine(std::string_view path, std::string_view reason, bool afterUnfinishedLine,
                           NameCharset charset) {
    std::string line = afterUnfinishedLine ? "\n" : "";
    line += programName;
    line += ": " + quotedName(path, Quoting::always, charset) + ": ";
    line += reason;
    line += '\n';
    return line;
}

// Standard error is unbuffered: the bytes are out when this returns.
// NOLINTNEXTLINE(cert-err33-c): a message that standard error refuses has nowhere else to go
void writeDiagnostic(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }
