#include "host/terminal/probe.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "host/terminal/description.h"

namespace host {

namespace {

constexpr const char* RowsVariable = "LINES";
constexpr const char* ColumnsVariable = "COLUMNS";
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

}  // namespace

std::optional<TerminalSize> AskTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return TerminalSize{size.ws_row, size.ws_col};
}

TerminalSize CappedSize(TerminalSize size) {
    return {std::clamp(size.rows, 1, MaxTerminalSize.rows), std::clamp(size.columns, 1, MaxTerminalSize.columns)};
}

FoundSize FindTerminalSize(TerminalSize assumed) {
    if (const auto asked = AskTerminalSize()) return {CappedSize(*asked), true};
    const TerminalSize named = {CountFromEnvironment(RowsVariable), CountFromEnvironment(ColumnsVariable)};
    if (named.rows > 0 && named.columns > 0) return {CappedSize(named), true};
    const TerminalSize described = {DescriptionNumber("lines"), DescriptionNumber("cols")};
    if (described.rows > 0 && described.columns > 0) return {CappedSize(described), false};
    return {CappedSize(assumed), false};
}

}  // namespace host
