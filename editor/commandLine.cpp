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
    "\n";

bool asksForHelp(std::string_view argument, const HelpRules& rules) {
    return argument == helpOption || argument == shortHelpOption ||
           (!rules.ownHelpOption.empty() && argument == rules.ownHelpOption);
}

std::string help(const HelpRules& rules) {
    std::string text(helpText);
    text += "hexpage --version prints the version, and -h";
    if (!rules.ownHelpOption.empty()) text += ", " + std::string(rules.ownHelpOption);
    text += " or --help this text.\n";
    text += rules.manual;
    return text;
}

} // namespace

std::string commandLineAnswer(std::string_view firstArgument, bool fileExists, const HelpRules& rules) {
    if (fileExists) return {};
    if (firstArgument == versionOption) return std::string(versionText);
    if (asksForHelp(firstArgument, rules)) return help(rules);
    return {};
}

std::optional<int> answerCommandLineRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() <= 1) return std::nullopt;
    const std::string answer = commandLineAnswer(arguments[1], nameTaken(arguments[1].c_str()), systemHelp());
    if (answer.empty()) return std::nullopt;
    terminalWrite(answer);
    terminalFlush();
    return 0;
}
