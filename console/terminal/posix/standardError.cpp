// The POSIX backend's standard error: a terminal reads the bytes as its locale says, and a
// file takes them as they are.

#include "console/terminal/terminal.h"

#include <cstdio>

// Standard error is unbuffered: the bytes are out when this returns.
// NOLINTNEXTLINE(cert-err33-c): a message that standard error refuses has nowhere else to go
void terminalWriteError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }
