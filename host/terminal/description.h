// The terminal's description from the terminfo database, read once, and
// its strings made ready to send. The only place that sees the terminfo
// library's header: its capability macros (lines, columns, bell, ...) and
// its `struct screen` stay out of the other sources.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace host {

// Reads the description of `type` (nullptr: TERM) and keeps it for the
// functions below. False when there is no such type.
bool ReadDescription(const char* type);

// A string capability of the description read, or nullptr when it has none
// (absent, cancelled or empty).
const char* DescriptionString(const char* name);
// A number capability, or -1 when it has none.
int DescriptionNumber(const char* name);
bool DescriptionFlag(const char* name);

// `capability` with its parameters filled in (its padding left in).
std::string WithParameters(const char* capability, int first, int second = 0);
// Whether `capability`'s only codes are %i, %p1%d, %p2%d and %% and it has
// no padding (xterm's cup, hpa, cuf, csr): AppendPlainParameters then
// fills it in as the terminfo library would, at a fraction of the cost.
bool HasPlainParameters(const char* capability);
// Appends such a `capability` with its parameters to `out` (where not
// nullptr); returns how many bytes that is.
std::size_t AppendPlainParameters(std::string* out, const char* capability, int first, int second);
// How long such a capability comes out, worked out once: its bytes but
// the parameters, and each parameter it sends with what %i adds to it.
struct PlainLength {
    static constexpr int MostUses = 4;
    std::size_t text = 0;
    int uses = 0;
    std::array<bool, MostUses> second{};  // the second parameter, else the first
    std::array<int, MostUses> offset{};
};
// Nothing for a capability HasPlainParameters refuses, or that sends more
// than MostUses parameters.
std::optional<PlainLength> MeasurePlain(const char* capability);
// The bytes of the measured capability with parameters `first`, `second`.
constexpr std::size_t LengthOf(const PlainLength& shape, int first, int second) {
    std::size_t length = shape.text;
    for (int use = 0; use < shape.uses; ++use) {
        int value = (shape.second[use] ? second : first) + shape.offset[use];
        if (value < 0) ++length;  // the sign
        do {
            ++length;
            value /= 10;
        } while (value != 0);
    }
    return length;
}
// `capability` as the terminal takes it: its padding ($<5>) done as the
// description says (delay bytes), at the terminal's speed.
std::string Padded(const char* capability);
// `capability` without its padding: for bytes sent where nothing may wait
// (a signal handler's restore).
std::string Unpadded(const char* capability);

// The colours `type`'s description has; 0 for none, or when there is no
// such type. Leaves the description read by ReadDescription as it was.
int DescribedColours(const char* type);

}  // namespace host
