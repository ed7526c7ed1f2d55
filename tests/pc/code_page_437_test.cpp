// The character generator's picture table and its reverse lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>

#include "pc/code_page_437.h"

namespace {
using namespace pc;
}  // namespace

namespace {

// Every byte but 00h has a picture of its own, so a picture names its byte.
TEST(CodePage437, EveryByteButNulRoundTrips) {
    for (int code = 1; code < CodePage437Size; ++code) {
        EXPECT_EQ(CodePage437Byte(CodePage437Glyphs[code]), std::optional<std::uint8_t>(code))
            << "byte " << std::hex << code;
    }
}

TEST(CodePage437, OnlyNulAndSpaceSharePicture) {
    const std::set<char32_t> distinct(CodePage437Glyphs.begin(), CodePage437Glyphs.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(CodePage437Size - 1));
    EXPECT_EQ(CodePage437Glyphs[0x00], CodePage437Glyphs[0x20]);
    EXPECT_EQ(CodePage437Byte(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(CodePage437, PrintableAsciiShowsItself) {
    for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(CodePage437Glyphs[c], c);
}

TEST(CodePage437, KnownPictures) {
    struct Known {
        std::uint8_t code;
        char32_t glyph;
    };
    const Known known[] = {
        {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
        {0xDB, U'\u2588'}, {0xDD, U'\u258C'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
    };
    for (const Known& k : known) {
        EXPECT_EQ(CodePage437Glyphs[k.code], k.glyph) << "byte " << std::hex << int{k.code};
    }
}

// Code points the font has no picture for give nothing: the control codes the
// pictures stand in for, and signs such as ¤ that sources may use as marks.
TEST(CodePage437, UnknownGlyphsHaveNoByte) {
    const char32_t unknown[] = {U'\u0000', U'\u0009', U'\u001B', U'\u007F', U'\u20AC', U'\u00A4'};
    for (const char32_t glyph : unknown) {
        EXPECT_EQ(CodePage437Byte(glyph), std::nullopt)
            << "U+" << std::hex << static_cast<std::uint32_t>(glyph);
    }
}

static_assert(CodePage437Byte(U'\u2588') == 0xDB, "the lookup works at compile time");

}  // namespace
