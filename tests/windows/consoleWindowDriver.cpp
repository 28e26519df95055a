// Runs the program its arguments name in a console window of its own, as a double click
// or a file dropped on it would (consoleWindowDriver [--window COLUMNS LINES] PROGRAM
// ARGUMENTS..., the window that size within its buffer), and lets a test on the other end
// of its standard input and output drive that window: inject key events into the console's input
// (WriteConsoleInputW), read the window's cells back (ReadConsoleOutputW), resize it, and
// learn when and how the program ended. Built for Windows only, for the Wine tests of the
// console window (tests/endToEnd/consoleWindowSession.h speaks to it).
//
// The driver makes the console, starts the program in it and leaves it, keeping handles to
// its input and screen, which go on working: the console's process list then holds the
// program alone, as a window of its own does.
//
// Requests, one a line; each answer ends with a line holding a single dot:
//   screen                 the window, the buffer and the cursor, then each line of the
//                          window as "T text" (UTF-8) and "A" with each cell's attribute
//                          in four hexadecimal digits, then "process running" or
//                          "process exited STATUS"
//   keys EVENT...          EVENT is DOWN,VK,CHARACTER,STATE,REPEAT in hexadecimal: one key
//                          event each, all written in one call; "written COUNT"
//   resize COLUMNS LINES   the buffer and the window made that size; "resized 1" or "resized 0"
//   window COLUMNS LINES   the window alone made that size, within the buffer; the same answers
//   wait MILLISECONDS      "running", or "exited STATUS" once the program has ended
// When standard input ends, a program still running is ended.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// Needs the types windows.h declares.
#include <shellapi.h>

namespace {

constexpr int failedToStart = 125;

HANDLE program = nullptr;
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE screen = INVALID_HANDLE_VALUE;

std::string utf8Of(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

void answer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputs(".\n", stdout);
    std::fflush(stdout);
}

std::string processState() {
    DWORD status = 0;
    if (WaitForSingleObject(program, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(program, &status) != 0) {
        return "exited " + std::to_string(static_cast<long>(status)) + "\n";
    }
    return "running\n";
}

std::string describeScreen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info) == 0) return "no screen\nprocess " + processState();
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(screen, &cursor);
    const SMALL_RECT& shown = info.srWindow;
    char head[200];
    std::snprintf(head, sizeof head, "window %d %d %d %d buffer %d %d cursor %d %d %d\n", shown.Left, shown.Top,
                  shown.Right, shown.Bottom, info.dwSize.X, info.dwSize.Y, info.dwCursorPosition.X,
                  info.dwCursorPosition.Y, cursor.bVisible != 0 ? 1 : 0);
    std::string text = head;
    const int width = shown.Right - shown.Left + 1;
    const int height = shown.Bottom - shown.Top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SMALL_RECT area = shown;
    ReadConsoleOutputW(screen, cells.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}, COORD{0, 0},
                       &area);
    for (int line = 0; line < height; ++line) {
        std::wstring characters;
        std::string attributes;
        for (int column = 0; column < width; ++column) {
            const CHAR_INFO& cell = cells[static_cast<std::size_t>(line * width + column)];
            characters += cell.Char.UnicodeChar == 0 ? L' ' : cell.Char.UnicodeChar;
            char attribute[8];
            std::snprintf(attribute, sizeof attribute, "%04x", cell.Attributes);
            attributes += attribute;
        }
        text += "T " + utf8Of(characters.data(), static_cast<int>(characters.size())) + "\n";
        text += "A " + attributes + "\n";
    }
    return text + "process " + processState();
}

std::string writeKeys(const std::string& events) {
    std::vector<INPUT_RECORD> records;
    std::size_t at = 0;
    while (at < events.size()) {
        unsigned down = 0, key = 0, character = 0, repeat = 0;
        unsigned long state = 0;
        int used = 0;
        if (std::sscanf(events.c_str() + at, " %x,%x,%x,%lx,%x%n", &down, &key, &character, &state, &repeat, &used) !=
            5) {
            break;
        }
        at += static_cast<std::size_t>(used);
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down != 0 ? TRUE : FALSE;
        record.Event.KeyEvent.wRepeatCount = static_cast<WORD>(repeat);
        record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(key);
        record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        record.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(character);
        record.Event.KeyEvent.dwControlKeyState = state;
        records.push_back(record);
    }
    DWORD written = 0;
    if (!records.empty()) WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
    return "written " + std::to_string(written) + "\n";
}

