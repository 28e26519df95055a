#include "editor/localeCharset.h"

// Messages reach the console in whatever code page it was given, which no locale names:
// names keep their escapes there.
NameCharset localeCharset() { return NameCharset::ascii; }
