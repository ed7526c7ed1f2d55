// A key script's words: the keys a headless run types, by name or as a
// printable character, each with its optional moment. korvandel-sim's
// --keys, the tests and the benchmarks write their scripts in it.
#include <cstdlib>
#include <sstream>

#include "host/headless_run.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"

namespace host {

std::optional<ScriptKey> ParseScriptKey(const std::string& word) {
    std::string name = word;
    long at = -1;
    long after = -1;
    // "@" alone is a key; "K@N" is K at the Nth check, "K@+N" N ms after the key before.
    const auto mark = word.size() > 1 ? word.rfind('@') : std::string::npos;
    if (mark != std::string::npos && mark > 0) {
        const bool relative = word[mark + 1] == '+';
        const char* digits = word.c_str() + mark + 1 + (relative ? 1 : 0);
        if (*digits < '0' || *digits > '9') return std::nullopt;
        char* end = nullptr;
        const long value = std::strtol(digits, &end, 10);
        if (*end != 0 || value < 0) return std::nullopt;
        (relative ? after : at) = value;
        name.resize(mark);
    }
    for (const NamedKey& key : NamedKeys)
        if (name == key.name) return ScriptKey{key.keystroke, at, after};
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) {
        const auto character = static_cast<std::uint8_t>(name[0]);
        return ScriptKey{pc::Keystroke(pc::ScanCodeOfCharacter[character], character), at, after};
    }
    return std::nullopt;
}

std::optional<std::vector<ScriptKey>> ParseScript(const std::string& script) {
    std::vector<ScriptKey> keys;
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        const auto key = ParseScriptKey(word);
        if (!key) return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}

}  // namespace host
