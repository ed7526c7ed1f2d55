/*
 * Turns the program's arguments into one CommandLine that says what to do, and builds the usage,
 * help and version texts. Parsing is a single pass from left to right: an option sets a field or
 * the action, and the first fault ends the pass with a refusal that carries its message. Rules
 * that tie two options together wait until the pass is over, so their order does not matter.
 * Nothing here prints or exits; the results go back to the caller. The parser does not read the
 * help tables, so a new option has to be added to the parser, the table and the usage line.
 */
#include "host/command_line.h"

#include <string_view>

#include "host/quoted.h"

#ifndef KORVANDEL_VERSION
#error "the build passes the project's version as KORVANDEL_VERSION"
#endif

namespace host {

namespace {

constexpr std::string_view ProgramName = "korvandel";
constexpr std::string_view SpeedOption = "--speed";
constexpr std::string_view PngOption = "--png";
constexpr std::string_view FrameOption = "--frame";
constexpr std::string_view HelpOption = "--help", ShortHelpOption = "-h";
constexpr std::string_view VersionOption = "--version", ShortVersionOption = "-V";
constexpr std::string_view EndOfOptions = "--";

struct OptionHelp {
    std::string_view syntax;
    std::string_view text;
};

// What --help lists, in this order.
constexpr OptionHelp OptionHelps[] = {
    {"--speed NAME", "the machine to model: how fast the scrolling runs (see below)"},
    {"--print", "write the interview to standard output, with colours, and exit"},
    {"--plain", "with --print: without colours"},
    {"--png FILE", "write the document to a PNG file, as the VGA showed it"},
    {"--frame", "with --png: the first screen (720x400) instead of the document"},
    {"-h, --help", "show this help and exit"},
    {"-V, --version", "show the version and exit"},
};
// Columns for the left side of each help list; the widest entries in the two tables, such as "-V,
// --version", take 13. The padding is done with resize, which would cut off a longer entry.
constexpr std::size_t HelpSyntaxWidth = 16;

struct KeyHelp {
    std::string_view keys;
    std::string_view text;
};

// The keys, as the help lists them.
constexpr KeyHelp KeyHelps[] = {
    {"Down, Up", "one row down or up"},
    {"Page Down, Up", "21 rows down or up, row by row"},
    {"End, Home", "to the bottom or the top, row by row"},
    {"any key", "stops a scroll on its way (and then acts)"},
    {"Esc", "leave"},
};

// Starts from a fresh CommandLine, so options read before the fault do not reach the caller.
CommandLine Refusal(std::string error) {
    CommandLine refused;
    refused.action = CommandAction::Refuse;
    refused.error = std::move(error);
    return refused;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
    CommandLine command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // korvandel takes no file or other word after its options.
        if (optionsEnded) return Refusal("unexpected argument " + Quoted(argument));
        // The test above comes first, so a second "--" is refused like any other word, while one
        // at the very end is accepted.
        if (argument == EndOfOptions) {
            optionsEnded = true;
            continue;
        }
        // Returns at once: later arguments are not examined and the checks after the loop are
        // skipped, so "--plain --help" shows the help. A fault further left has already been
        // refused.
        if (argument == HelpOption || argument == ShortHelpOption) {
            command.action = CommandAction::ShowHelp;
            return command;
        }
        if (argument == VersionOption || argument == ShortVersionOption) {
            command.action = CommandAction::ShowVersion;
            return command;
        }
        if (argument == "--print") {
            command.action = CommandAction::Print;
            continue;
        }
        if (argument == "--plain") {
            command.plain = true;
            continue;
        }
        if (argument == PngOption || argument.starts_with(std::string(PngOption) + "=")) {
            if (argument == PngOption && i + 1 == arguments.size()) return Refusal("option --png needs a file's name");
            // Takes the next argument whatever it looks like: "--png --frame" names a file
            // "--frame", and ++i keeps the loop from reading it again as an option. From
            // "--png=a.png", substr(6) leaves "a.png".
            command.pngPath = argument == PngOption ? arguments[++i] : argument.substr(PngOption.size() + 1);
            // An empty path has to stop here, because the checks after the loop take it to mean
            // that --png was not given.
            if (command.pngPath.empty()) return Refusal("option --png needs a file's name, not an empty one");
            continue;
        }
        if (argument == FrameOption) {
            command.pngFrame = true;
            continue;
        }
        // What gets this far is a speed option or unknown; both spellings leave the name in speed
        // for one lookup.
        std::string speed;
        if (argument == SpeedOption) {
            if (i + 1 == arguments.size()) return Refusal("option --speed needs a machine's name");
            speed = arguments[++i];
        } else if (argument.starts_with(std::string(SpeedOption) + "=")) {
            speed = argument.substr(SpeedOption.size() + 1);
        } else {
            return Refusal("unknown option " + Quoted(argument));
        }
        const auto profile = pc::FindProfile(speed);
        if (!profile) return Refusal("no machine is called " + Quoted(speed));
        // A later --speed replaces an earlier one, yet a bad name in either is refused.
        command.profile = *profile;
    }
    if (command.plain && command.action != CommandAction::Print) return Refusal("option --plain goes with --print");
    if (command.pngFrame && command.pngPath.empty()) return Refusal("option --frame goes with --png FILE");
    if (!command.pngPath.empty() && command.action == CommandAction::Print)
        return Refusal("options --print and --png do not go together");
    // Set after the test above, which still has to see whether --print chose the action.
    if (!command.pngPath.empty()) command.action = CommandAction::WritePng;
    return command;
}

std::string UsageLine() {
    const std::string name(ProgramName);
    return "usage: " + name + " [--speed NAME] [--print [--plain] | --png FILE [--frame]]\n" +
           "       " + name + " --help | --version\n";
}

std::string HelpText() {
    std::string text = UsageLine() +
                       "The interview in this terminal, on a model of an MS-DOS PC with a colour VGA.\n\n";
    for (const OptionHelp& option : OptionHelps) {
        std::string syntax(option.syntax);
        syntax.resize(HelpSyntaxWidth, ' ');
        text += "  " + syntax + std::string(option.text) + "\n";
    }
    text += "\nKeys:\n";
    for (const KeyHelp& key : KeyHelps) {
        std::string keys(key.keys);
        keys.resize(HelpSyntaxWidth, ' ');
        text += "  " + keys + std::string(key.text) + "\n";
    }
    text += "\nMachines for --speed (End, Home, Page Up and Page Down scroll as fast as the\n"
            "machine could redraw; any key stops them):\n";
    for (const pc::MachineProfile& profile : pc::MachineProfiles()) {
        std::string name(profile.name);
        // Two columns fewer, as two spaces follow the name: 14 + 2 lines up with the 16 of the
        // lists above.
        name.resize(HelpSyntaxWidth - 2, ' ');
        text += "  " + name + "  " + std::string(profile.description);
        if (profile.name == pc::DefaultProfile().name) text += " (the default)";
        text += "\n";
    }
    text += "\nWith NO_COLOR set and not empty, the screen and --print use no colours.\n"
            "To search the text: korvandel --print | less -R\n"
            "The manual: man korvandel (in the source tree: man -l man/korvandel.1)\n";
    return text;
}

std::string VersionText() { return std::string(ProgramName) + " " + KORVANDEL_VERSION + "\n"; }

}  // namespace host
