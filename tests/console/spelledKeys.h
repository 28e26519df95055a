// Keys spelled so that a table row reads as the keys it expects: a named key by its name,
// a plain key as its byte, alone in a string of one.
#pragma once

#include "console/terminal/keys.h"

#include <string>
#include <vector>

inline std::string spelled(Key key) {
    static const char* const names[] = {"",    "Up",     "Down",   "Left", "Right", "PageUp", "PageDown", "Home",
                                        "End", "Insert", "Delete", "F1",   "F2",    "F3",     "F4",       "F5",
                                        "F6",  "F7",     "F8",     "F9",   "F10",   "F11",    "F12"};
    if (key.name == KeyName::plain) return std::string(1, static_cast<char>(key.byte));
    return names[static_cast<int>(key.name)];
}

inline std::vector<std::string> spelled(const std::vector<Key>& keys) {
    std::vector<std::string> spelling;
    for (const Key key : keys) spelling.push_back(spelled(key));
    return spelling;
}
