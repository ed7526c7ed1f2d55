// Fuzz harness for korvandel-sim's command line: its options and its key
// scripts (host/sim/options.cpp).
//
// An input is a list of arguments, each ended by a NUL byte (the last one
// by the input's end). ParseSimOptions reads the list; each argument is also
// read as a script by ParseScript. Checked:
//  - what is accepted is in range: a mode up to 255, the cursor within
//    80x50, the memory up to 1 MiB, a failing write's error 1 to 255, each
//    script key a named key or one printable character, at most one of
//    "@N" and "@+N";
//  - what is accepted, written back as a canonical command line, reads back
//    the same (nothing is lost, nothing is read twice);
//  - an option that does not exist, added after an accepted list, makes it refused;
//  - a script reads as its words do one by one: split at a space anywhere,
//    its halves give its keys in order, and it is refused when either is;
//  - a script holding a terminal's 8-bit control (80h..9Fh, alone or after
//    C2h as UTF-8 has it) is refused: no such byte is a key's name.
// A broken invariant aborts, which the fuzzer reports as a crash.
//
// Built with KORVANDEL_FUZZ_CORPUS, a main() runs the harness over the seed
// corpus in the repository and a generated one instead, so every compiler
// exercises it as a test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/options.h"
#include "pc/keyboard_layout.h"

namespace {

constexpr std::size_t MaxArguments = 64;  // a longer list says nothing more
constexpr int MaxMode = 255;
constexpr int MaxErrorNumber = 255;
constexpr char FirstPrintable = '!';
constexpr char LastPrintable = '~';

[[noreturn]] void Fail(const char* what, const std::vector<std::string>& arguments) {
    std::fprintf(stderr, "korvandel-sim option invariant broken: %s\narguments:", what);
    for (const std::string& argument : arguments) std::fprintf(stderr, " [%s]", argument.c_str());
    std::fputc('\n', stderr);
    std::abort();
}

// The word a script names a key by; empty for a keystroke no word names.
std::string KeyWord(std::uint16_t keystroke) {
    for (const host::NamedKey& key : host::NamedKeys)
        if (key.keystroke == keystroke) return key.name;
    const auto character = static_cast<char>(keystroke & 0xFF);
    if (character >= FirstPrintable && character <= LastPrintable &&
        keystroke == pc::Keystroke(pc::ScanCodeOfCharacter[static_cast<std::uint8_t>(character)],
                                   static_cast<std::uint8_t>(character)))
        return std::string(1, character);
    return {};
}

std::string ScriptWord(const host::ScriptKey& key) {
    std::string word = KeyWord(key.keystroke);
    if (key.at >= 0) word += "@" + std::to_string(key.at);
    if (key.after >= 0) word += "@+" + std::to_string(key.after);
    return word;
}

bool SameKeys(const std::vector<host::ScriptKey>& a, const std::vector<host::ScriptKey>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].keystroke != b[i].keystroke || a[i].at != b[i].at || a[i].after != b[i].after) return false;
    return true;
}

void CheckKeys(const std::vector<host::ScriptKey>& keys, const std::vector<std::string>& arguments) {
    for (const host::ScriptKey& key : keys) {
        if (KeyWord(key.keystroke).empty()) Fail("a script key no word names", arguments);
        if (key.at < -1 || key.after < -1) Fail("a key's time below -1", arguments);
        if (key.at >= 0 && key.after >= 0) Fail("a key both @N and @+N", arguments);
    }
}

// Every field the command line sets, as the options that set it. Paths are
// written only when set: an empty path is the default.
std::vector<std::string> Canonical(const host::SimOptions& options) {
    const pc::StartState& start = options.setup.start;
    std::vector<std::string> line = {
        "--mode", std::to_string(start.mode),
        "--cursor", std::to_string(start.cursorColumn) + "," + std::to_string(start.cursorRow),
        "--attr", [&] {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", start.attribute);
            return std::string(hex);
        }(),
        "--memory", std::to_string(start.freeMemory),
        "--speed", std::string(start.profile.name),
    };
    if (start.font8x8) line.push_back("--font8x8");
    if (start.standardOutput == pc::HandleTarget::File) line.push_back("--redirect");
    if (options.showVersion) line.push_back("--version");
    if (options.showHelp) line.push_back("--help");
    std::string script;
    for (const host::ScriptKey& key : options.setup.keys) script += (script.empty() ? "" : " ") + ScriptWord(key);
    line.insert(line.end(), {"--keys", script});
    if (options.setup.failWriteAt != 0)
        line.insert(line.end(), {"--fail-write", std::to_string(options.setup.failWriteAt) + ":" +
                                                     std::to_string(options.setup.failWriteError)});
    const std::pair<const char*, const std::string&> paths[] = {
        {"--screen", options.screenPath},  {"--frames", options.framesPath},
        {"--pages", options.pagesPath},    {"--stdout", options.stdoutPath},
        {"--monitor", options.monitorPath}, {"--export", options.exportPath},
        {"--export-plain", options.plainExportPath},
    };
    for (const auto& [option, path] : paths)
        if (!path.empty()) line.insert(line.end(), {option, path});
    return line;
}

