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
// instructions a call, and a first screen makes a few hundred. Appends to
// `out` where it is given, and counts the bytes either way.
std::optional<std::size_t> FillPlainParameters(std::string* out, const char* capability, int first, int second,
                                               PlainLength* shape = nullptr) {
    std::size_t length = 0;
    int offset = 0;
    const char* literal = capability;  // the bytes not yet appended, up to `at`
    const auto flush = [&](const char* end) {
        if (out != nullptr) out->append(literal, static_cast<std::size_t>(end - literal));
    };
    const char* at = capability;
    for (; *at != 0; ++at) {
        if (*at != '%') {
            ++length;
            if (shape != nullptr) ++shape->text;
            continue;
        }
        flush(at);
        if (at[1] == '%') {
            literal = at + 1;  // one of the two stays as text
            ++length;
            if (shape != nullptr) ++shape->text;
            ++at;
        } else if (at[1] == 'i') {
            offset = 1;
            ++at;
            literal = at + 1;
        } else if (at[1] == 'p' && (at[2] == '1' || at[2] == '2') && at[3] == '%' && at[4] == 'd') {
            const int value = (at[2] == '1' ? first : second) + offset;
            char digits[DecimalDigits];
            const auto [end, error] = std::to_chars(digits, digits + DecimalDigits, value);
            if (error != std::errc{}) return std::nullopt;
            if (out != nullptr) out->append(digits, end);
            length += static_cast<std::size_t>(end - digits);
            if (shape != nullptr) {
                if (shape->uses == PlainLength::MostUses) return std::nullopt;
                shape->second[shape->uses] = at[2] == '2';
                shape->offset[shape->uses] = offset;
                ++shape->uses;
            }
            at += 4;
            literal = at + 1;
        } else {
            return std::nullopt;
        }
    }
    flush(at);
    return length;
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
    if (std::string plain; FillPlainParameters(&plain, capability, first, second)) return plain;
    const char* text = tiparm(capability, first, second);
    return text != nullptr ? text : "";
}

bool HasPlainParameters(const char* capability) {
    return capability != nullptr && std::strstr(capability, "$<") == nullptr &&
           FillPlainParameters(nullptr, capability, 0, 0).has_value();
}

std::size_t AppendPlainParameters(std::string* out, const char* capability, int first, int second) {
    return FillPlainParameters(out, capability, first, second).value_or(0);
}

std::optional<PlainLength> MeasurePlain(const char* capability) {
    if (!HasPlainParameters(capability)) return std::nullopt;
    PlainLength shape;
    if (!FillPlainParameters(nullptr, capability, 0, 0, &shape)) return std::nullopt;
    return shape;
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
