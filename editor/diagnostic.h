// The line on standard error that tells which file failed and why, beside the fixed
// message on standard output that scripts may compare, in the form the GNU tools use:
//
//   hexpage: 'fw.bin': Permission denied
#pragma once

#include "editor/nameQuoting.h"

#include <string>
#include <string_view>

inline constexpr std::string_view programName = "hexpage";

// The line for path, always quoted as charset allows, and reason. It starts with a line end
// of its own when standard error shows where standard output left a line unfinished.
std::string diagnosticLine(std::string_view path, std::string_view reason, bool afterUnfinishedLine,
                           NameCharset charset);
