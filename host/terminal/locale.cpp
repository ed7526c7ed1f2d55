#include "host/terminal/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace host {

bool LocaleIsUtf8() {
    const std::string_view name =
        CharacterSetLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    switch (CodesetOfLocaleName(name)) {
        case LocaleCodeset::Utf8:
            return true;
        case LocaleCodeset::Other:
            return false;
        case LocaleCodeset::Unnamed:
            break;
    }
    // Only the character set is the locale's; a locale that is not
    // installed leaves the C locale, which is not UTF-8.
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace host
