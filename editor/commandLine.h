// The two requests a user may make instead of naming a file: the version and a short
// usage. A file that exists under either name is still opened, so the first argument
// names the file whenever there is one to name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view versionOption = "--version";
inline constexpr std::string_view helpOption = "--help";
inline constexpr std::string_view shortHelpOption = "-h";

// How a system's users ask for help and where its manual is, as data, so that every
// system's answers are tested anywhere. Which the program runs under is the arguments'
// to say (systemHelp).
struct HelpRules {
    std::string_view ownHelpOption; // the system's own way to ask, besides -h and --help; empty for none
    std::string_view manual;        // the help's last line: where to read more
};

inline constexpr HelpRules posixHelp{{}, "Manual: man hexpage, or man ./docs/hexpage.1 from the source tree.\n"};
// Windows programs answer /?; the manual is the README that comes beside hexpage.exe.
inline constexpr HelpRules windowsHelp{"/?", "Manual: README.txt, in the folder hexpage.exe came in.\n"};

const HelpRules& systemHelp();

// The text that answers the first argument, or an empty string when it names the file.
// fileExists: whether something of that name is there.
std::string commandLineAnswer(std::string_view firstArgument, bool fileExists, const HelpRules& rules);

// Writes the answer to a request and gives the exit status (0); nullopt when the first
// argument, if any, is the file to open. arguments: the program's (programArguments).
std::optional<int> answerCommandLineRequest(const std::vector<std::string>& arguments);
