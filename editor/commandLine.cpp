#include "editor/commandLine.h"

#include "console/terminal/terminal.h"
#include "editor/files/fileSystem.h"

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

std::optional<int> answerCommandLineRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() <= 1) return std::nullopt;
    const std::string_view answer = commandLineAnswer(arguments[1], nameTaken(arguments[1].c_str()));
    if (answer.empty()) return std::nullopt;
    sendToTerminal(answer);
    return 0;
}
