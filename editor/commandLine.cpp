#include "editor/commandLine.h"

#include "console/terminal/terminal.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view versionText = "hexpage " HEXPAGE_VERSION "\n";

constexpr std::string_view helpText =
    "Usage: hexpage FILE\n"
    "Shows FILE as pages of 128 bytes in hexadecimal and replaces bytes in place.\n"
    "\n"
    "  Left Right Up Down  move the cursor within the page\n"
    "  Page Up             next page, towards the end of the file\n"
    "  Page Down           previous page, towards the start\n"
    "  e                   replace the byte under the cursor with a hexadecimal value\n"
    "  s                   save: write the whole buffer back over FILE\n"
    "  Esc                 quit without saving\n"
    "\n"
    "hexpage --version prints the version, and -h or --help this text.\n"
    "Manual: man hexpage, or man ./docs/hexpage.1 from the source tree.\n";

} // namespace

std::string_view commandLineAnswer(std::string_view firstArgument, bool fileExists) {
    if (fileExists) return {};
    if (firstArgument == versionOption) return versionText;
    if (firstArgument == helpOption || firstArgument == shortHelpOption) return helpText;
    return {};
}

std::optional<int> answerCommandLineRequest(int argc, char** argv) {
    if (argc <= 1) return std::nullopt;
    // A dangling link counts as there: opening it reports the file as invalid, which is
    // truer than a usage text.
    std::error_code error;
    const bool exists = std::filesystem::symlink_status(argv[1], error).type() != std::filesystem::file_type::not_found;
    const std::string_view answer = commandLineAnswer(argv[1], exists);
    if (answer.empty()) return std::nullopt;
    terminalWrite(answer);
    terminalFlush();
    return 0;
}
