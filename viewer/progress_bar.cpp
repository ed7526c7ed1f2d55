// The progress bar: how far down the document the window's bottom line
// stands, in half-cell steps over 15 cells of row 1.
#include "screen/program_data.h"
#include "screen/screen_services.h"
#include "screen/text_channel.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

constexpr std::uint8_t BarBackground = 7;   // light grey
constexpr std::uint8_t BarForeground = 15;  // bright white
// The table runs on to 20 cells; the bar has room for 15, two halves each.
constexpr std::uint8_t LastGlyphShown = 2 * BarCells;
constexpr std::uint8_t PointsPerHalfCell = 3;
// The percentage is of the window's bottom line, which stands at 14% with
// the window at the top: 4 half cells of 3 points. The bar shows one full
// cell there, so it counts two half cells fewer (and reaches its 30 at 96%).
constexpr std::uint8_t HalfCellsBelowTheTop = 2;

// Entry n: n div 2 full blocks, then a left half block when n is odd.
constexpr BarGlyph MakeBarGlyph(int n) {
    BarGlyph glyph;
    glyph.length = static_cast<std::uint8_t>((n + 1) / 2);
    for (int i = 0; i < n / 2; ++i) glyph.text[i] = BarFullCell;
    if (n % 2 == 1) glyph.text[n / 2] = BarHalfCell;
    return glyph;
}

constexpr std::array<BarGlyph, BarGlyphCount> MakeBarGlyphs() {
    std::array<BarGlyph, BarGlyphCount> table{};
    for (int n = 1; n <= BarGlyphCount; ++n) table[n - 1] = MakeBarGlyph(n);
    return table;
}

}  // namespace

constinit const std::array<BarGlyph, BarGlyphCount> BarGlyphs = MakeBarGlyphs();

void UpdateBar(std::uint8_t top, std::uint8_t total) {
    const std::uint8_t percentage = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>((top + WindowBottomOffset) * 100) / total);
    std::uint8_t index = static_cast<std::uint8_t>(percentage / PointsPerHalfCell - HalfCellsBelowTheTop);
    if (index > LastGlyphShown) index = LastGlyphShown;
    if (index == 0) index = 1;  // the table starts at entry 1; no top the window can take gets here
    ShowBar(BarGlyphs[index - 1]);
}

void ShowBar(const BarGlyph& glyphs) {
    screen::SetBackground(BarBackground);
    screen::SetForeground(BarForeground);
    screen::MoveCursor(BarColumn, BarRow);
    for (int cell = 0; cell < BarCells; ++cell) {
        screen::WriteChar(screen::Program.screenOut, ' ');
        screen::EndWrite(screen::Program.screenOut);
        screen::CheckIO();
    }
    screen::MoveCursor(BarColumn, BarRow);
    screen::WriteString(screen::Program.screenOut, glyphs);
    screen::EndWrite(screen::Program.screenOut);
    screen::CheckIO();
}

}  // namespace viewer
