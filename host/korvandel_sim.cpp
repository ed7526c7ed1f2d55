// korvandel-sim: runs the program on the modelled PC from a start state and a
// key script, headless, and writes what tests and tools read: screen frames,
// the captured pages, standard output, and a closing line of machine state.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/sim_session.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/vga.h"

namespace {

// Differs from ScriptExhaustedStatus (2), so a caller can tell a refused command line from a
// script that ran out of keys.
constexpr int UsageStatus = 64;
// Upper bounds for --cursor, counted from 1. They hold whatever --mode and --font8x8 say, so row
// 50 is accepted without --font8x8.
constexpr int MaxStartRows = 50;
constexpr int MaxStartColumns = 80;

const char* const Usage =
    "usage: korvandel-sim [--mode N] [--font8x8] [--cursor COL,ROW] [--attr HH] [--screen FILE]\n"
    "                     [--keys \"K K ...\"] [--frames FILE] [--pages FILE] [--stdout FILE]\n"
    "                     [--redirect] [--fail-write N[:ERROR]] [--memory BYTES]\n"
    "keys: Esc Up Down Left Right PgUp PgDn Home End Enter CtrlBreak CtrlC, or one printable\n"
    "character; K@N arrives just before the Nth keyboard status check (K@0: typed at start)\n";

// An empty path means that output is not written.
struct SimOptions {
    SimSetup setup;
    std::string framesPath, pagesPath, stdoutPath;
};

// Gives nullopt only when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A failed open leaves the stream failed, so the write does nothing and the one check reports both
// cases. The caller is not told: the exit status stays the run's own.
void WriteFile(const std::string& path, const void* bytes, std::size_t size) {
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!file) std::fprintf(stderr, "korvandel-sim: cannot write %s\n", path.c_str());
}

// The whole text must be a number: `end != text` refuses an empty one, `*end == 0` trailing
// characters. strtol clamps on overflow, which falls outside the ranges used here. `value` is
// written even on failure, so use it only after true.
bool ParseNumber(const char* text, int base, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, base);
    return end != text && *end == 0 && value >= low && value <= high;
}

// A repeated option overrides the earlier one, except --keys, which adds to the script.
std::optional<SimOptions> ParseOptions(int argc, char** argv) {
    SimOptions options;
    StartState& start = options.setup.start;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        long value = 0;
        if (option == "--font8x8") {
            start.font8x8 = true;
            continue;
        }
        if (option == "--redirect") {
            start.standardOutput = HandleTarget::File;
            continue;
        }
        // The options without an argument have been dealt with above, so whatever is left needs
        // one more word.
        if (i + 1 == argc) return std::nullopt;
        const char* argument = argv[++i];
        if (option == "--mode") {
            if (!ParseNumber(argument, 10, 0, 255, value)) return std::nullopt;
            start.mode = static_cast<std::uint8_t>(value);
        } else if (option == "--cursor") {
            int column = 0, row = 0;
            char extra = 0;
            // The trailing %c catches leftovers: "10,5" converts 2 fields, "10,5x" converts 3 and
            // is refused, as is "10" with 1.
            if (std::sscanf(argument, "%d,%d%c", &column, &row, &extra) != 2 || column < 1 ||
                column > MaxStartColumns || row < 1 || row > MaxStartRows)
                return std::nullopt;
            start.cursorColumn = static_cast<std::uint8_t>(column);
            start.cursorRow = static_cast<std::uint8_t>(row);
        } else if (option == "--attr") {
            // Read as hexadecimal: "1F" gives 31, and "10" gives 16.
            if (!ParseNumber(argument, 16, 0, 255, value)) return std::nullopt;
            start.attribute = static_cast<std::uint8_t>(value);
        } else if (option == "--screen") {
            auto bytes = ReadFile(argument);
            if (!bytes) {
                std::fprintf(stderr, "korvandel-sim: cannot read %s\n", argument);
                return std::nullopt;
            }
            // The start screen is exactly one frame: a shorter file is filled up with zero bytes,
            // a longer one cut.
            bytes->resize(FrameBytes, 0);
            start.screen = *bytes;
        } else if (option == "--keys") {
            auto keys = ParseScript(argument);
            if (!keys) return std::nullopt;
            // Several --keys form one script, so an "@+N" key opening the second counts from the
            // last key of the first.
            options.setup.keys.insert(options.setup.keys.end(), keys->begin(), keys->end());
        } else if (option == "--frames") {
            options.framesPath = argument;
        } else if (option == "--pages") {
            options.pagesPath = argument;
        } else if (option == "--stdout") {
            options.stdoutPath = argument;
        } else if (option == "--memory") {
            if (!ParseNumber(argument, 10, 0, 1 << 20, value)) return std::nullopt;
            start.freeMemory = static_cast<std::uint32_t>(value);
        } else if (option == "--fail-write") {
            // sscanf leaves `error` alone when no ":ERROR" follows, so "3" fails the third write
            // with the preset code and "3:5" with code 5.
            unsigned at = 0, error = DosErrorWriteFault;
            char extra = 0;
            const int got = std::sscanf(argument, "%u:%u%c", &at, &error, &extra);
            // Write 0 is refused because a failWriteAt of 0 is the setup's default, for no
            // failure.
            if (got < 1 || got > 2 || at == 0 || error == 0 || error > 255) return std::nullopt;
            options.setup.failWriteAt = at;
            options.setup.failWriteError = static_cast<std::uint16_t>(error);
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
        // With no default label, a compiler can warn about an enumerator added later but not
        // handled here.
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
    const SimRun run = RunSimulation(options->setup);
    // Leaves before any output file or the closing line is written.
    if (!run.started) {
        std::fprintf(stderr, "korvandel-sim: not enough memory to start the program\n");
        return run.status;
    }
    // Not an early exit: the files and the closing line still come, and run.status carries
    // ScriptExhaustedStatus.
    if (run.scriptExhausted)
        std::fprintf(stderr, "korvandel-sim: the program waits for a key and the script has none left\n");

    const auto& report = Pc.dos.standardErrorBytes;
    std::fwrite(report.data(), 1, report.size(), stderr);
    // Frames lie back to back without a header, so three frames make 12000 bytes. The last is the
    // screen at the end of the run.
    if (!options->framesPath.empty()) WriteFile(options->framesPath, run.frames.data(), run.frames.size() * FrameBytes);
    // Without a capture the file is not touched, so one from an earlier run keeps its contents.
    if (!options->pagesPath.empty() && !run.pages.empty()) WriteFile(options->pagesPath, run.pages.data(), run.pages.size());
    if (!options->stdoutPath.empty())
        WriteFile(options->stdoutPath, Pc.dos.standardOutputBytes.data(), Pc.dos.standardOutputBytes.size());

    // Pc still holds the state the run ended in. Adding 1 below reports the cursor counted from 1,
    // as --cursor takes it.
    const CursorState cursor = Int10GetCursor();
    std::printf("mode=%u rows=%u cursor=%u,%u shape=%02X,%02X dac=%s\n", Int10GetMode(), Int10GetRows(),
                cursor.column + 1u, cursor.row + 1u, cursor.start, cursor.end, DacName(ClassifyDac()));
    return run.status;
}
