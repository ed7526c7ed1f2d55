/*
 * Turns the argument list into a SimOptions in one pass from left to right. Flags that stand alone
 * are handled first; any other option takes the next word as its value, and the first word that
 * does not fit ends the parse with nullopt, so the caller gets a full result or none. Numbers are
 * range-checked before they are cast to the setup's narrower fields. Paths are stored as given,
 * and no file is opened here.
 */
#include "host/sim/options.h"

#include <charconv>
#include <string_view>

#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/keyboard_layout.h"
#include "pc/machine_clock.h"

namespace host {

namespace {

constexpr int Decimal = 10;
constexpr int Hexadecimal = 16;
constexpr long MaxMode = 255;
constexpr long MaxAttribute = 0xFF;
constexpr long MaxErrorNumber = 255;
constexpr long MaxWriteNumber = 0xFFFFFFFFL;

// Digits only, the whole text, within [low, high]: no sign, space or prefix.
std::optional<long> ParseNumber(std::string_view text, int base, long low, long high) {
    long value = 0;
    // from_chars skips no blanks and takes no plus sign or prefix: "0x1F" in base 16 reads the 0,
    // stops at the x and fails the end test below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // "12x" reads as 12 but stops early, and a number too big for a long comes back as an error;
    // both are refused like a value out of range.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// "A<separator>B": both halves, or nullopt when the separator is missing.
std::optional<std::pair<std::string_view, std::string_view>> SplitAt(std::string_view text, char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    // The first separator splits: "3:5:7" gives "3" and "5:7", which ParseNumber then refuses. The
    // halves are views, so the text must outlive them.
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(std::span<const std::string> arguments) {
    SimOptions options;
    pc::StartState& start = options.setup.start;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--font8x8") {
            start.font8x8 = true;
            continue;
        }
        if (option == "--redirect") {
            start.standardOutput = pc::HandleTarget::File;
            continue;
        }
        if (option == "--version" || option == "--help") {
            (option == "--help" ? options.showHelp : options.showVersion) = true;
            continue;
        }
        // From here on an option needs a value. The next word is taken whatever it looks like:
        // "--screen --help" names a file called --help.
        if (i + 1 == arguments.size()) return std::nullopt;
        const std::string& argument = arguments[++i];
        if (option == "--mode") {
            const auto mode = ParseNumber(argument, Decimal, 0, MaxMode);
            if (!mode) return std::nullopt;
            start.mode = static_cast<std::uint8_t>(*mode);
        } else if (option == "--cursor") {
            const auto halves = SplitAt(argument, ',');
            if (!halves) return std::nullopt;
            // Counted from 1, column first: "80,25" is column 80, row 25. The limits are fixed, so
            // row 50 is accepted with or without --font8x8.
            const auto column = ParseNumber(halves->first, Decimal, 1, MaxStartColumns);
            const auto row = ParseNumber(halves->second, Decimal, 1, MaxStartRows);
            if (!column || !row) return std::nullopt;
            start.cursorColumn = static_cast<std::uint8_t>(*column);
            start.cursorRow = static_cast<std::uint8_t>(*row);
        } else if (option == "--attr") {
            const auto attribute = ParseNumber(argument, Hexadecimal, 0, MaxAttribute);
            if (!attribute) return std::nullopt;
            start.attribute = static_cast<std::uint8_t>(*attribute);
        } else if (option == "--screen") {
            if (argument.empty()) return std::nullopt;
            options.screenPath = argument;
        } else if (option == "--keys") {
            const auto keys = ParseScript(argument);
            if (!keys) return std::nullopt;
            // A repeated --keys adds to the script, where other options with a value replace the
            // earlier one.
            options.setup.keys.insert(options.setup.keys.end(), keys->begin(), keys->end());
        } else if (option == "--speed") {
            const auto profile = pc::FindProfile(argument);
            if (!profile) return std::nullopt;
            start.profile = *profile;
        } else if (option == "--monitor") {
            options.monitorPath = argument;
        } else if (option == "--frames") {
            options.framesPath = argument;
        } else if (option == "--pages") {
            options.pagesPath = argument;
        } else if (option == "--export") {
            options.exportPath = argument;
        } else if (option == "--export-plain") {
            options.plainExportPath = argument;
        } else if (option == "--stdout") {
            options.stdoutPath = argument;
        } else if (option == "--memory") {
            const auto memory = ParseNumber(argument, Decimal, 0, MaxStartMemory);
            if (!memory) return std::nullopt;
            start.freeMemory = static_cast<std::uint32_t>(*memory);
        } else if (option == "--fail-write") {
            // N, or N:ERROR; the error is a write fault unless given.
            const auto halves = SplitAt(argument, ':');
            // "3" is write 3 with the default error, "3:5" is write 3 with error 5. "3:" has an
            // empty second half and is refused instead of taking the default.
            const auto at = ParseNumber(halves ? halves->first : argument, Decimal, 1, MaxWriteNumber);
            const auto error = halves ? ParseNumber(halves->second, Decimal, 1, MaxErrorNumber)
                                      : std::optional<long>(pc::DosErrorWriteFault);
            if (!at || !error) return std::nullopt;
            options.setup.failWriteAt = static_cast<std::uint32_t>(*at);
            options.setup.failWriteError = static_cast<std::uint16_t>(*error);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace host
