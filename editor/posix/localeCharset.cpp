#include "editor/localeCharset.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

NameCharset localeCharset() {
    // A locale the system does not have is the C locale, as setlocale would leave it.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return NameCharset::ascii;
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
    freelocale(user);
    return utf8 ? NameCharset::utf8 : NameCharset::ascii;
}
