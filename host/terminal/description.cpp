#include "host/terminal/description.h"

#include <term.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace host {

namespace {

constexpr int SetUpDone = 0;  // what setupterm returns when it found the type
constexpr int DecimalDigits = 12;  // an int's, with its sign

bool Present(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

// tputs hands its bytes out one at a time.
std::string* PaddedOut = nullptr;

int AppendPadded(int byte) {
    *PaddedOut += static_cast<char>(byte);
    return byte;
}

// The common case done here: a string whose only codes are %i (1-based),
// %p1%d, %p2%d and %% (xterm's cup, hpa, vpa, cuf, csr); nothing for any
// other, which tiparm then formats. tiparm costs some two thousand
// instructions a call, and a first screen makes a few hundred.
std::optional<std::string> WithPlainParameters(std::string_view capability, int first, int second) {
    std::string out;
    int offset = 0;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] != '%') {
            out += capability[i];
            continue;
        }
        const std::string_view code = capability.substr(i + 1, 4);
        if (code.starts_with('%')) {
            out += '%';
            i += 1;
        } else if (code.starts_with('i')) {
            offset = 1;
            i += 1;
        } else if (code == "p1%d" || code == "p2%d") {
            const int value = (code[1] == '1' ? first : second) + offset;
            char digits[DecimalDigits];
            const auto [end, error] = std::to_chars(digits, digits + DecimalDigits, value);
            if (error != std::errc{}) return std::nullopt;
            out.append(digits, end);
            i += code.size();
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

bool ReadDescription(const char* type) {
    int status = 0;
    if (cur_term != nullptr) del_curterm(cur_term);
    return setupterm(type, STDOUT_FILENO, &status) == SetUpDone;
}

const char* DescriptionString(const char* name) {
    const char* value = tigetstr(name);
    return Present(value) && *value != 0 ? value : nullptr;
}

int DescriptionNumber(const char* name) {
    const int value = tigetnum(name);
    return value >= 0 ? value : -1;
}

bool DescriptionFlag(const char* name) { return tigetflag(name) > 0; }

std::string WithParameters(const char* capability, int first, int second) {
    if (capability == nullptr) return {};
    if (auto plain = WithPlainParameters(capability, first, second)) return std::move(*plain);
    const char* text = tiparm(capability, first, second);
    return text != nullptr ? text : "";
}

std::string Padded(const char* capability) {
    if (capability == nullptr) return {};
    if (std::strstr(capability, "$<") == nullptr) return capability;  // no padding: the bytes as they are
    std::string out;
    PaddedOut = &out;
    tputs(capability, 1, AppendPadded);
    PaddedOut = nullptr;
    return out;
}

std::string Unpadded(const char* capability) {
    if (capability == nullptr) return {};
    const std::string_view text(capability);
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t end = text.find('>', i);
        if (text.substr(i, 2) == "$<" && end != std::string_view::npos) {
            i = end;
            continue;
        }
        bytes += text[i];
    }
    return bytes;
}

int DescribedColours(const char* type) {
    int status = 0;
    TERMINAL* const before = cur_term;
    if (setupterm(type, STDOUT_FILENO, &status) != SetUpDone) return 0;
    const int colours = tigetnum("colors");
    del_curterm(set_curterm(before));
    return colours > 0 ? colours : 0;
}

}  // namespace host
