// korvandel-sim: runs the program on the modelled PC from a start state and a
// key script, headless, and writes what tests and tools read: screen frames,
// the captured pages, standard output, and a closing line of machine state.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "viewer/viewer.h"

namespace {

constexpr int ScriptExhaustedStatus = 2;
constexpr int UsageStatus = 64;
constexpr int NotStartedStatus = 8;  // DOS: not enough memory
constexpr std::uint16_t CtrlBreakKey = 0xFFFF;  // script marker: press Ctrl-Break, not a keystroke

const char* const Usage =
    "usage: korvandel-sim [--mode N] [--font8x8] [--cursor COL,ROW] [--attr HH] [--screen FILE]\n"
    "                     [--keys \"K K ...\"] [--frames FILE] [--pages FILE] [--stdout FILE]\n"
    "                     [--redirect] [--fail-write N[:ERROR]] [--memory BYTES]\n"
    "keys: Esc Up Down Left Right PgUp PgDn Home End Enter CtrlBreak CtrlC, or one printable\n"
    "character; K@N arrives just before the Nth keyboard status check (K@0: typed at start)\n";

struct NamedKey {
    const char* name;
    std::uint16_t keystroke;
};
constexpr NamedKey NamedKeys[] = {
    {"Esc", Keystroke(ScanEsc, 0x1B)},      {"Up", Keystroke(ScanUp, 0)},
    {"Down", Keystroke(ScanDown, 0)},       {"Left", Keystroke(ScanLeft, 0)},
    {"Right", Keystroke(ScanRight, 0)},     {"PgUp", Keystroke(ScanPageUp, 0)},
    {"PgDn", Keystroke(ScanPageDown, 0)},   {"Home", Keystroke(ScanHome, 0)},
    {"End", Keystroke(ScanEnd, 0)},         {"Enter", Keystroke(ScanEnter, '\r')},
    {"CtrlC", CtrlCKeystroke},              {"CtrlBreak", CtrlBreakKey},
};

struct ScriptKey {
    std::uint16_t keystroke;
    long at;  // -1: typed when the program waits; N: before the Nth status check
};

struct SimOptions {
    StartState start;
    std::vector<ScriptKey> keys;
    std::string framesPath, pagesPath, stdoutPath;
    std::uint32_t failWriteAt = 0;
    std::uint16_t failWriteError = 0;
};

// What the run is doing with its script.
std::vector<std::uint16_t> PlainKeys;
std::size_t NextPlainKey = 0;
std::vector<ScriptKey> TimedKeys;
long StatusChecks = 0;
std::ofstream Frames;
std::vector<std::uint8_t> CapturedPages;

struct ScriptExhausted {};

void Press(std::uint16_t keystroke) {
    if (keystroke == CtrlBreakKey)
        TypeCtrlBreak();
    else
        TypeKeystroke(keystroke);
}

void AppendFrame() {
    if (Frames.is_open())
        Frames.write(reinterpret_cast<const char*>(&VideoByte(ColourSegment, 0)), ScreenBytes);
}

void OnKeyRead() {
    if (CapturedPages.empty() && PageBuffer != nullptr) CapturedPages.assign(PageBuffer, PageBuffer + PageBufferBytes);
    AppendFrame();
}

void OnKeyboardIdle() {
    if (NextPlainKey == PlainKeys.size()) {
        std::fprintf(stderr, "korvandel-sim: the program waits for a key and the script has none left\n");
        throw ScriptExhausted{};
    }
    Press(PlainKeys[NextPlainKey++]);
}

void OnKeyStatus() {
    ++StatusChecks;
    for (const ScriptKey& key : TimedKeys)
        if (key.at == StatusChecks) Press(key.keystroke);
}

std::optional<std::uint16_t> ParseKeyName(const std::string& name) {
    for (const NamedKey& key : NamedKeys)
        if (name == key.name) return key.keystroke;
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F)
        return Keystroke(ScanCodeOfCharacter[static_cast<unsigned char>(name[0])], static_cast<std::uint8_t>(name[0]));
    return std::nullopt;
}

bool ParseKeys(const std::string& script, std::vector<ScriptKey>& keys) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        long at = -1;
        // "@" alone is a key; "K@N" is K at the Nth check.
        const auto mark = word.size() > 1 ? word.rfind('@') : std::string::npos;
        if (mark != std::string::npos && mark > 0) {
            char* end = nullptr;
            at = std::strtol(word.c_str() + mark + 1, &end, 10);
            if (*end != 0 || at < 0 || mark + 1 == word.size()) return false;
            word.resize(mark);
        }
        const auto keystroke = ParseKeyName(word);
        if (!keystroke) return false;
        keys.push_back({*keystroke, at});
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool ParseNumber(const char* text, int base, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, base);
    return end != text && *end == 0 && value >= low && value <= high;
}

