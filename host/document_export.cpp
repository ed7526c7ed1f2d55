#include "host/document_export.h"

#include <array>
#include <stdexcept>

#include "host/headless_run.h"
#include "host/colour.h"
#include "host/utf8.h"
#include "pc/attribute.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"
#include "pc/code_page_437.h"

namespace host {
namespace {

// The page buffer holds attribute bytes meant for the default palette, so
// each of the 16 colour indices is its ANSI colour: SGR 30-37 and 90-97 for
// foregrounds, 40-47 for backgrounds (which have 8 colours while bit 7
// blinks, as in the viewer's text mode). The PC numbers colours with blue in
// bit 0, ANSI with red in bit 0 (pc::VgaToAnsiColour).
constexpr int SgrForeground = 30;
constexpr int SgrBrightForeground = 90;
constexpr int SgrBackground = 40;
constexpr int SgrDefaultForeground = 39;
constexpr int SgrDefaultBackground = 49;
constexpr int SgrBlink = 5;
constexpr int SgrNoBlink = 25;
constexpr const char* SgrReset = "\x1b[0m";

// The terminal's default colours stand for the console's own light grey on
// black, so plain text costs no escapes and a pager's default shows through.
constexpr std::uint8_t DefaultForeground = 7;
constexpr std::uint8_t DefaultBackground = 0;

constexpr std::uint8_t SpaceByte = 0x20;
constexpr std::uint8_t NullByte = 0x00;
constexpr std::uint8_t BlankByte = 0xFF;  // a no-break space on screen; a space in text
constexpr std::uint8_t EscCharacter = 0x1B;

struct Pen {
    std::uint8_t foreground = DefaultForeground;
    std::uint8_t background = DefaultBackground;
    bool blink = false;
    bool operator==(const Pen&) const = default;
};

bool IsBlank(std::uint8_t character) {
    return character == SpaceByte || character == NullByte || character == BlankByte;
}

void AppendGlyph(std::string& text, std::uint8_t character) {
    AppendUtf8(text, IsBlank(character) ? U' ' : pc::CodePage437Glyphs[character]);
}

int ForegroundCode(std::uint8_t colour) {
    if (colour == DefaultForeground) return SgrDefaultForeground;
    const int ansi = pc::VgaToAnsiColour[colour & ~pc::IntensityBit];
    return ((colour & pc::IntensityBit) != 0 ? SgrBrightForeground : SgrForeground) + ansi;
}

int BackgroundCode(std::uint8_t colour) {
    return colour == DefaultBackground ? SgrDefaultBackground : SgrBackground + pc::VgaToAnsiColour[colour];
}

// One SGR taking the pen from `from` to `to`, naming only what changes.
void AppendPenChange(std::string& text, const Pen& from, const Pen& to) {
    std::string parameters;
    const auto add = [&parameters](int code) {
        if (!parameters.empty()) parameters.push_back(';');
        parameters += std::to_string(code);
    };
    if (to.foreground != from.foreground) add(ForegroundCode(to.foreground));
    if (to.background != from.background) add(BackgroundCode(to.background));
    if (to.blink != from.blink) add(to.blink ? SgrBlink : SgrNoBlink);
    if (!parameters.empty()) text += "\x1b[" + parameters + "m";
}

}  // namespace

std::string ExportRow(std::span<const std::uint8_t, viewer::RowBytes> cells, ExportStyle style) {
    const bool coloured = style == ExportStyle::Coloured;
    // A blank on a coloured background is still seen; only the others trail.
    int length = viewer::ScreenColumns;
    while (length > 0) {
        const std::uint8_t character = cells[2 * (length - 1)];
        const AttributeColours colours = SplitAttribute(cells[2 * (length - 1) + 1], true);
        if (!IsBlank(character) || (coloured && colours.background != DefaultBackground)) break;
        --length;
    }
    std::string text;
    Pen pen;
    for (int column = 0; column < length; ++column) {
        const std::uint8_t character = cells[2 * column];
        if (coloured) {
            const AttributeColours colours = SplitAttribute(cells[2 * column + 1], true);
            Pen wanted{colours.foreground, colours.background, colours.blink};
            // A blank shows only its background: keep the pen's other parts.
            if (IsBlank(character)) {
                wanted.foreground = pen.foreground;
                wanted.blink = pen.blink;
            }
            AppendPenChange(text, pen, wanted);
            pen = wanted;
        }
        AppendGlyph(text, character);
    }
    if (pen != Pen{}) text += SgrReset;
    text.push_back('\n');
    return text;
}

std::string ExportDocument(std::span<const std::uint8_t> pages, ExportStyle style) {
    if (pages.size() < ExportBufferBytes) throw std::invalid_argument("page buffer too short to export");
    std::string text;
    for (int row = ExportFirstRow; row < ExportFirstRow + ExportRows; ++row)
        text += ExportRow(pages.subspan(static_cast<std::size_t>(row) * viewer::RowBytes).first<viewer::RowBytes>(), style);
    return text;
}

std::optional<std::string> CaptureDocumentText(ExportStyle style) {
    SimSetup setup;
    setup.keys.push_back({pc::Keystroke(pc::ScanEsc, EscCharacter)});
    const SimRun run = RunSimulation(setup);
    if (run.pages.empty()) return std::nullopt;
    return ExportDocument(run.pages, style);
}

}  // namespace host
