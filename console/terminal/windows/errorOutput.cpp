// The Windows backend's diagnostics: standard error. The runtime would hand a console the
// bytes to read in its code page, which spells few of the letters a name may hold; given
// as UTF-16, they show as themselves whatever the code page, and the view stays where it
// stands across, as for the screen's own output. A file or pipe takes the bytes as they
// are, from the runtime, which leaves standard error unbuffered: they are out when this
// returns.

#include "console/terminal/windows/windowsBackend.h"

#include <cstdio>
#include <string>

void terminalWriteError(std::string_view text) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!isConsole(error)) {
        // NOLINTNEXTLINE(cert-err33-c): a message that standard error refuses has nowhere else to go
        std::fwrite(text.data(), 1, text.size(), stderr);
        return;
    }
    const auto size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    const int left = viewLeft(error);
    DWORD written = 0;
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(length), &written, nullptr);
    keepViewLeft(error, left);
}
