// What the command line asks for. Two requests a user may make instead of naming a file,
// the version and a short usage, and where the file opens: at its start, or at the byte
// -s OFFSET (or --seek=OFFSET) names, offsets spelled as xxd -s takes them. A file that
// exists under a request's or an option's name is still opened, so the first argument
// names the file whenever there is one to name. Arguments after the file's are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view versionOption = "--version";
inline constexpr std::string_view helpOption = "--help";
inline constexpr std::string_view shortHelpOption = "-h";
inline constexpr std::string_view seekOption = "-s";
inline constexpr std::string_view longSeekOption = "--seek";

// How a system's users ask for help and where its manual is, as data, so that every
// system's answers are tested anywhere. Which the program runs under is the arguments'
// to say (systemHelp).
struct HelpRules {
    std::string_view ownHelpOption; // the system's own way to ask, besides -h and --help; empty for none
    std::string_view manual;        // the help's last line: where to read more
};

inline constexpr HelpRules posixHelp{{}, "Manual: man hexpage, or man ./docs/hexpage.1 from the source tree.\n"};
// Windows programs answer /?; the manual and the README come in the zip, beside hexpage.exe.
inline constexpr HelpRules windowsHelp{"/?", "Manual: MANUAL.txt and README.txt, in the folder hexpage.exe came in.\n"};

const HelpRules& systemHelp();

// The text that answers the first argument, or an empty string when it names the file.
// fileExists: whether something of that name is there.
std::string commandLineAnswer(std::string_view firstArgument, bool fileExists, const HelpRules& rules);

// Writes the answer to a request and gives the exit status (0); nullopt when the first
// argument, if any, is the file to open. arguments: the program's (programArguments).
std::optional<int> answerCommandLineRequest(const std::vector<std::string>& arguments);

// Which argument names the file, and the offset asked for, as typed. firstExists: whether
// something is there under the first argument's name.
struct FileArguments {
    std::size_t pathIndex = 1;              // the file's argument; none when past the last
    std::optional<std::string_view> offset; // -s's OFFSET, when -s or --seek is given
    bool offsetMissing = false;             // -s or --seek with nothing after it
};
FileArguments fileArguments(const std::vector<std::string>& arguments, bool firstExists);

// An offset as typed: decimal without leading zeros, or hexadecimal after 0x or 0X; after
// a -, counted back from the end of the file. A distance too large to hold is the largest
// there is: beyond any file.
struct SeekOffset {
    bool fromEnd = false;
    std::uint64_t distance = 0;
};
std::optional<SeekOffset> parseOffset(std::string_view text);

// The byte offset opens on in a file of fileSize bytes; nullopt when the file holds no such
// byte. Offset 0 always opens, as the start does, even in an empty file.
std::optional<std::int32_t> seekTarget(SeekOffset offset, std::int32_t fileSize);
