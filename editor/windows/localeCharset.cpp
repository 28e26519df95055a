#include "editor/localeCharset.h"

// Messages reach the console as UTF-16, which shows every character whatever its code
// page, and its users paste names into cmd.
NameCharset localeCharset() { return NameCharset::windowsConsole; }
