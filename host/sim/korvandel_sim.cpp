// korvandel-sim: runs the program on the modelled PC from a start state and a
// key script, headless, and writes what tests and tools read: screen frames,
// the captured pages, standard output, and a closing line of machine state.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/document_export.h"
#include "host/sim/options.h"
#include "host/headless_run.h"
#include "host/quoted.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "pc/vga.h"

namespace host {

namespace {

constexpr int UsageStatus = 64;
// A file asked for could not be written: the run's results are incomplete,
// whatever the program's own status was.
constexpr int OutputFailedStatus = 74;

const char* const Usage =
    "usage: korvandel-sim [--mode N] [--font8x8] [--cursor COL,ROW] [--attr HH] [--screen FILE]\n"
    "                     [--keys \"K K ...\"] [--frames FILE] [--pages FILE] [--stdout FILE]\n"
    "                     [--export FILE] [--export-plain FILE]\n"
    "                     [--redirect] [--fail-write N[:ERROR]] [--memory BYTES]\n"
    "                     [--speed 286|386|486|instant] [--monitor FILE]\n"
    "       korvandel-sim --help | --version\n"
    "keys: Esc Up Down Left Right PgUp PgDn Home End Enter Tab Backspace CtrlBreak CtrlC,\n"
    "or one printable character; K@N arrives just before the Nth keyboard status check\n"
    "(K@0: typed at start), K@+T T ms of machine time after the key before it arrived\n";

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// False, having said so, when the file cannot be written whole (the close
// counts: a full disk shows only when the last bytes go out).
bool WriteFile(const std::string& path, const void* bytes, std::size_t size,
               std::ios::openmode mode = std::ios::trunc) {
    std::ofstream file(path, std::ios::binary | std::ios::out | mode);
    file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    file.close();
    if (file) return true;
    std::fprintf(stderr, "korvandel-sim: cannot write %s\n", Quoted(path).c_str());
    return false;
}

// The monitor's frames go after those of earlier runs; one equal to the
// file's last frame is no change and is left out.
bool AppendMonitorFrames(const std::string& path, const std::vector<Frame>& frames) {
    std::size_t first = 0;
    std::error_code unknown;
    if (std::filesystem::is_regular_file(path, unknown) && std::filesystem::file_size(path, unknown) >= FrameBytes) {
        std::ifstream earlier(path, std::ios::binary);
        earlier.seekg(-FrameBytes, std::ios::end);
        Frame last;
        if (earlier.read(reinterpret_cast<char*>(last.data()), FrameBytes) && !frames.empty() && frames.front() == last)
            first = 1;
    }
    return WriteFile(path, frames.data() + first, (frames.size() - first) * FrameBytes, std::ios::app);
}

const char* DacName(pc::DacLook look) {
    switch (look) {
        case pc::DacLook::Default: return "default";
        case pc::DacLook::Black: return "black";
        case pc::DacLook::Other: break;
    }
    return "other";
}

}  // namespace

int RunSimulator(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto options = host::ParseSimOptions(arguments);
    // With nothing asked of it, a run would show nothing: the usage instead.
    if (!options || arguments.empty()) {
        std::fputs(Usage, stderr);
        return UsageStatus;
    }
    if (options->showHelp) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (options->showVersion) {
        std::puts("korvandel-sim " KORVANDEL_VERSION);
        return 0;
    }
    if (!options->screenPath.empty()) {
        auto bytes = ReadFile(options->screenPath);
        if (!bytes) {
            std::fprintf(stderr, "korvandel-sim: cannot read %s\n", Quoted(options->screenPath).c_str());
            std::fputs(Usage, stderr);
            return UsageStatus;
        }
        bytes->resize(FrameBytes, 0);
        options->setup.start.screen = *bytes;
    }
    const SimRun run = RunSimulation(options->setup);
    const std::uint64_t clock = pc::MachineMicroseconds();
    if (!run.started) {
        std::fprintf(stderr, "korvandel-sim: not enough memory to start the program\n");
        return run.status;
    }
    if (run.scriptExhausted)
        std::fprintf(stderr, "korvandel-sim: the program waits for a key and the script has none left\n");

    const auto& report = pc::Pc.dos.standardErrorBytes;
    // An empty vector's data() may be null, which fwrite must not get.
    if (!report.empty()) std::fwrite(report.data(), 1, report.size(), stderr);
    bool written = true;
    if (!options->framesPath.empty())
        written &= WriteFile(options->framesPath, run.frames.data(), run.frames.size() * FrameBytes);
    if (!options->monitorPath.empty())
        written &= AppendMonitorFrames(options->monitorPath, run.monitorFrames);
    if (!options->pagesPath.empty() && !run.pages.empty())
        written &= WriteFile(options->pagesPath, run.pages.data(), run.pages.size());
    const std::pair<const std::string&, host::ExportStyle> exports[] = {
        {options->exportPath, host::ExportStyle::Coloured}, {options->plainExportPath, host::ExportStyle::Plain}};
    for (const auto& [path, style] : exports) {
        if (path.empty()) continue;
        if (run.pages.empty()) {
            std::fprintf(stderr, "korvandel-sim: no document to export: the capture did not finish\n");
            continue;
        }
        const std::string text = host::ExportDocument(run.pages, style);
        written &= WriteFile(path, text.data(), text.size());
    }
    if (!options->stdoutPath.empty())
        written &= WriteFile(options->stdoutPath, pc::Pc.dos.standardOutputBytes.data(),
                             pc::Pc.dos.standardOutputBytes.size());

    const pc::CursorState cursor = pc::Int10GetCursor();
    std::printf("mode=%u rows=%u cursor=%u,%u shape=%02X,%02X dac=%s clock=%llu\n", pc::Int10GetMode(),
                pc::Int10GetRows(), cursor.column + 1u, cursor.row + 1u, cursor.start, cursor.end,
                DacName(pc::ClassifyDac()), static_cast<unsigned long long>(clock));
    return written ? run.status : OutputFailedStatus;
}

}  // namespace host

int main(int argc, char** argv) { return host::RunSimulator(argc, argv); }
