// Whether the user's locale is UTF-8: the one thing korvandel takes from
// it (UTF-8 glyphs and 8-bit controls, or single bytes). Read from the
// locale's name where the name says it, as the C library would read the
// same name, so that a start need not load the locale's tables (a third of
// a megabyte mapped, a tenth of a millisecond); only a name that leaves the
// character set to the locale's definition ("de_DE", "en_US@euro") is
// looked up. A name that says UTF-8 is taken at its word even where that
// locale is not installed: it tells what the terminal sends and shows.
#pragma once

#include <string_view>

namespace host {

enum class LocaleCodeset {
    Utf8,
    Other,
    Unnamed,  // the name does not say: the locale's definition does
};

// The locale name in force for the character set: LC_ALL, else LC_CTYPE,
// else LANG, the first that is set and not empty ("" where none is: the C
// locale).
constexpr std::string_view CharacterSetLocaleName(const char* all, const char* characterType, const char* language) {
    for (const char* name : {all, characterType, language})
        if (name != nullptr && *name != 0) return name;
    return "";
}

// What a locale name says of its character set. The C and POSIX locales
// (and no name) are ASCII; "language_TERRITORY.codeset@modifier" names its
// codeset, compared as the C library compares them, by letters and digits
// alone and in either case ("UTF-8", "utf8"). A path names a locale's files,
// whose name says nothing for certain.
constexpr LocaleCodeset CodesetOfLocaleName(std::string_view name) {
    if (name.empty() || name == "C" || name == "POSIX") return LocaleCodeset::Other;
    if (name.find('/') != std::string_view::npos) return LocaleCodeset::Unnamed;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return LocaleCodeset::Unnamed;
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    constexpr std::string_view Utf8 = "utf8";
    std::size_t matched = 0;
    for (const char c : codeset) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!digit && !letter) continue;
        const char lower = letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (matched == Utf8.size() || lower != Utf8[matched]) return LocaleCodeset::Other;
        ++matched;
    }
    return matched == Utf8.size() ? LocaleCodeset::Utf8 : LocaleCodeset::Other;
}

// The user's locale, from the environment: UTF-8 or not. A name that does
// not say is looked up (setlocale for the character set alone).
bool LocaleIsUtf8();

}  // namespace host
