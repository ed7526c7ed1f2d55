// What one cell is sent as: its two colours (from the DAC) become colour
// numbers and video attributes that stay readable on every terminal of the
// depth, whatever the terminal does with bold. Plain constexpr procedures,
// free of curses, shared by the front end and its tests.
#pragma once

#include "host/colour.h"

namespace host {

struct CellVideo {
    int foreground = 0;  // colour numbers as MapColour gives them; 0 without colours
    int background = 0;
    bool bold = false;
    bool dim = false;
    bool underline = false;
    bool reverse = false;
    constexpr bool operator==(const CellVideo&) const = default;
};

// Perceived lightness on the 0..255 scale (the television weights).
constexpr int Lightness(Rgb colour) { return (299 * colour.red + 587 * colour.green + 114 * colour.blue) / 1000; }

// Below this a colour reads as dark: black, blue, red, magenta. Dark grey is
// on the line: light enough as a background to need marking, dark enough as
// a glyph to be dimmed.
inline constexpr int DarkLightnessLimit = 0x55;

namespace terminal_video_detail {

// The lightest base colour other than `excluded`: what a foreground shows as
// when its own base colour is the background's (light grey, or on light
// grey cyan), so that it can never vanish into the background.
constexpr int LightestBaseExcept(int excluded) {
    int best = -1;
    for (int base = 0; base < pc::AnsiBaseColours; ++base)
        if (base != excluded && (best < 0 || Lightness(AnsiReference[base]) > Lightness(AnsiReference[best])))
            best = base;
    return best;
}

// Eight colours, the bright ones by bold. Many terminals draw bold in the
// base colour, so the base colour alone must already stand out from the
// background: a foreground whose base is the background's (dark grey on
// black, white on light grey) takes the lightest other base colour instead,
// dimmed when that is lighter than meant, bold when darker.
constexpr CellVideo EightColourVideo(Rgb foreground, Rgb background) {
    CellVideo video;
    const int ansi = NearestAnsi(foreground, TerminalAnsiColours);
    video.foreground = ansi % pc::AnsiBaseColours;
    video.background = NearestAnsi(background, pc::AnsiBaseColours);
    video.bold = ansi >= pc::AnsiBaseColours;
    const bool meantBlank = foreground == background;
    if (video.foreground != video.background || meantBlank) return video;
    video.foreground = LightestBaseExcept(video.background);
    const bool lighterThanMeant = Lightness(AnsiReference[video.foreground]) > Lightness(foreground);
    video.bold = !lighterThanMeant;
    video.dim = lighterThanMeant;
    return video;
}

// No colours: light glyphs on the dark screen (bold for the bright colours,
// dim for the dark ones), or dark glyphs in reverse video where the glyph is
// darker than its background. A background that is not dark under a lighter
// glyph (the bar's light grey under its white blocks) is underlined instead:
// so the bar's filled cells are light blocks and its empty ones an
// underlined track, and a full bar is never black like the screen around it.
constexpr CellVideo NoColourVideo(Rgb foreground, Rgb background, bool blank) {
    CellVideo video;
    const int foregroundLight = Lightness(foreground), backgroundLight = Lightness(background);
    if (backgroundLight >= DarkLightnessLimit && foregroundLight < backgroundLight) {
        video.reverse = true;
        return video;
    }
    video.underline = backgroundLight >= DarkLightnessLimit;
    if (!blank) {
        const int ansi = NearestAnsi(foreground, TerminalAnsiColours);
        video.bold = ansi > pc::AnsiBaseColours;
        video.dim = foregroundLight <= DarkLightnessLimit;
    }
    return video;
}

}  // namespace terminal_video_detail

// The cell's look at `depth`; `blank` when its glyph shows nothing (space,
// NUL, FFh), so that only the background counts. `directPaletteNumbers`:
// how many of the lowest numbers a direct-colour description takes as
// palette indices.
constexpr CellVideo ChooseCellVideo(Rgb foreground, Rgb background, bool blank, ColourDepth depth,
                                    int directPaletteNumbers = DirectAnsiNumbers) {
    switch (depth) {
        case ColourDepth::Palette8: return terminal_video_detail::EightColourVideo(foreground, background);
        case ColourDepth::Monochrome: return terminal_video_detail::NoColourVideo(foreground, background, blank);
        default: break;
    }
    CellVideo video;
    video.foreground = MapColour(foreground, depth, true, directPaletteNumbers).number;
    video.background = MapColour(background, depth, false, directPaletteNumbers).number;
    return video;
}

}  // namespace host
