/*
 * Answers version and help requests, and finds the file and its seek offset. Whether the first
 * argument exists is tested before any option is recognised, so a file named -s or --help still
 * opens. fileArguments finds the file after -s or --seek, parseOffset reads the typed offset, and
 * seekTarget checks it against the loaded size.
 */
#include "editor/commandLine.h"

#include "console/terminal/terminal.h"
#include "editor/files/fileSystem.h"

#include <limits>

namespace {

constexpr std::string_view versionText = "hexpage " HEXPAGE_VERSION "\n";

constexpr std::string_view helpText =
    "Usage: hexpage FILE\n"
    "  or:  hexpage -s OFFSET FILE\n"
    "Shows FILE as pages of 128 bytes in hexadecimal and replaces bytes in place.\n"
    "\n"
    "  -s, --seek=OFFSET   open on the byte at OFFSET, the cursor on it: decimal, or\n"
    "                      hexadecimal after 0x; after -, counted back from the end\n"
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
    // With windowsHelp this adds ", /?" before " or --help"; posixHelp's empty option adds
    // nothing.
    if (!rules.ownHelpOption.empty()) text += ", " + std::string(rules.ownHelpOption);
    text += " or --help this text.\n";
    text += rules.manual;
    return text;
}

// A saturated distance, which seekTarget refuses for every non-negative int32 file size.
constexpr std::uint64_t beyondAnyFile = std::numeric_limits<std::uint64_t>::max();

// Gives -1 for anything that is not a digit of base, and that refuses the offset.
int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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
    sendToTerminal(answer);
    return 0;
}

FileArguments fileArguments(const std::vector<std::string>& arguments, bool firstExists) {
    if (arguments.size() <= 1 || firstExists) return {};
    const std::string_view first = arguments[1];
    if (first == seekOption || first == longSeekOption) {
        // For a bare -s, pathIndex 2 equals the argument count, so no file is named.
        if (arguments.size() == 2) return {2, std::nullopt, true};
        // For "-s 0x10 f.bin" the offset is "0x10" and the file is at index 3; the view points
        // into arguments, which must outlive the result.
        return {3, arguments[2], false};
    }
    // "--seek=100" gives "100" with the file at index 2; "--seek=" gives an empty offset, which
    // parseOffset refuses.
    if (first.starts_with(longSeekOption) && first.substr(longSeekOption.size()).starts_with('=')) {
        return {2, first.substr(longSeekOption.size() + 1), false};
    }
    return {};
}

std::optional<SeekOffset> parseOffset(std::string_view text) {
    SeekOffset offset;
    if (text.starts_with('-')) {
        offset.fromEnd = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text.front() == '0') {
        return std::nullopt; // xxd would read it in octal: better refused than read otherwise
    }
    // Catches "-", "0x" and empty text, which have no digits left.
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) return std::nullopt;
        const auto value = static_cast<std::uint64_t>(digit);
        const auto factor = static_cast<std::uint64_t>(base);
        // Saturates: distance exceeds (max - value) / base exactly when distance * base + value
        // would overflow, and a saturated distance stays saturated.
        offset.distance =
            offset.distance > (beyondAnyFile - value) / factor ? beyondAnyFile : offset.distance * factor + value;
    }
    return offset;
}

std::optional<std::int32_t> seekTarget(SeekOffset offset, std::int32_t fileSize) {
    const auto size = static_cast<std::uint64_t>(fileSize);
    // In a 100-byte file, "-100" opens byte 0 and "-101" is refused.
    if (offset.fromEnd && offset.distance > size) return std::nullopt;
    const std::uint64_t target = offset.fromEnd ? size - offset.distance : offset.distance;
    // Offset 100 in a 100-byte file is refused; offset 0 passes even in an empty file.
    if (target != 0 && target >= size) return std::nullopt;
    return static_cast<std::int32_t>(target);
}
