// The system splits its UTF-16 command line as the runtime splits its narrow copy for
// main (they part only on rare runs of doubled quotes), so each argument is the one main
// was given, with every character it had.
#include "editor/arguments.h"

#include "editor/commandLine.h"
#include "editor/files/windows/wideNames.h"

#include <windows.h>

// Needs the types windows.h declares.
#include <shellapi.h>

#include <memory>
#include <string_view>

namespace {

// The split command line is one block of the system's, given back with LocalFree.
struct LocalRelease {
    void operator()(wchar_t** block) const { LocalFree(block); }
};

} // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*[], LocalRelease> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    // With no memory to split it in, the runtime's split is all there is.
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view argument(wide[static_cast<std::size_t>(i)]);
        arguments.push_back(
            utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(argument.data()), argument.size())));
    }
    return arguments;
}

const HelpRules& systemHelp() { return windowsHelp; }