// Growing, the buffer first, so that the window fits in it; shrinking, the window first.
std::string resize(int columns, int lines) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info) == 0) return "resized 0\n";
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
    const COORD size{static_cast<SHORT>(columns), static_cast<SHORT>(lines)};
    bool done = false;
    if (columns >= info.dwSize.X && lines >= info.dwSize.Y) {
        done = SetConsoleScreenBufferSize(screen, size) != 0 && SetConsoleWindowInfo(screen, TRUE, &window) != 0;
    } else {
        done = SetConsoleWindowInfo(screen, TRUE, &window) != 0 && SetConsoleScreenBufferSize(screen, size) != 0;
    }
    return done ? "resized 1\n" : "resized 0\n";
}

std::string resizeWindow(int columns, int lines) {
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
    return SetConsoleWindowInfo(screen, TRUE, &window) != 0 ? "resized 1\n" : "resized 0\n";
}

// The next request, without its line end; false once standard input has ended.
bool readLine(std::string& line) {
    line.clear();
    char piece[4096];
    while (std::fgets(piece, sizeof piece, stdin) != nullptr) {
        line += piece;
        if (line.back() != '\n') continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return true;
    }
    return !line.empty();
}

// The program's command line, as the system splits it back: an argument with a blank in it
// in double quotes, the others as they are, so that cmd reads a < in one as a redirection.
std::wstring commandLineOf(wchar_t** arguments, int count) {
    std::wstring line;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = arguments[i];
        const bool quoted = argument.empty() || argument.find_first_of(L" \t") != std::wstring::npos;
        line += std::wstring(i > 1 ? L" " : L"") + (quoted ? L"\"" + argument + L"\"" : argument);
    }
    return line;
}

// A console window of the driver's own making, which the program is then started in;
// the driver keeps its input and screen and leaves it.
bool makeConsole(int columns, int lines) {
    FreeConsole();
    if (AllocConsole() == 0) return false;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                        OPEN_EXISTING, 0, nullptr);
    screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                         OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE || screen == INVALID_HANDLE_VALUE) return false;
    return columns <= 0 || lines <= 0 || resizeWindow(columns, lines) == "resized 1\n";
}

} // namespace

int main() {
    // The answers' line ends are the test's, a bare line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int first = 1;
    int windowColumns = 0, windowLines = 0;
    if (arguments != nullptr && count > 4 && std::wstring(arguments[1]) == L"--window") {
        windowColumns = static_cast<int>(std::wcstol(arguments[2], nullptr, 10));
        windowLines = static_cast<int>(std::wcstol(arguments[3], nullptr, 10));
        first = 4;
    }
    if (arguments == nullptr || count <= first) return failedToStart;
    std::wstring commandLine = commandLineOf(arguments + first - 1, count - first + 1);
    if (!makeConsole(windowColumns, windowLines)) {
        std::printf("no console: error %lu\n", GetLastError());
        return failedToStart;
    }
    // The program's standard handles are the console's, as in any window of its own.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION started{};
    const bool running = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &started) != 0;
    FreeConsole();
    if (!running) {
        std::printf("not started: error %lu\n", GetLastError());
        return failedToStart;
    }
    program = started.hProcess;
    answer("started\n");

    for (std::string line; readLine(line);) {
        int columns = 0, lines = 0;
        unsigned long milliseconds = 0;
        if (line == "screen") {
            answer(describeScreen());
        } else if (line.rfind("keys ", 0) == 0) {
            answer(writeKeys(line.substr(5)));
        } else if (std::sscanf(line.c_str(), "resize %d %d", &columns, &lines) == 2) {
            answer(resize(columns, lines));
        } else if (std::sscanf(line.c_str(), "window %d %d", &columns, &lines) == 2) {
            answer(resizeWindow(columns, lines));
        } else if (std::sscanf(line.c_str(), "wait %lu", &milliseconds) == 1) {
            WaitForSingleObject(program, milliseconds);
            answer(processState());
        } else {
            answer("unknown request\n");
        }
    }
    if (WaitForSingleObject(program, 0) != WAIT_OBJECT_0) TerminateProcess(program, failedToStart);
    return 0;
}
