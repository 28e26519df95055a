// How a system's paths are spelled, as plain data, so that names are made by the same
// code for every system and tested with every system's rules anywhere. Which rules the
// program runs under is the system's file layer's to say (systemPathRules).
#pragma once

#include <string_view>

struct PathRules {
    std::string_view separators; // each ends a directory's name within a path
    char joiner;                 // the one put between a directory and a name
    bool driveLetters;           // a letter and a colon before a path name a drive
};

// A backslash is an ordinary character in a POSIX name.
inline constexpr PathRules posixPaths{"/", '/', false};
inline constexpr PathRules windowsPaths{"\\/", '\\', true};
