// korvandel's command line: which machine to model, or a word about the
// program instead of a run.
#pragma once

#include <span>
#include <string>

#include "pc/machine_clock.h"

namespace host {

// The status for a command line korvandel does not understand.
inline constexpr int UsageStatus = 2;

enum class CommandAction { Run, Print, ShowHelp, ShowVersion, WritePng, Refuse };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    pc::MachineProfile profile = pc::DefaultProfile();
    bool plain = false;  // for Print: the text without colours
    std::string pngPath;      // for WritePng: the file
    bool pngFrame = false;    // for WritePng: the first browse screen rather than the document
    std::string error;  // for Refuse: what was wrong, one line
};

// The arguments after the program's name.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

// The two usage lines ("usage: korvandel [--speed NAME] ..."), for standard
// error after a refusal.
[[gnu::cold]] std::string UsageLine();
// The usage, every option, the keys, every machine profile, and where to
// read more, for --help: no line wider than 80 columns.
[[gnu::cold]] std::string HelpText();
// "korvandel VERSION", for --version.
[[gnu::cold]] std::string VersionText();

}  // namespace host
