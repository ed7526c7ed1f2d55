// embed_vga_font: turns 8x16 console fonts (PSF, version 1 or 2, with their
// Unicode tables) into the header of the VGA raster's character generator:
// one 16-row bitmap for each of the 256 bytes of code page 437.
//
//   embed_vga_font <vga_font_glyphs.h> <font.psf> [<font.psf> ...]
//
// Each byte's picture is looked up by its code point (pc/code_page_437.h) in
// the fonts' Unicode tables, the first font that has it winning. A byte no
// font covers ends the tool with a non-zero status, naming the bytes, before
// the output is touched: the raster never draws a guessed glyph.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/code_page_437.h"

namespace host {

namespace {

constexpr int ExitUncovered = 1;
constexpr int ExitUsageOrIo = 2;

constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 16;
using Bitmap = std::array<std::uint8_t, GlyphHeight>;

// PSF version 1: 2 magic bytes, mode, bytes per glyph; 256 or 512 glyphs;
// the Unicode table holds 16-bit little-endian code points.
constexpr std::uint8_t Psf1Magic[] = {0x36, 0x04};
constexpr int Psf1HeaderBytes = 4;
constexpr std::uint8_t Psf1Mode512 = 0x01;
constexpr std::uint8_t Psf1ModeHasTable = 0x02;
constexpr std::uint16_t Psf1Separator = 0xFFFF;  // ends a glyph's code points
constexpr std::uint16_t Psf1Sequence = 0xFFFE;   // starts a combining sequence
constexpr int Psf1SmallCount = 256;
constexpr int Psf1LargeCount = 512;

// PSF version 2: a header of eight 32-bit little-endian words; the Unicode
// table holds UTF-8, each glyph's entry ended by FFh, sequences after FEh.
constexpr std::uint8_t Psf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr int Psf2HeaderWords = 8;
constexpr std::uint32_t Psf2HasTable = 0x01;
constexpr std::uint8_t Psf2Separator = 0xFF;
constexpr std::uint8_t Psf2Sequence = 0xFE;

// Bytes that show nothing whatever a font maps to their code points.
constexpr std::uint8_t NullByte = 0x00;
constexpr std::uint8_t NoBreakSpaceByte = 0xFF;

// The control range's pointers are the fonts' triangles: 10h and 11h show
// the same pictures as the black right- and left-pointing triangles.
struct Alias {
    char32_t wanted;
    char32_t drawnAs;
};
constexpr Alias Aliases[] = {{U'►', U'▶'}, {U'◄', U'◀'}};

struct Font {
    std::string path;
    std::map<char32_t, Bitmap> pictures;  // first glyph of each code point
};

std::uint32_t Word32(const std::string& data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

Bitmap BitmapAt(const std::string& data, std::size_t at) {
    Bitmap bitmap{};
    for (int row = 0; row < GlyphHeight; ++row) bitmap[row] = static_cast<std::uint8_t>(data[at + row]);
    return bitmap;
}

bool Starts(const std::string& data, const std::uint8_t* magic, std::size_t size) {
    if (data.size() < size) return false;
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<std::uint8_t>(data[i]) != magic[i]) return false;
    return true;
}

// A UTF-8 sequence at `at` of the PSF2 table; advances `at`.
char32_t NextUtf8(const std::string& data, std::size_t& at) {
    const auto lead = static_cast<std::uint8_t>(data[at++]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 0; k < extra && at < data.size(); ++k) cp = cp << 6 | (static_cast<std::uint8_t>(data[at++]) & 0x3F);
    return cp;
}

std::optional<std::string> ReadFont(const std::string& path, Font& font) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read";
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    font.path = path;
    if (Starts(data, Psf1Magic, sizeof Psf1Magic)) {
        if (data.size() < Psf1HeaderBytes) return "cut short";
        const auto mode = static_cast<std::uint8_t>(data[2]);
        const int height = static_cast<std::uint8_t>(data[3]);
        if (height != GlyphHeight) return "not a 16-line font";
        if ((mode & Psf1ModeHasTable) == 0) return "no Unicode table";
        const int count = (mode & Psf1Mode512) ? Psf1LargeCount : Psf1SmallCount;
        std::size_t at = Psf1HeaderBytes + std::size_t{GlyphHeight} * count;
        for (int glyph = 0; glyph < count; ++glyph) {
            bool inSequence = false;
            for (;;) {
                if (at + 2 > data.size()) return "Unicode table cut short";
                const std::uint16_t code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[at]) |
                                                                      static_cast<std::uint8_t>(data[at + 1]) << 8);
                at += 2;
                if (code == Psf1Separator) break;
                if (code == Psf1Sequence) inSequence = true;
                if (inSequence) continue;
                font.pictures.emplace(code, BitmapAt(data, Psf1HeaderBytes + std::size_t{GlyphHeight} * glyph));
            }
        }
        return std::nullopt;
    }
    if (Starts(data, Psf2Magic, sizeof Psf2Magic)) {
        if (data.size() < Psf2HeaderWords * 4) return "cut short";
        const std::uint32_t headerSize = Word32(data, 8), flags = Word32(data, 12), count = Word32(data, 16),
                            glyphBytes = Word32(data, 20), height = Word32(data, 24), width = Word32(data, 28);
        if (width != GlyphWidth || height != GlyphHeight || glyphBytes != GlyphHeight) return "not an 8x16 font";
        if ((flags & Psf2HasTable) == 0) return "no Unicode table";
        std::size_t at = headerSize + std::size_t{glyphBytes} * count;
        if (at > data.size()) return "cut short";
        for (std::uint32_t glyph = 0; glyph < count; ++glyph) {
            bool inSequence = false;
            for (;;) {
                if (at >= data.size()) return "Unicode table cut short";
                const auto byte = static_cast<std::uint8_t>(data[at]);
                if (byte == Psf2Separator) {
                    ++at;
                    break;
                }
                if (byte == Psf2Sequence) {
                    ++at;
                    inSequence = true;
                    continue;
                }
                const char32_t cp = NextUtf8(data, at);
                if (!inSequence) font.pictures.emplace(cp, BitmapAt(data, headerSize + std::size_t{glyphBytes} * glyph));
            }
        }
        return std::nullopt;
    }
    return "not a PSF font";
}

