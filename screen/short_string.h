// ShortString: the fixed-size string slot the program's tables and text
// channels use: a length byte L, then Capacity bytes of which the first L hold
// the text and the rest are zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen {

template <std::size_t Capacity>
struct ShortString {
    static_assert(Capacity <= 255, "the length must fit its byte");
    std::uint8_t length = 0;
    std::array<std::uint8_t, Capacity> text{};

    constexpr std::string_view View() const {
        return {reinterpret_cast<const char*>(text.data()), length};
    }
};

// A ShortString holding `bytes`; longer input is cut to the capacity.
template <std::size_t Capacity>
constexpr ShortString<Capacity> MakeShortString(std::string_view bytes) {
    ShortString<Capacity> s;
    s.length = static_cast<std::uint8_t>(bytes.size() < Capacity ? bytes.size() : Capacity);
    for (std::size_t i = 0; i < s.length; ++i) s.text[i] = static_cast<std::uint8_t>(bytes[i]);
    return s;
}

}  // namespace screen
