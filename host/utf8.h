// A Unicode character as the bytes of UTF-8, for everything host/ writes as
// text: the painter's cells and the document export.
#pragma once

#include <cstddef>
#include <string>

namespace host {

inline constexpr int Utf8MostBytes = 4;

// How many bytes `code` takes.
constexpr std::size_t Utf8Length(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

inline void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    // Made in place and appended at once: a frame appends some two thousand.
    char bytes[Utf8MostBytes];
    const std::size_t length = Utf8Length(code);
    if (length == 2) {
        bytes[0] = static_cast<char>(0xC0 | code >> 6);
    } else if (length == 3) {
        bytes[0] = static_cast<char>(0xE0 | code >> 12);
        bytes[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    } else {
        bytes[0] = static_cast<char>(0xF0 | code >> 18);
        bytes[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    bytes[length - 1] = static_cast<char>(0x80 | (code & 0x3F));
    out.append(bytes, length);
}

}  // namespace host
