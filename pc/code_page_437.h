// CodePage437Glyphs: the pictures of the VGA character generator's built-in
// font, one per character byte, as the Unicode code points that look like
// them. A text-mode cell shows a picture for every byte, control codes
// included (01h is a smiling face, not a control), so this is the table the
// terminal front end draws cells with, and what the build tools use to turn
// readable UTF-8 sources back into screen bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

inline constexpr int CodePage437Size = 256;

// Three bytes show nothing: 00h and 20h are drawn as U+0020, FFh as U+00A0
// (no-break space). A terminal front end must draw FFh as a blank cell, not
// hand U+00A0 to a font that might render it otherwise.
inline constexpr std::array<char32_t, CodePage437Size> CodePage437Glyphs = {
    // 00h..1Fh: the pictures in the control range
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h..7Fh: ASCII, with the house in place of DEL
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h..AFh: accented letters, currency, punctuation
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // B0h..DFh: shades, box drawing, blocks
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h..FFh: Greek and mathematical signs
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The byte whose picture is `glyph`, or nothing if the font has no such
// picture. The search starts at 01h so that U+0020 gives 20h: 00h shares its
// blank picture but is never what a source means by a space. Linear, so meant
// for build tools and tests, not for drawing.
constexpr std::optional<std::uint8_t> CodePage437Byte(char32_t glyph) {
    for (int code = 1; code < CodePage437Size; ++code) {
        if (CodePage437Glyphs[code] == glyph) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

}  // namespace pc