std::optional<Bitmap> FindPicture(const std::vector<Font>& fonts, char32_t cp) {
    for (const Font& font : fonts)
        if (const auto found = font.pictures.find(cp); found != font.pictures.end()) return found->second;
    for (const Alias& alias : Aliases)
        if (alias.wanted == cp) return FindPicture(fonts, alias.drawnAs);
    return std::nullopt;
}

}  // namespace

int EmbedVgaFont(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: embed_vga_font <vga_font_glyphs.h> <font.psf> [<font.psf> ...]\n", stderr);
        return ExitUsageOrIo;
    }
    std::vector<Font> fonts(argc - 2);
    for (int i = 2; i < argc; ++i) {
        if (const auto error = ReadFont(argv[i], fonts[i - 2])) {
            std::fprintf(stderr, "embed_vga_font: %s: %s\n", argv[i], error->c_str());
            return ExitUsageOrIo;
        }
    }
    std::array<Bitmap, pc::CodePage437Size> glyphs{};
    std::string uncovered;
    for (int code = 0; code < pc::CodePage437Size; ++code) {
        if (code == NullByte || code == NoBreakSpaceByte) continue;
        if (const auto picture = FindPicture(fonts, pc::CodePage437Glyphs[code])) {
            glyphs[code] = *picture;
        } else {
            char name[8];
            std::snprintf(name, sizeof name, " %02Xh", code);
            uncovered += name;
        }
    }
    if (!uncovered.empty()) {
        std::fprintf(stderr, "embed_vga_font: no picture in the fonts for%s\n", uncovered.c_str());
        return ExitUncovered;
    }

    std::ostringstream out;
    out << "// Generated by host/picture/tools/embed_vga_font from";
    for (const Font& font : fonts) out << ' ' << font.path.substr(font.path.rfind('/') + 1);
    out << ".\n// Do not edit: change the fonts or the tool.\n#pragma once\n\n#include <array>\n#include <cstdint>\n\n"
           "namespace host {\n\n"
           "// One 8x16 bitmap per code page 437 byte; bit 7 of a row is the glyph's leftmost pixel.\n"
           "inline constexpr std::array<std::array<std::uint8_t, 16>, 256> FontGlyphs = {{\n";
    for (int code = 0; code < pc::CodePage437Size; ++code) {
        char line[160];
        int used = std::snprintf(line, sizeof line, "    {{");
        for (int row = 0; row < GlyphHeight; ++row)
            used += std::snprintf(line + used, sizeof line - used, "0x%02X%s", glyphs[code][row],
                                  row + 1 < GlyphHeight ? ", " : "");
        std::snprintf(line + used, sizeof line - used, "}},  // %02Xh\n", code);
        out << line;
    }
    out << "}};\n\n}  // namespace host\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "embed_vga_font: cannot write %s\n", argv[1]);
        return ExitUsageOrIo;
    }
    return 0;
}

}  // namespace host

int main(int argc, char** argv) { return host::EmbedVgaFont(argc, argv); }
