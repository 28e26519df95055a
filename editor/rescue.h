// Keeping the edits when the program must end without having saved them: the whole buffer
// goes to a new file of its own, beside the file when its directory takes it, else in the
// temporary directory, and the file itself is left alone.
#pragma once

#include "editor/fileBuffer.h"

#include <string>
#include <string_view>

// The name tried for path's rescue file on the given attempt, counted from 0: beside it
// when directory is empty, else in directory under the file's own name. Attempt 0 is
// NAME.hexpage-rescue, attempt n NAME.hexpage-rescue.n.
std::string rescueName(std::string_view path, std::string_view directory, int attempt);

struct RescueResult {
    bool kept = false;
    std::string path;    // where the edits are, when kept
    std::string reason;  // why they are not, naming the last file tried, otherwise
};

// Writes all of file's bytes to a new file that only its owner may read and write, forced
// to disk, taking the first rescue name not yet taken beside the file, then in
// fallbackDirectory. No existing file or link is ever opened; a file that could not be
// written whole is removed again.
RescueResult keepEdits(const EditedFile& file, std::string_view fallbackDirectory);
