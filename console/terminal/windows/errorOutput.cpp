// The Windows backend's diagnostics: standard error, which the runtime leaves unbuffered,
// so the bytes are out when this returns.

#include "console/terminal/terminal.h"

#include <cstdio>

// NOLINTNEXTLINE(cert-err33-c): a message that standard error refuses has nowhere else to go
void terminalWriteError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }
