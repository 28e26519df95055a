#include "editor/localeCharset.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

namespace {

// The user's character classes, as the environment names them, given back when their
// owner goes; none where the system does not have that locale.
class UserCharacterLocale {
public:
    UserCharacterLocale() : locale_(newlocale(LC_CTYPE_MASK, "", none())) {}
    ~UserCharacterLocale() {
        if (isKnown()) freelocale(locale_);
    }
    UserCharacterLocale(const UserCharacterLocale&) = delete;
    UserCharacterLocale& operator=(const UserCharacterLocale&) = delete;

    bool isKnown() const { return locale_ != none(); }
    locale_t get() const { return locale_; }

private:
    static locale_t none() { return static_cast<locale_t>(nullptr); }

    locale_t locale_;
};

} // namespace

NameCharset localeCharset() {
    // A locale the system does not have is the C locale, as setlocale would leave it.
    const UserCharacterLocale user;
    if (!user.isKnown()) return NameCharset::ascii;
    return std::string_view(nl_langinfo_l(CODESET, user.get())) == "UTF-8" ? NameCharset::utf8 : NameCharset::ascii;
}
