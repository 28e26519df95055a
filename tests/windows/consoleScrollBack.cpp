// Runs the program its arguments name, in the same console, whose buffer it first makes
// taller than the window by LINES lines; and each time a file of the given name appears,
// scrolls the window through the buffer by the number of lines the file holds (less than
// zero: back, towards the buffer's top), as a person does with the mouse, and deletes the
// file. Ends with the program's status.
//
//   consoleScrollBack TRIGGER LINES PROGRAM [ARGUMENTS...]
//
// Built for Windows only, for the Wine tests.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

constexpr DWORD failedToStart = 125;
constexpr DWORD lookMilliseconds = 10;

// Ctrl-C is the program's to act on; this one waits for it to end.
BOOL WINAPI keepWaiting(DWORD) { return TRUE; }

// The number the trigger file holds, or 0.
int linesAskedFor(const char* trigger) {
    FILE* file = std::fopen(trigger, "r");
    if (file == nullptr) return 0;
    int lines = 0;
    if (std::fscanf(file, "%d", &lines) != 1) lines = 0;
    std::fclose(file);
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return failedToStart;
    const char* trigger = argv[1];
    const int room = std::atoi(argv[2]);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (room <= 0 || GetConsoleScreenBufferInfo(output, &info) == 0) return failedToStart;
    SetConsoleScreenBufferSize(output, COORD{info.dwSize.X, static_cast<SHORT>(info.dwSize.Y + room)});
    SetConsoleCtrlHandler(keepWaiting, TRUE);

    std::string commandLine;
    for (int i = 3; i < argc; ++i) commandLine += std::string(i > 3 ? " " : "") + "\"" + argv[i] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(argv[3], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) ==
        0) {
        return failedToStart;
    }
    while (WaitForSingleObject(process.hProcess, lookMilliseconds) == WAIT_TIMEOUT) {
        if (GetFileAttributesA(trigger) == INVALID_FILE_ATTRIBUTES) continue;
        const auto lines = static_cast<SHORT>(linesAskedFor(trigger));
        const SMALL_RECT by{0, lines, 0, lines};
        SetConsoleWindowInfo(output, FALSE, &by);
        DeleteFileA(trigger);
    }
    DWORD status = failedToStart;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