std::optional<SimOptions> ParseOptions(int argc, char** argv) {
    SimOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        long value = 0;
        if (option == "--font8x8") {
            options.start.font8x8 = true;
        } else if (option == "--redirect") {
            options.start.standardOutput = HandleTarget::File;
        } else if (!hasValue) {
            return std::nullopt;
        } else if (option == "--mode") {
            if (!ParseNumber(argv[++i], 10, 0, 255, value)) return std::nullopt;
            options.start.mode = static_cast<std::uint8_t>(value);
        } else if (option == "--cursor") {
            int column = 0, row = 0;
            char extra = 0;
            if (std::sscanf(argv[++i], "%d,%d%c", &column, &row, &extra) != 2 || column < 1 || column > 80 ||
                row < 1 || row > 50)
                return std::nullopt;
            options.start.cursorColumn = static_cast<std::uint8_t>(column);
            options.start.cursorRow = static_cast<std::uint8_t>(row);
        } else if (option == "--attr") {
            if (!ParseNumber(argv[++i], 16, 0, 255, value)) return std::nullopt;
            options.start.attribute = static_cast<std::uint8_t>(value);
        } else if (option == "--screen") {
            auto bytes = ReadFile(argv[++i]);
            if (!bytes) {
                std::fprintf(stderr, "korvandel-sim: cannot read %s\n", argv[i]);
                return std::nullopt;
            }
            bytes->resize(ScreenBytes, 0);
            options.start.screen = *bytes;
        } else if (option == "--keys") {
            if (!ParseKeys(argv[++i], options.keys)) return std::nullopt;
        } else if (option == "--frames") {
            options.framesPath = argv[++i];
        } else if (option == "--pages") {
            options.pagesPath = argv[++i];
        } else if (option == "--stdout") {
            options.stdoutPath = argv[++i];
        } else if (option == "--memory") {
            if (!ParseNumber(argv[++i], 10, 0, 1 << 20, value)) return std::nullopt;
            options.start.freeMemory = static_cast<std::uint32_t>(value);
        } else if (option == "--fail-write") {
            unsigned at = 0, error = DosErrorWriteFault;
            char extra = 0;
            const int got = std::sscanf(argv[++i], "%u:%u%c", &at, &error, &extra);
            if (got < 1 || got > 2 || at == 0 || error == 0 || error > 255) return std::nullopt;
            options.failWriteAt = at;
            options.failWriteError = static_cast<std::uint16_t>(error);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

const char* DacName(DacLook look) {
    switch (look) {
        case DacLook::Default: return "default";
        case DacLook::Black: return "black";
        case DacLook::Other: break;
    }
    return "other";
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return UsageStatus;
    }
    for (const ScriptKey& key : options->keys) {
        if (key.at < 0) PlainKeys.push_back(key.keystroke);
        else if (key.at > 0) TimedKeys.push_back(key);
    }
    Pc.hooks = {OnKeyRead, OnKeyboardIdle, OnKeyStatus};
    ResetMachine(options->start);
    for (const ScriptKey& key : options->keys)
        if (key.at == 0) Press(key.keystroke);
    Pc.dos.failWriteAt = options->failWriteAt;
    Pc.dos.failWriteError = options->failWriteError;
    if (!options->framesPath.empty()) Frames.open(options->framesPath, std::ios::binary | std::ios::trunc);

    int status = 0;
    try {
        const ExecResult result = Int21Exec(KorvandelProgram);
        if (!result.started) {
            std::fprintf(stderr, "korvandel-sim: not enough memory to start the program\n");
            return NotStartedStatus;
        }
        status = result.status;
    } catch (const ScriptExhausted&) {
        status = ScriptExhaustedStatus;
    }
    AppendFrame();
    Frames.close();

    const auto& report = Pc.dos.standardErrorBytes;
    std::fwrite(report.data(), 1, report.size(), stderr);
    if (!options->pagesPath.empty() && !CapturedPages.empty()) WriteFile(options->pagesPath, CapturedPages);
    if (!options->stdoutPath.empty()) WriteFile(options->stdoutPath, Pc.dos.standardOutputBytes);

    const CursorState cursor = Int10GetCursor();
    std::printf("mode=%u rows=%u cursor=%u,%u shape=%02X,%02X dac=%s\n", Int10GetMode(), Int10GetRows(),
                cursor.column + 1u, cursor.row + 1u, cursor.start, cursor.end, DacName(ClassifyDac()));
    return status;
}