void CheckRanges(const host::SimOptions& options, const std::vector<std::string>& arguments) {
    const pc::StartState& start = options.setup.start;
    if (start.mode > MaxMode) Fail("mode out of range", arguments);
    if (start.cursorColumn < 1 || start.cursorColumn > host::MaxStartColumns || start.cursorRow < 1 ||
        start.cursorRow > host::MaxStartRows)
        Fail("cursor out of range", arguments);
    if (start.freeMemory > host::MaxStartMemory) Fail("memory out of range", arguments);
    if (options.setup.failWriteAt != 0 &&
        (options.setup.failWriteError < 1 || options.setup.failWriteError > MaxErrorNumber))
        Fail("error number out of range", arguments);
    CheckKeys(options.setup.keys, arguments);
}

void CheckOptions(const std::vector<std::string>& arguments) {
    const auto options = host::ParseSimOptions(arguments);
    if (!options) return;
    std::vector<std::string> extended = arguments;
    extended.push_back("--korvandel-no-such-option");
    if (host::ParseSimOptions(extended)) Fail("an unknown option accepted", extended);
    CheckRanges(*options, arguments);
    const std::vector<std::string> line = Canonical(*options);
    const auto again = host::ParseSimOptions(line);
    if (!again) Fail("the canonical line refused", line);
    if (Canonical(*again) != line) Fail("the canonical line read differently", line);
}

void CheckScript(const std::string& script, const std::vector<std::string>& arguments) {
    const auto whole = host::ParseScript(script);
    if (whole) CheckKeys(*whole, arguments);
    constexpr unsigned char EightBitFirst = 0x80, EightBitLast = 0x9F;
    const bool eightBit = std::any_of(script.begin(), script.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= EightBitFirst && byte <= EightBitLast;
    });
    if (whole && eightBit) Fail("a script with an 8-bit control accepted", arguments);
    for (std::size_t space = script.find(' '); space != std::string::npos; space = script.find(' ', space + 1)) {
        const auto first = host::ParseScript(script.substr(0, space));
        const auto second = host::ParseScript(script.substr(space + 1));
        if (whole.has_value() != (first && second)) Fail("a split script accepted differently", arguments);
        if (!whole) continue;
        std::vector<host::ScriptKey> joined = *first;
        joined.insert(joined.end(), second->begin(), second->end());
        if (!SameKeys(joined, *whole)) Fail("a split script gave other keys", arguments);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && arguments.size() < MaxArguments) {
        const std::size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    CheckOptions(arguments);
    for (const std::string& argument : arguments) CheckScript(argument, arguments);
    return 0;
}

#ifdef KORVANDEL_FUZZ_CORPUS

#include "tests/fuzz/corpus_generator.h"

#include <filesystem>

namespace {

constexpr int GeneratedInputs = 3000;
constexpr int GeneratedMaxWords = 12;
constexpr std::uint32_t GeneratorSeed = 0x53696D4F;

using fuzz_corpus::Generator;

// Words that make command lines: the options, their arguments at and past
// their bounds, key names with times, and the characters in between.
constexpr std::string_view Words[] = {
    "--mode", "--font8x8", "--cursor", "--attr", "--screen", "--keys", "--speed", "--monitor", "--frames",
    "--pages", "--export", "--export-plain", "--stdout", "--redirect", "--memory", "--fail-write", "--version",
    "--help", "--", "-", "0", "7", "255", "256", "-1", "+3", "0x1F", "1F", "FF", "100", "1,1", "80,50", "81,1",
    "1,51", "0,0", ",", "3,", "1:29", "1:0", "1:256", "4294967295", "4294967296", "1048576", "1048577",
    "Esc", "Esc@0", "Down@3", "PgDn@+50", "End@+0", "CtrlC@0", "CtrlBreak", "@", "@@", "@5", "a@+", "Q@-1",
    "Esc Down", " ", "  ", "\t", "x", "instant", "fast", "slow", "frames.bin", "",
    "Up@99999999999999999999", "Home@+18446744073709551616",
    "\x9b", "\xc2\x9b", "\x9b" "A", "Esc\x9b", "\x8f" "B", "\x90q\x9c", "Down@\x9b" "1",
};

std::string Input(const std::vector<std::string>& arguments) {
    std::string input;
    for (std::size_t i = 0; i < arguments.size(); ++i) input += (i > 0 ? std::string(1, '\0') : "") + arguments[i];
    return input;
}

std::vector<std::string> Corpus() {
    std::vector<std::string> corpus;
#ifdef KORVANDEL_SOURCE_DIR
    fuzz_corpus::AddSeedFiles(corpus, std::filesystem::path(KORVANDEL_SOURCE_DIR) / "tests/fuzz/sim_options_corpus");
    if (corpus.empty()) {
        std::fputs("no seeds in tests/fuzz/sim_options_corpus\n", stderr);
        std::exit(1);
    }
#endif
    Generator generator{GeneratorSeed};
    for (int i = 0; i < GeneratedInputs; ++i) {
        std::vector<std::string> arguments;
        const std::uint32_t words = generator.Next() % GeneratedMaxWords;
        for (std::uint32_t w = 0; w < words; ++w) {
            std::string word(Words[generator.Next() % std::size(Words)]);
            // Now and then two words in one argument, as a script has them.
            if (generator.Next() % 4 == 0) word += " " + std::string(Words[generator.Next() % std::size(Words)]);
            arguments.push_back(word);
        }
        corpus.push_back(Input(arguments));
    }
    return corpus;
}

}  // namespace

int main() {
    return fuzz_corpus::RunCorpus(Corpus());
}

#endif
