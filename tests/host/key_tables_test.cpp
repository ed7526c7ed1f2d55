// The key tables agree with the one table of named keys (host::NamedKeys):
// each key reaches the program from every front end, and every text that
// lists the keys lists it. A key missing from one fails here with the
// table's name, so adding a key is a walk down this test's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "host/headless_run.h"
#include "host/key_tables.h"
#include "host/terminal/key_decoder.h"
#include "pc/bios_keyboard.h"
#include "shell.h"

namespace {

constexpr std::uint8_t CharacterMask = 0xFF;
constexpr int ScanShift = 8;
constexpr int FirstUpperCase = 'A';
constexpr int LastUpperCase = 'Z';

std::string ReadSource(const std::string& path) {
    std::ifstream file(std::string(KORVANDEL_SOURCE_DIR) + "/" + path);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The part of `text` from `heading` to the `until` after it.
std::string Section(const std::string& text, const std::string& heading, const std::string& until) {
    const auto start = text.find(heading);
    if (start == std::string::npos) return {};
    const auto end = text.find(until, start + heading.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// `word` stands in `text` with no letter or digit either side.
bool HasWord(const std::string& text, const std::string& word) {
    const auto apart = [&](std::size_t at) { return at >= text.size() || !std::isalnum(static_cast<unsigned char>(text[at])); };
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || apart(at - 1)) && apart(at + word.size())) return true;
    return false;
}

bool IsExtended(const host::NamedKey& key) {
    return key.keystroke != host::ScriptCtrlBreak && (key.keystroke & CharacterMask) == 0;
}

bool TerminalSends(const host::NamedKey& key) {
    if (IsExtended(key)) {
        // Without any description: the sequences common terminals send.
        const host::KeyTable table = host::BuildKeyTable([](const char*) -> const char* { return nullptr; });
        return std::any_of(table.begin(), table.end(),
                           [&](const host::KeyTableEntry& entry) { return entry.keystroke == key.keystroke; });
    }
    for (int byte = 0; byte < host::AsciiCount; ++byte)
        if (host::KeystrokeOfByte(byte) == key.keystroke) return true;
    return false;
}

// What a key does to the program, from a window in the document's middle:
// it leaves, moves the window, or neither.
enum class Effect { Leaves, Moves, Nothing };
constexpr const char* MiddleOfTheDocument = "PgDn PgDn PgDn ";

Effect EffectOf(const host::NamedKey& key) {
    host::SimSetup setup;
    const auto script = host::ParseScript(std::string(MiddleOfTheDocument) + key.name);
    if (script) setup.keys = *script;
    const host::SimRun run = host::RunSimulation(setup);
    if (!run.scriptExhausted) return Effect::Leaves;
    // A frame at each key read: as the key was asked for, and as the read after it was.
    const std::size_t last = setup.keys.size() - 1;
    if (run.frames.size() <= last + 1) return Effect::Nothing;
    return run.frames[last] != run.frames[last + 1] ? Effect::Moves : Effect::Nothing;
}

}  // namespace

TEST(KeyTables, EveryNamedKeyReachesEveryTable) {
    std::string simHelp;
    ASSERT_EQ(Shell(std::string(KORVANDEL_SIM) + " --help", &simHelp), 0);
    const std::string simKeysLine = Section(simHelp, "keys:", "printable");
    const std::string simManualKeys = Section(ReadSource("man/korvandel-sim.1"), ".It Fl \\-keys", "\n.It");
    const std::string readme = ReadSource("README.md");
    const std::string manual = ReadSource("man/korvandel.1");
    // The tables themselves, and the section with the letters below them.
    const std::string readmeTable = Section(readme, "| key | does |", "\n\n");
    const std::string readmeKeys = Section(readme, "## Keys", "\n## ");
    const std::string manualKeys = Section(manual, ".Sh KEYS", "\n.Sh");
    const std::string manualList = Section(manualKeys, "\n.It", "\n.El");
    const std::string pageHelp = Section(ReadSource("host/web/index.html"), "<h2 id=\"help-title\">Keys</h2>", "</table>");
    ASSERT_FALSE(simKeysLine.empty());
    ASSERT_FALSE(simManualKeys.empty());
    ASSERT_FALSE(readmeTable.empty());
    ASSERT_FALSE(readmeKeys.empty());
    ASSERT_FALSE(manualList.empty());
    ASSERT_FALSE(pageHelp.empty());
    ASSERT_FALSE(manualKeys.empty());

    for (const host::NamedKey& key : host::NamedKeys) {
        const std::string name = key.name;
        // A terminal has no Ctrl-Break key: only scripts press it.
        if (key.keystroke != host::ScriptCtrlBreak) {
            EXPECT_TRUE(TerminalSends(key))
                << name << ": the terminal cannot type it (host/key_tables.h: KeySequences or KeystrokeOfByte)";
        }
        // The page leaves the keys typed with Ctrl to the browser.
        if (key.pageName != nullptr)
            EXPECT_EQ(host::KeystrokeOfPageKey(key.pageName), key.keystroke) << name << ": the web page's name";
        else
            EXPECT_TRUE(key.keystroke == pc::CtrlCKeystroke || key.keystroke == host::ScriptCtrlBreak)
                << name << ": no name on the web page (host/key_tables.h: NamedKeys' pageName)";
        EXPECT_TRUE(HasWord(simKeysLine, name)) << name << ": not in korvandel-sim's help (Usage, host/sim/korvandel_sim.cpp)";
        EXPECT_TRUE(HasWord(simManualKeys, name)) << name << ": not under --keys in man/korvandel-sim.1";

        const Effect effect = EffectOf(key);
        if (effect == Effect::Nothing) continue;
        const std::string label = key.label;
        EXPECT_TRUE(readmeTable.find(label) != std::string::npos) << name << ": not in README.md's table of keys";
        EXPECT_TRUE(manualList.find(label) != std::string::npos) << name << ": not under KEYS in man/korvandel.1";
        EXPECT_TRUE(pageHelp.find(label) != std::string::npos) << name << ": not in the web page's help (host/web/index.html)";
        // The viewer takes an extended key's scan code as the character of that
        // number, so the upper-case letter with that code acts as well.
        const int scan = key.keystroke >> ScanShift;
        if (effect == Effect::Moves && IsExtended(key) && scan >= FirstUpperCase && scan <= LastUpperCase) {
            const std::string letter(1, static_cast<char>(scan));
            EXPECT_TRUE(readmeKeys.find("\"" + letter + "\"") != std::string::npos)
                << name << ": README.md does not say that \"" << letter << "\" acts like it";
            EXPECT_TRUE(manualKeys.find("Sq " + letter) != std::string::npos)
                << name << ": man/korvandel.1 does not say that " << letter << " acts like it";
        }
    }
}

// Each key the page types is the keystroke the terminal gives for the same
// key; a character stands for itself, and what no PC key gives is nothing.
TEST(KeyTables, PageKeysAreTheTerminalsKeystrokes) {
    struct Case {
        const char* pageName;
        std::optional<std::uint16_t> keystroke;
    };
    const Case cases[] = {
        {"ArrowDown", 0x5000}, {"PageUp", 0x4900}, {"Escape", 0x011B}, {"Enter", 0x1C0D},
        {"Backspace", 0x0E08}, {"Q", 0x1051},      {"q", 0x1071},      {" ", 0x3920},
        {"F13", std::nullopt}, {"Shift", std::nullopt}, {"\xC3\xA9", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(host::KeystrokeOfPageKey(c.pageName), c.keystroke) << c.pageName;
}

// The page's touch keys (host/web/index.html, data-key) type named keys.
TEST(KeyTables, ThePagesTouchKeysAreNamedKeys) {
    const std::string page = ReadSource("host/web/index.html");
    const std::string attribute = "data-key=\"";
    int keys = 0;
    for (auto at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
        const auto start = at + attribute.size();
        const std::string pageName = page.substr(start, page.find('"', start) - start);
        ++keys;
        EXPECT_TRUE(std::any_of(std::begin(host::NamedKeys), std::end(host::NamedKeys),
                                [&](const host::NamedKey& key) { return key.pageName && pageName == key.pageName; }))
            << pageName << ": a touch key that is no named key's page name (host/key_tables.h)";
    }
    EXPECT_GT(keys, 0) << "no touch keys found in host/web/index.html";
}
