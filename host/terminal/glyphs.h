// What a cell's character looks like on a terminal whose locale is not
// UTF-8: an ASCII look-alike, or a letter of the terminal's line-drawing set
// (the VT100 alternate character set, which curses maps to whatever the
// terminal has). Never a byte the terminal would show as some other letter.
// In a UTF-8 locale, the code page's pictures, of which the line-drawing
// set may draw the box pieces, one byte for the three of UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/terminal/row_fit.h"
#include "pc/code_page_437.h"

namespace host {

struct FallbackGlyph {
    char character;  // printable ASCII; with lineDrawing, a letter of the line-drawing set
    bool lineDrawing;
};

// The letters of the line-drawing set that curses knows (its ACS_ names).
inline constexpr std::string_view LineDrawingLetters = "+,-.0`afghijklmnopqrstuvwxyz{|}~";

namespace terminal_glyphs_detail {

constexpr FallbackGlyph Line(char letter) { return {letter, true}; }
constexpr FallbackGlyph Plain(char character) { return {character, false}; }

struct GlyphOverride {
    std::uint8_t code;
    FallbackGlyph glyph;
};

// Line-drawing letters: q horizontal, x vertical, l m k j corners, t u w v
// tees, n cross, a checker board, h board, 0 solid block, ~ bullet, ` diamond,
// f degree, g plus-minus, y z less/greater-or-equal, { pi, } pound, arrows
// + , - . (right, left, up, down). The set has no double lines: they take
// the single ones.
inline constexpr GlyphOverride Overrides[] = {
    // 01h..1Fh
    {0x01, Plain('@')}, {0x02, Plain('@')}, {0x03, Plain('v')}, {0x04, Line('`')}, {0x05, Plain('*')},
    {0x06, Plain('*')}, {0x07, Line('~')},  {0x08, Line('0')},  {0x09, Plain('o')}, {0x0A, Line('0')},
    {0x0B, Plain('o')}, {0x0C, Plain('+')}, {0x0D, Plain('d')}, {0x0E, Plain('d')}, {0x0F, Plain('*')},
    {0x10, Line('+')},  {0x11, Line(',')},  {0x12, Plain('|')}, {0x13, Plain('!')}, {0x14, Plain('P')},
    {0x15, Plain('S')}, {0x16, Plain('_')}, {0x17, Plain('|')}, {0x18, Line('-')},  {0x19, Line('.')},
    {0x1A, Line('+')},  {0x1B, Line(',')},  {0x1C, Line('m')},  {0x1D, Plain('-')}, {0x1E, Line('-')},
    {0x1F, Line('.')},  {0x7F, Plain('^')},
    // 80h..AFh
    {0x80, Plain('C')}, {0x81, Plain('u')}, {0x82, Plain('e')}, {0x83, Plain('a')}, {0x84, Plain('a')},
    {0x85, Plain('a')}, {0x86, Plain('a')}, {0x87, Plain('c')}, {0x88, Plain('e')}, {0x89, Plain('e')},
    {0x8A, Plain('e')}, {0x8B, Plain('i')}, {0x8C, Plain('i')}, {0x8D, Plain('i')}, {0x8E, Plain('A')},
    {0x8F, Plain('A')}, {0x90, Plain('E')}, {0x91, Plain('e')}, {0x92, Plain('E')}, {0x93, Plain('o')},
    {0x94, Plain('o')}, {0x95, Plain('o')}, {0x96, Plain('u')}, {0x97, Plain('u')}, {0x98, Plain('y')},
    {0x99, Plain('O')}, {0x9A, Plain('U')}, {0x9B, Plain('c')}, {0x9C, Line('}')},  {0x9D, Plain('Y')},
    {0x9E, Plain('P')}, {0x9F, Plain('f')}, {0xA0, Plain('a')}, {0xA1, Plain('i')}, {0xA2, Plain('o')},
    {0xA3, Plain('u')}, {0xA4, Plain('n')}, {0xA5, Plain('N')}, {0xA6, Plain('a')}, {0xA7, Plain('o')},
    {0xA8, Plain('?')}, {0xA9, Plain('-')}, {0xAA, Plain('-')}, {0xAB, Plain('%')}, {0xAC, Plain('%')},
    {0xAD, Plain('!')}, {0xAE, Plain('<')}, {0xAF, Plain('>')},
    // B0h..DFh: shades, lines, blocks
    {0xB0, Line('h')},  {0xB1, Line('a')},  {0xB2, Line('a')},  {0xB3, Line('x')},  {0xB4, Line('u')},
    {0xB5, Line('u')},  {0xB6, Line('u')},  {0xB7, Line('k')},  {0xB8, Line('k')},  {0xB9, Line('u')},
    {0xBA, Line('x')},  {0xBB, Line('k')},  {0xBC, Line('j')},  {0xBD, Line('j')},  {0xBE, Line('j')},
    {0xBF, Line('k')},  {0xC0, Line('m')},  {0xC1, Line('v')},  {0xC2, Line('w')},  {0xC3, Line('t')},
    {0xC4, Line('q')},  {0xC5, Line('n')},  {0xC6, Line('t')},  {0xC7, Line('t')},  {0xC8, Line('m')},
    {0xC9, Line('l')},  {0xCA, Line('v')},  {0xCB, Line('w')},  {0xCC, Line('t')},  {0xCD, Line('q')},
    {0xCE, Line('n')},  {0xCF, Line('v')},  {0xD0, Line('v')},  {0xD1, Line('w')},  {0xD2, Line('w')},
    {0xD3, Line('m')},  {0xD4, Line('m')},  {0xD5, Line('l')},  {0xD6, Line('l')},  {0xD7, Line('n')},
    {0xD8, Line('n')},  {0xD9, Line('j')},  {0xDA, Line('l')},  {0xDB, Line('0')},  {0xDC, Plain('_')},
    {0xDD, Plain('[')}, {0xDE, Plain(']')}, {0xDF, Plain('"')},
    // E0h..FFh
    {0xE0, Plain('a')}, {0xE1, Plain('B')}, {0xE2, Plain('G')}, {0xE3, Line('{')},  {0xE4, Plain('E')},
    {0xE5, Plain('s')}, {0xE6, Plain('u')}, {0xE7, Plain('t')}, {0xE8, Plain('O')}, {0xE9, Plain('O')},
    {0xEA, Plain('O')}, {0xEB, Plain('d')}, {0xEC, Plain('8')}, {0xED, Plain('o')}, {0xEE, Plain('e')},
    {0xEF, Plain('n')}, {0xF0, Plain('=')}, {0xF1, Line('g')},  {0xF2, Line('z')},  {0xF3, Line('y')},
    {0xF4, Plain('(')}, {0xF5, Plain(')')}, {0xF6, Plain('/')}, {0xF7, Plain('~')}, {0xF8, Line('f')},
    {0xF9, Line('~')},  {0xFA, Line('~')},  {0xFB, Plain('v')}, {0xFC, Plain('n')}, {0xFD, Plain('2')},
    {0xFE, Line('0')},  {0xFF, Plain(' ')},
};

constexpr std::array<FallbackGlyph, pc::CodePage437Size> MakeFallbackGlyphs() {
    std::array<FallbackGlyph, pc::CodePage437Size> table{};
    for (int code = 0; code < pc::CodePage437Size; ++code)
        table[code] = Plain(code >= ' ' && code < 0x7F ? static_cast<char>(code) : ' ');
    for (const GlyphOverride& entry : Overrides) table[entry.code] = entry.glyph;
    return table;
}

}  // namespace terminal_glyphs_detail

// The fallback picture of every character byte; 00h, 20h and FFh are blank.
inline constexpr std::array<FallbackGlyph, pc::CodePage437Size> FallbackGlyphs =
    terminal_glyphs_detail::MakeFallbackGlyphs();

// The code page's single-line box pieces: ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼, the pictures
// the VT100 line-drawing set draws exactly as the code page does. In a
// UTF-8 locale only these go through the set: its double lines are single
// ones, its other pictures look-alikes, and its checker board (▒) a stipple
// on some terminals.
inline constexpr std::uint8_t ExactLineDrawingCodes[] = {0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2,
                                                         0xC3, 0xC4, 0xC5, 0xD9, 0xDA};

constexpr bool IsExactLineDrawing(std::uint8_t code) {
    for (const std::uint8_t exact : ExactLineDrawingCodes)
        if (code == exact) return true;
    return false;
}

static_assert([] {
    for (const std::uint8_t code : ExactLineDrawingCodes)
        if (!FallbackGlyphs[code].lineDrawing) return false;
    return true;
}(), "every exact box piece has its letter of the line-drawing set");

// Whether a terminal in a UTF-8 locale draws its line-drawing set, as the
// terminfo library's own screens decide it: NCURSES_NO_UTF8_ACS, when set
// (and not empty), says it all (0: it does, any other value: it does not);
// else the description's U8 number (1 or more: the terminal ignores the
// switch in UTF-8, as the Linux console, screen and tmux do; -1 when the
// description has none); else a type that names the Linux console does not.
// One terminal draws the set but not as its font draws the same glyphs:
// mlterm (which sets MLTERM in its programs' environment, and calls itself
// xterm) rules its own lines, heavier than the font's and never dim, so
// there the frame keeps the font's lines, as on the PC.
constexpr bool DrawsLineDrawingInUtf8(const char* noUtf8LineDrawing, int ignoresInUtf8, std::string_view type,
                                      const char* mlterm = nullptr) {
    if (noUtf8LineDrawing != nullptr && *noUtf8LineDrawing != 0) {
        const std::string_view value(noUtf8LineDrawing);
        return value.find_first_not_of('0') == std::string_view::npos;
    }
    if (mlterm != nullptr && *mlterm != 0) return false;
    if (ignoresInUtf8 >= 0) return ignoresInUtf8 == 0;
    return type.find("linux") == std::string_view::npos;
}

// The ASCII look-alike of each letter of the line-drawing set, for a
// terminal that draws even that set two cells wide (xterm -cjk_width does).
constexpr char AsciiOfLineDrawing(char letter) {
    constexpr std::string_view Letters = "qxlkmjtuvwn0ah~`fgyz{}+,-.";
    constexpr std::string_view Pictures = "-|+++++++++#:#o+'#<>*f><^v";
    const std::size_t at = Letters.find(letter);
    return at == std::string_view::npos ? letter : Pictures[at];
}

// The bytes whose pictures Unicode gives an ambiguous East Asian width (its
// EastAsianWidth table, "A"): the box drawing, the blocks and shades, the
// Greek letters, many accented letters and signs. A terminal set to draw
// those wide (a CJK locale, xterm -cjk_width) takes two cells for each, so
// there they are drawn from the fallback pictures in ASCII, one cell each.
struct CodeRange {
    std::uint8_t first, last;
};
inline constexpr CodeRange AmbiguousWidthCodes[] = {
    {0x03, 0x03}, {0x05, 0x07}, {0x09, 0x09}, {0x0B, 0x0D}, {0x12, 0x12}, {0x14, 0x15}, {0x18, 0x1F},
    {0x81, 0x82}, {0x85, 0x85}, {0x88, 0x88}, {0x8A, 0x8A}, {0x8D, 0x8D}, {0x91, 0x92}, {0x95, 0x95},
    {0x97, 0x97}, {0xA0, 0xA3}, {0xA6, 0xA8}, {0xAB, 0xAD}, {0xB1, 0xDD}, {0xDF, 0xE5}, {0xE7, 0xF3},
    {0xF6, 0xF8}, {0xFA, 0xFE},
};

constexpr bool HasAmbiguousWidth(std::uint8_t code) {
    for (const CodeRange& range : AmbiguousWidthCodes)
        if (code >= range.first && code <= range.last) return true;
    return false;
}

// What a terminal draws the code page's pictures with.
inline constexpr int LineDrawingLetterCodes = 128;
struct GlyphTerminal {
    bool unicode = false;            // the locale is UTF-8
    bool wideAmbiguous = false;      // ambiguous-width pictures take two cells there
    bool lineDrawingInUtf8 = false;  // it draws its line-drawing set in UTF-8 too (DrawsLineDrawingInUtf8)
    std::array<bool, LineDrawingLetterCodes> lineDrawing{};  // the set's letters it draws (acsc, with smacs)
};

struct ChosenGlyph {
    std::uint32_t glyph = ' ';  // a Unicode code point; with lineDrawing, a letter of the line-drawing set
    bool lineDrawing = false;
    bool operator==(const ChosenGlyph&) const = default;
};

// A character's glyph on `terminal`: in UTF-8 the code page's picture, but
// for a box piece its letter of the line-drawing set where the terminal
// draws that; else (and for ambiguous-width pictures on a terminal that
// draws them wide) the fallback, a line-drawing letter where the
// terminal's set has it, else its ASCII picture.
constexpr ChosenGlyph ChooseGlyph(std::uint8_t character, const GlyphTerminal& terminal) {
    const FallbackGlyph fallback = FallbackGlyphs[character];
    const auto letter = static_cast<unsigned char>(fallback.character);
    const bool inSet = fallback.lineDrawing && letter < LineDrawingLetterCodes && terminal.lineDrawing[letter];
    const bool exactInUtf8 = terminal.lineDrawingInUtf8 && !terminal.wideAmbiguous && IsExactLineDrawing(character);
    if (inSet && (!terminal.unicode || exactInUtf8)) return {letter, true};
    if (!terminal.unicode || (terminal.wideAmbiguous && HasAmbiguousWidth(character)))
        return {static_cast<unsigned char>(fallback.lineDrawing ? AsciiOfLineDrawing(fallback.character)
                                                                : fallback.character)};
    // 00h and FFh are blank cells; U+00A0 is not trusted to every font.
    if (character == NulCharacter || character == NoBreakSpaceCharacter) return {' '};
    return {static_cast<std::uint32_t>(pc::CodePage437Glyphs[character])};
}

}  // namespace host
