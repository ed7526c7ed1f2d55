// korvandel-sim's command line, read into a run's setup and its output
// files. Kept apart from the program's main so that tests and the fuzzer can
// call it on any argument list.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/headless_run.h"

namespace host {

inline constexpr int MaxStartRows = 50;  // the BIOS's rows with the 8x8 font
inline constexpr int MaxStartColumns = 80;
inline constexpr long MaxStartMemory = 1L << 20;

struct SimOptions {
    SimSetup setup;
    std::string screenPath;  // --screen: the caller reads it into setup.start.screen
    std::string framesPath, pagesPath, stdoutPath;
    std::string monitorPath;  // --monitor: the frames a monitor showed
    std::string exportPath, plainExportPath;  // the document as text, coloured and plain
    bool showVersion = false;  // --version: print it instead of a run
    bool showHelp = false;     // --help: the usage, on standard output
};

// The arguments after the program's name. Nullopt when an option is unknown,
// lacks its argument, or has one that is malformed or out of range.
std::optional<SimOptions> ParseSimOptions(std::span<const std::string> arguments);

}  // namespace host
