// Keeping the edits when the program must end without having saved them: the whole buffer
// goes to a new file of its own, beside the file when its directory takes it, else in the
// home directory, else in the temporary directory, and the file itself is left alone. A
// directory where other users may remove or replace the user's files (theirs, or one they
// may write without the sticky bit) is passed over: the rescue would be theirs to take.
//
// Each directory is opened once, examined, and every name is made through it, so a
// directory or link put at its path meanwhile leads nowhere new. The rescue file is
// written whole with no name where the system allows it, else under a passing name,
// NAME.hexpage-partial-XXXXXX, and forced to disk before it is given its own, which it
// never takes from a file already there: no file under a rescue name is ever shorter than
// the buffer. Where only the user may make names, it is NAME.hexpage-rescue, or
// NAME.hexpage-rescue.N when that is taken; where others may, names made in advance must
// not block it, so it is NAME.hexpage-rescue-XXXXXX, the X random. NAME is the file's own
// name, cut short where the whole would be too long for the directory.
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
// cut, never within a UTF-8 character, so that the name fits longestName bytes; when none
// of it fits, the word edits stands in its place.
std::string rescueName(std::string_view path, std::string_view directory, std::string_view tail,
                       std::size_t longestName, const PathRules& rules);

struct RescueResult {
    bool kept = false;
    std::string path;      // where the edits are, when kept: where the file is found now;
                           // else the last place tried
    std::string reason;    // why they are not there, when not kept
    std::string notBeside; // when other users could have taken it from beside the file, that
};

// Writes all of file's bytes to a new file that only its owner may read and write, forced
// to disk, beside the file that was loaded (in the directory it was loaded from, not one
// put in its place since) or else in the first of fallbackDirectories that takes it,
// named after it. No existing file or link is ever opened or replaced; a file that could
// not be written whole keeps no name.
RescueResult keepEdits(const EditedFile& file, const std::vector<std::string>& fallbackDirectories);
