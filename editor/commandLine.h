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

// The text that answers the first argument, or an empty view when it names the file.
// fileExists: whether something of that name is there.
std::string_view commandLineAnswer(std::string_view firstArgument, bool fileExists);

// Writes the answer to a request and gives the exit status (0); nullopt when the first
// argument, if any, is the file to open. arguments: the program's (programArguments).
std::optional<int> answerCommandLineRequest(const std::vector<std::string>& arguments);
