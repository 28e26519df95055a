// Keeping the edits when the program must end without having saved them: the whole buffer
// goes to a new file of its own, beside the file when its directory takes it, else in the
// home directory, else in the temporary directory, and the file itself is left alone.
//
// The rescue file is written whole under a passing name, NAME.hexpage-partial-XXXXXX, and
// forced to disk before it is given its own, which it never takes from a file already
// there: no file under a rescue name is ever shorter than the buffer. Where only the user
// may write, its name is NAME.hexpage-rescue, or NAME.hexpage-rescue.N when that is taken;
// where others may, names made in advance must not block it, so it is
// NAME.hexpage-rescue-XXXXXX, the X random. NAME is the file's own name, cut short where the
// whole would be too long for the directory.
#pragma once

#include "editor/files/fileBuffer.h"
#include "editor/files/pathRules.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What follows the file's own name: in a directory only the user may write, on the given
// attempt counted from 0; in one others may write, with a random part; while it is written.
std::string rescueTail(int attempt);
std::string sharedRescueTail(std::string_view random);
std::string partialTail(std::string_view random);

// The directory a path names its file in, as a path to it: "." for a bare name.
std::string directoryOf(std::string_view path, const PathRules& rules);

// The path of a rescue file of path, with tail after the file's own name: beside it when
// directory is empty, else in directory under the file's own name alone. The own name is
// cut, never within a UTF-8 character, so that the name fits longestName bytes.
std::string rescueName(std::string_view path, std::string_view directory, std::string_view tail,
                       std::size_t longestName, const PathRules& rules);

struct RescueResult {
    bool kept = false;
    std::string path;   // where the edits are, when kept; else the last place tried
    std::string reason; // why they are not there, when not kept
};

// Writes all of file's bytes to a new file that only its owner may read and write, forced
// to disk, beside the file that was loaded (in the directory it was loaded from, not one
// put in its place since) or else in the first of fallbackDirectories that takes it,
// named after it. No existing file or link is ever opened or replaced; a file that could
// not be written whole is removed again.
RescueResult keepEdits(const EditedFile& file, const std::vector<std::string>& fallbackDirectories);
