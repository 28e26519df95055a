// Holds the file its argument names open as another program may: shared with no one, or
// (after --lock) shared but with every byte locked. Says "held" on standard output once it
// holds it, and lets go when its standard input ends. Built for Windows only, for the Wine
// tests of the reasons a load or a save is refused.

#include <cstdio>
#include <string>

#include <windows.h>

// Needs the types windows.h declares.
#include <shellapi.h>

namespace {

constexpr int failedToHold = 125;

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) return failedToHold;
    const bool lock = count == 3 && std::wstring(arguments[1]) == L"--lock";
    const wchar_t* path = arguments[count - 1];
    const DWORD sharing = lock ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("not held: error %lu\n", GetLastError());
        return failedToHold;
    }
    if (lock && LockFile(file, 0, 0, MAXDWORD, MAXDWORD) == 0) {
        std::printf("not locked: error %lu\n", GetLastError());
        return failedToHold;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {}
    CloseHandle(file);
    return 0;
}
