// Whether the locale is UTF-8, from its name as the C library reads the
// environment (LC_ALL, then LC_CTYPE, then LANG; an empty one is unset):
// the name's codeset where it has one, the locale's own definition only
// where it has none. On a pseudo-terminal: the glyphs korvandel draws and
// how it reads a typed letter whose UTF-8 holds a byte of the 8-bit controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/locale.h"
#include "pty_terminal.h"
#include "sim_screen.h"

namespace {

using namespace host;
using namespace pty_terminal;
using sim_screen::SimScreen;

struct NameCase {
    std::string_view name;
    LocaleCodeset codeset;
};

TEST(LocaleName, SaysItsCodesetAsTheCLibraryReadsIt) {
    constexpr NameCase Cases[] = {
        {"C.UTF-8", LocaleCodeset::Utf8},
        {"C.utf8", LocaleCodeset::Utf8},
        {"en_GB.UTF-8", LocaleCodeset::Utf8},
        {"de_DE.utf-8@euro", LocaleCodeset::Utf8},
        {"sv_SE.UTF8", LocaleCodeset::Utf8},
        {"ja_JP.Utf_8", LocaleCodeset::Utf8},
        {"", LocaleCodeset::Other},
        {"C", LocaleCodeset::Other},
        {"POSIX", LocaleCodeset::Other},
        {"en_US.ISO-8859-1", LocaleCodeset::Other},
        {"ru_RU.KOI8-R", LocaleCodeset::Other},
        {"ja_JP.eucJP", LocaleCodeset::Other},
        {"en_US.UTF-16", LocaleCodeset::Other},
        {"en_US.UTF-8X", LocaleCodeset::Other},
        {"en_US.UTF", LocaleCodeset::Other},
        {"en_US.", LocaleCodeset::Other},
        {"en_US", LocaleCodeset::Unnamed},
        {"de_DE@euro", LocaleCodeset::Unnamed},
        {"/usr/lib/locale/C.utf8", LocaleCodeset::Unnamed},
    };
    for (const NameCase& c : Cases) EXPECT_EQ(CodesetOfLocaleName(c.name), c.codeset) << '"' << c.name << '"';
}

TEST(LocaleName, IsLcAllThenLcCtypeThenLangTheFirstNotEmpty) {
    struct Case {
        const char* all;
        const char* characterType;
        const char* language;
        std::string_view name;
    };
    constexpr Case Cases[] = {
        {"C", "C.UTF-8", "en_GB.UTF-8", "C"},
        {nullptr, "C", "en_GB.UTF-8", "C"},
        {"", "C", "en_GB.UTF-8", "C"},
        {nullptr, nullptr, "en_GB.UTF-8", "en_GB.UTF-8"},
        {"", "", "en_GB.UTF-8", "en_GB.UTF-8"},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(CharacterSetLocaleName(c.all, c.characterType, c.language), c.name)
            << (c.all ? c.all : "(unset)") << ' ' << (c.characterType ? c.characterType : "(unset)") << ' '
            << (c.language ? c.language : "(unset)");
}

// --- On a pseudo-terminal -------------------------------------------------

struct EnvironmentCase {
    const char* name;
    std::vector<std::string> environment;  // "LC_ALL=" unsets the harness's own
    bool utf8;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

class LocaleOnTheTerminal : public ::testing::TestWithParam<EnvironmentCase> {};

// U+011B in UTF-8, C4h 9Bh: a letter in UTF-8 (no key), where the bytes
// alone would read 9Bh as CSI and so "B" after it as Down.
constexpr std::string_view LetterHoldingCsi = "\xc4\x9b" "B";

// In UTF-8 the screen is the model's, glyph for glyph; else no byte of
// 80h or above goes out (lines from the line-drawing set, ASCII look-alikes).
TEST_P(LocaleOnTheTerminal, DecidesTheGlyphsAndHowKeysAreRead) {
    const EnvironmentCase& c = GetParam();
    PtyOptions options;
    options.environment = c.environment;
    options.environment.push_back("TERM=screen");  // keeps the frame's lines in UTF-8 there
    PtyTerminal terminal(Korvandel, options);
    ASSERT_GT(terminal.Pid(), 0);
    constexpr std::size_t FrameRow = 2;  // a row of the frame's lines, the same both ways in the screen's letters
    const Rows first = SimScreen("");
    if (c.utf8) {
        ASSERT_TRUE(terminal.WaitForScreen(first)) << Show(terminal.Screen());
    } else {
        ASSERT_TRUE(terminal.WaitFor([&] {
            const Rows screen = terminal.Screen();
            return screen.size() > FrameRow && screen[FrameRow] == first[FrameRow];
        })) << Show(terminal.Screen());
    }
    const std::string shown = terminal.Output();
    const bool eightBit = std::any_of(shown.begin(), shown.end(), [](char b) { return (b & 0x80) != 0; });
    EXPECT_EQ(eightBit, c.utf8);
    if (c.utf8) {
        terminal.Type(LetterHoldingCsi);
        terminal.Type("\x1b[B");
        EXPECT_TRUE(terminal.WaitForScreen(SimScreen("Down"))) << Show(terminal.Screen());
    }
    EXPECT_TRUE(LeavesWithEsc(terminal));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, LocaleOnTheTerminal,
    ::testing::Values(
        EnvironmentCase{"LcAllUtf8", {"LC_ALL=C.UTF-8"}, true},
        EnvironmentCase{"LcAllC", {"LC_ALL=C"}, false},
        // A UTF-8 name is taken at its word: the terminal sends and shows UTF-8.
        EnvironmentCase{"LangNotInstalledUtf8", {"LC_ALL=", "LANG=xx_YY.UTF-8"}, true},
        EnvironmentCase{"LcCtypeOverLang", {"LC_ALL=", "LC_CTYPE=C", "LANG=C.UTF-8"}, false},
        EnvironmentCase{"LcAllOverLcCtype", {"LC_ALL=C.UTF-8", "LC_CTYPE=C"}, true},
        EnvironmentCase{"EmptyLcCtypeUnset", {"LC_ALL=", "LC_CTYPE=", "LANG=C.utf8"}, true},
        // No codeset in the name: the locale decides, and one not installed is the C locale.
        EnvironmentCase{"UnnamedNotInstalled", {"LC_ALL=", "LANG=xx_YY"}, false},
        EnvironmentCase{"NoneSet", {"LC_ALL="}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
