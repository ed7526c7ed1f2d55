#include "host/terminal/probe.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>
// term.h names every capability as a macro; these two would hide our own names.
#undef columns
#undef lines

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace host {

namespace {

constexpr const char* RowsVariable = "LINES";
constexpr const char* ColumnsVariable = "COLUMNS";
constexpr int MaxDigits = 5;  // as many as a capped size needs
constexpr int Decimal = 10;

// A positive count from the environment, or 0 when it is unset, not a
// number or not positive. One too large for an int is the largest int: the
// cap then applies to it as to any other.
int CountFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) return 0;
    const std::string_view digits(text);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, Decimal);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
    return error == std::errc{} ? value : 0;
}

void SetCount(const char* name, int value) {
    char text[MaxDigits + 1] = {};
    std::to_chars(text, text + MaxDigits, value);
    setenv(name, text, 1);
}

// A string capability, or nothing when the description lacks it.
std::string Capability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
    return text;
}

std::string WithParameters(const char* name, long first, long second) {
    const std::string format = Capability(name);
    if (format.empty()) return {};
    const char* text = tiparm(format.c_str(), first, second);
    return text != nullptr ? text : "";
}

}  // namespace

bool TerminalDescribed(const char* type) {
    int found = 0;
    if (setupterm(type, STDOUT_FILENO, &found) != OK) return false;
    del_curterm(cur_term);
    return true;
}

std::string TerminalRestoreBytes(int lines) {
    const long lastLine = lines > 0 ? lines - 1 : 0;
    return Capability("sgr0") + Capability("op") + WithParameters("csr", 0, lastLine) +
           WithParameters("cup", lastLine, 0) + Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
}

std::optional<TerminalSize> AskTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return TerminalSize{size.ws_row, size.ws_col};
}

TerminalSize CappedSize(TerminalSize size) {
    return {std::clamp(size.rows, 1, MaxTerminalSize.rows), std::clamp(size.columns, 1, MaxTerminalSize.columns)};
}

void TellCursesTheSize() {
    std::optional<TerminalSize> size = AskTerminalSize();
    if (!size) {
        const TerminalSize named = {CountFromEnvironment(RowsVariable), CountFromEnvironment(ColumnsVariable)};
        if (named.rows > 0 && named.columns > 0) size = named;
    }
    if (!size) {
        unsetenv(RowsVariable);
        unsetenv(ColumnsVariable);
        return;
    }
    const TerminalSize capped = CappedSize(*size);
    SetCount(RowsVariable, capped.rows);
    SetCount(ColumnsVariable, capped.columns);
}

}  // namespace host
