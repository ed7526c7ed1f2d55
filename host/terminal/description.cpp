#include "host/terminal/description.h"

#include <term.h>
#include <unistd.h>

#include <string_view>

namespace host {

namespace {

constexpr int SetUpDone = 0;  // what setupterm returns when it found the type

bool Present(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

// tputs hands its bytes out one at a time.
std::string* PaddedOut = nullptr;

int AppendPadded(int byte) {
    *PaddedOut += static_cast<char>(byte);
    return byte;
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
    const char* text = tiparm(capability, first, second);
    return text != nullptr ? text : "";
}

std::string Padded(const char* capability) {
    if (capability == nullptr) return {};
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
