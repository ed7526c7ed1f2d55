// Screens as the tests compare them: rows of UTF-8 text without trailing
// blanks, whether read back from tmux, from libvterm or made from the model.
#pragma once

#include <cstdint>
#include <string>

namespace text_rows {

inline std::string Utf8(std::uint32_t code) {
    std::string bytes;
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | code >> 6);
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | code >> 12);
        bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    return bytes;
}

// The VT100 line-drawing set's picture of each letter from ` to ~, as
// terminals and their emulators show it; any other byte is itself.
inline char32_t LineDrawingPicture(char letter) {
    constexpr char32_t Pictures[] = {
        U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼', U'⎺',
        U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·',
    };
    return letter >= '`' && letter <= '~' ? Pictures[letter - '`'] : static_cast<char32_t>(letter);
}

inline std::string TrimRight(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace text_rows
