// Runs the program its arguments name, in the same console, with the console's input
// modes as a program that reads keys as escape sequences leaves them (virtual-terminal
// input and mouse input on), and once it has ended says whether the modes are back as it
// found them: "modes kept" or "modes changed", with both, and the last other modes it saw
// on the console while the program ran (looked at every few milliseconds): those of the
// program's key read, since it ends from there. Ends with the program's status.
// Built for Windows only, for the Wine tests.

#include <cstdio>
#include <string>

#include <windows.h>

namespace {

constexpr DWORD leftOn = ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT;
constexpr DWORD failedToStart = 125;
constexpr DWORD lookMilliseconds = 10;

// Ctrl-C is the program's to act on; this one waits for it to end.
BOOL WINAPI keepWaiting(DWORD) { return TRUE; }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return failedToStart;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += std::string(i > 1 ? " " : "") + "\"" + argv[i] + "\"";
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD found = 0;
    if (GetConsoleMode(input, &found) == 0) return failedToStart;
    SetConsoleMode(input, found | leftOn);
    DWORD before = 0;
    GetConsoleMode(input, &before);
    SetConsoleCtrlHandler(keepWaiting, TRUE);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) ==
        0) {
        return failedToStart;
    }
    DWORD during = before;
    while (WaitForSingleObject(process.hProcess, lookMilliseconds) == WAIT_TIMEOUT) {
        DWORD now = 0;
        if (GetConsoleMode(input, &now) != 0 && now != before) during = now;
    }
    DWORD status = failedToStart;
    GetExitCodeProcess(process.hProcess, &status);

    DWORD after = 0;
    GetConsoleMode(input, &after);
    std::printf("modes %s: before %04lx, after %04lx, during %04lx\n", after == before ? "kept" : "changed", before,
                after, during);
    std::fflush(stdout);
    return static_cast<int>(status);
}
