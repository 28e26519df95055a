// The system splits its UTF-16 command line as the runtime splits its narrow copy for
// main (they part only on rare runs of doubled quotes), so each argument is the one main
// was given, with every character it had.
#include "editor/arguments.h"

#include "editor/commandLine.h"
#include "editor/files/windows/wideNames.h"

#include <windows.h>

// Needs the types windows.h declares.
#include <shellapi.h>

#include <string_view>

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // With no memory to split it in, the runtime's split is all there is.
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(
            utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(argument.data()), argument.size())));
    }
    LocalFree(wide);
    return arguments;
}

const HelpRules& systemHelp() { return windowsHelp; }
