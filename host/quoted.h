// A name from outside (a file's, an argument) in double quotes for a message
// of one line: a control, DEL, an 8-bit control (U+0080..U+009F) or a byte
// that is not UTF-8 is written as \n, \t, \r or \xHH, and a backslash or a
// quote gets a backslash before it, so nothing in the name can break the
// line or act on the terminal; the rest stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

namespace quoted_detail {

constexpr std::uint8_t LastControl = 0x1F;
constexpr std::uint8_t Delete = 0x7F;
constexpr std::uint8_t ContinuationMask = 0xC0, ContinuationBits = 0x80;
constexpr char32_t FirstAfterEightBitControls = 0xA0;
constexpr char HexDigits[] = "0123456789ABCDEF";

struct Utf8Lead {
    std::uint8_t mask, bits;
    int length;
    char32_t least;  // the smallest code point of that length: shorter forms are not UTF-8
};
constexpr Utf8Lead Utf8Leads[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t SurrogateFirst = 0xD800, SurrogateLast = 0xDFFF;

// The length of the UTF-8 character at the start of `text` that may stand
// as it is, or 0 (not UTF-8, or an 8-bit control).
inline std::size_t PrintableCharacterLength(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    for (const Utf8Lead& form : Utf8Leads) {
        if ((lead & form.mask) != form.bits) continue;
        if (text.size() < static_cast<std::size_t>(form.length)) return 0;
        char32_t code = lead & static_cast<std::uint8_t>(~form.mask);
        for (int i = 1; i < form.length; ++i) {
            const auto next = static_cast<std::uint8_t>(text[i]);
            if ((next & ContinuationMask) != ContinuationBits) return 0;
            code = code << 6 | (next & static_cast<std::uint8_t>(~ContinuationMask));
        }
        const bool valid = code >= form.least && code <= LastCodePoint && (code < SurrogateFirst || code > SurrogateLast);
        return valid && code >= FirstAfterEightBitControls ? static_cast<std::size_t>(form.length) : 0;
    }
    return 0;
}

}  // namespace quoted_detail

[[gnu::cold]] inline std::string Quoted(std::string_view text) {
    using namespace quoted_detail;
    std::string out = "\"";
    while (!text.empty()) {
        const auto byte = static_cast<std::uint8_t>(text[0]);
        std::size_t length = 1;
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\\' || byte == '"') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte <= LastControl || byte == Delete) {
            out += {'\\', 'x', HexDigits[byte >> 4], HexDigits[byte & 0xF]};
        } else if (byte < Delete) {
            out += static_cast<char>(byte);
        } else if ((length = PrintableCharacterLength(text)) > 0) {
            out += text.substr(0, length);
        } else {
            length = 1;
            out += {'\\', 'x', HexDigits[byte >> 4], HexDigits[byte & 0xF]};
        }
        text.remove_prefix(length);
    }
    return out + "\"";
}

}  // namespace host
