#include "host/terminal/screen.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/colour_hints.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/description.h"
#include "host/colour.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/locale.h"
#include "host/terminal/notice.h"
#include "host/terminal/painter.h"
#include "host/terminal/probe.h"
#include "host/terminal/row_fit.h"
#include "host/terminal/row_match.h"
#include "host/terminal/signals.h"
#include "host/terminal/video.h"
#include "pc/bios_video.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"

namespace host {

namespace {

// The text screen the monitor shows, as the painter draws it.
constexpr int ScreenColumns = PaintedColumns;
constexpr int ScreenRows = PaintedRows;

// The colours around the screen and the notice's: a description with
// fewer colour pairs is taken as monochrome.
constexpr int PairsNeeded = 3;

constexpr int DirectColourCount = 1 << 24;
constexpr int ColoursOf256 = 256;
constexpr int ColoursOf16 = 16;
constexpr int ColoursOf8 = 8;
constexpr int ColourIndices = 16;  // attribute colours, before the palette registers

constexpr Rgb SurroundColour = {0x00, 0x00, 0x00};  // what a monitor shows around the picture
constexpr Rgb NoticeColour = {0xAA, 0xAA, 0xAA};

constexpr int CursorHidden = 0;
constexpr int CursorNormal = 1;
constexpr int CursorUnknown = -1;
constexpr std::uint8_t ScanLineMask = 0x1F;

// The width probe's glyph and place (1-based; row 2, as a report on row 1
// reads like a function key on some terminals: xterm's Shift-F3 is
// ESC [ 1 ; 2 R). Only a report of that row answers it, whenever it comes;
// the screen is drawn narrow meanwhile, not held back.
constexpr int ProbeRow = 2;
constexpr int ProbeColumn = 1;
constexpr const char* ProbeGlyph = "\xE2\x94\x80";  // U+2500 in UTF-8
constexpr const char* CursorPositionRequest = "\x1b[6n";

// Alternate scroll (DECSET 1007): in the alternate screen the wheel sends
// the cursor keys. Asked of terminals whose description is xterm's kind:
// its alternate screen is xterm's (smcup sets mode 1049).
constexpr const char* AlternateScrollOn = "\x1b[?1007h";
constexpr const char* AlternateScrollOff = "\x1b[?1007l";
constexpr std::string_view XtermAlternateScreen = "\x1b[?1049h";

constexpr int CellBytes = 2;


struct TerminalState {
    bool started = false;
    ColourDepth depth = ColourDepth::Monochrome;
    int directPaletteNumbers = DirectAnsiNumbers;
    bool unicode = false;
    bool fits = false;
    // The screen's rows the terminal shows (all 25, or fewer when it is
    // smaller and blank rows are left out) and those left out.
    int shownRows = ScreenRows;
    host::ScreenRowSet leftOut;
    // The rows a terminal needs for what the screen holds now (23 for the
    // frame, with its two empty rows left out): the size the notice names.
    int neededRows = ScreenRows;
    TerminalSize size{ScreenRows, ScreenColumns};
    bool sizeReported = false;  // by the terminal or LINES and COLUMNS, not guessed
    int top = 0;
    int left = 0;
    // False: the terminal is cleared and every cell painted afresh.
    bool shownValid = false;
    int cursorVisibility = CursorUnknown;
    bool cursorHides = false;  // the description can make the cursor invisible
    // The modes korvandel reads keys in, set once taken and again when continued.
    termios rawModes{};
    // What takes the terminal (alternate screen, keypad transmit, cursor
    // hidden, alternate scroll): sent at the head of the first frame's
    // write, and again after the process is continued.
    std::string setUp;
    bool setUpSent = false;
    // The width probe: asked once, answered once (or never).
    bool probeSent = false;
    bool probeOpen = false;
    bool wideAmbiguous = false;  // the terminal draws ambiguous-width glyphs two cells wide
    // In UTF-8, the box pieces the line-drawing set draws exactly go through
    // it (one byte each, not three) where the terminal draws it in UTF-8.
    bool lineDrawingInUtf8 = false;
    // The colour indices' DAC colours, kept to see when one changes.
    std::array<Rgb, ColourIndices> rgbOfIndex{};
    bool coloursValid = false;
    // Each cell's look from two tables, made again only when what they
    // follow changes: by attribute (for a glyph and a blank) all but the
    // glyph, with the colours, the blink setting and the depth; by
    // character the glyph and whether it comes from the line-drawing set.
    static constexpr int Codes = 256;
    std::array<std::array<PaintedCell, Codes>, 2> lookOfAttribute{};
    bool looksBlink = false;
    bool looksValid = false;
    std::array<std::uint32_t, Codes> glyphOfCharacter{};
    std::array<bool, Codes> lineDrawingOfCharacter{};
    bool glyphsValid = false;
    // The cells a frame is to show, made here rather than on the stack.
    PaintedScreen wanted{};
    // The bytes `wanted` was made from and the rows left out then; whether
    // it holds what the painter was last given.
    host::ScreenBytes wantedFrom{};
    host::ScreenRowSet wantedLeftOut;
    bool wantedKept = false;
};

TerminalState Terminal;

// The colours the description has, from its colour count, where it can
// set both colours of a cell and has the pairs for the notice; none when
// the user asks for none (NO_COLOR).
ColourDepth DetectColourDepth() {
    if (host::AsksForNoColour(std::getenv("NO_COLOR"))) return ColourDepth::Monochrome;
    const bool settable = (DescriptionString("setaf") != nullptr && DescriptionString("setab") != nullptr) ||
                          (DescriptionString("setf") != nullptr && DescriptionString("setb") != nullptr);
    const int colours = DescriptionNumber("colors");
    if (!settable || DescriptionNumber("pairs") < PairsNeeded) return ColourDepth::Monochrome;
    if (colours >= DirectColourCount) return ColourDepth::Direct;
    if (colours >= ColoursOf256) return ColourDepth::Palette256;
    if (colours >= ColoursOf16) return ColourDepth::Palette16;
    if (colours >= ColoursOf8) return ColourDepth::Palette8;
    return ColourDepth::Monochrome;
}

// How many of the lowest colour numbers the description's setaf and setab
// send as palette indices rather than as RGB (38;2 or 38:2, 48 for setab).
int CountDirectPaletteNumbers() {
    const char* foreground = DescriptionString("setaf");
    const char* background = DescriptionString("setab");
    if (foreground == nullptr || background == nullptr) return DirectAnsiNumbers;
    const auto sendsRgb = [](const char* capability, int number, const char* semicolons, const char* colons) {
        const std::string sent = WithParameters(capability, number);
        return sent.find(semicolons) != std::string::npos || sent.find(colons) != std::string::npos;
    };
    constexpr int MostPaletteNumbers = 256;
    for (int number = 0; number <= MostPaletteNumbers; ++number)
        if (sendsRgb(foreground, number, "38;2", "38:2") && sendsRgb(background, number, "48;2", "48:2"))
            return number;
    return DirectAnsiNumbers;
}

// False when the colours are as they were.
bool UpdateColours() {
    std::array<Rgb, ColourIndices> rgb{};
    for (int index = 0; index < ColourIndices; ++index) rgb[index] = RgbOfDacEntry(pc::Pc.vga.dac[pc::Pc.vga.palette[index]]);
    if (Terminal.coloursValid && rgb == Terminal.rgbOfIndex) return false;
    Terminal.rgbOfIndex = rgb;
    Terminal.coloursValid = true;
    return true;
}

// How wide the terminal draws an ambiguous-width glyph, asked without
// waiting: one (U+2500, the frame's line) is written at a known place and
// the terminal asked where its cursor is (ECMA-48 DSR 6). The answer comes
// in with the keys; one column further than narrow means wide. Sent once,
// in the first screen's write just before its clear wipes the glyph; a
// terminal that does not answer is taken as narrow until it does.
std::string WidthProbeBytes() {
    if (Terminal.probeSent || !Terminal.unicode) return {};
    Terminal.probeSent = true;
    Terminal.probeOpen = true;
    return PlaceCursorBytes(ProbeRow - 1, ProbeColumn - 1) + ProbeGlyph + CursorPositionRequest;
}

// The colour numbers of each colour index, as a foreground and as a
// background, where the two colours are mapped each on its own (256, 16
// colours, direct): found once for each index, not once for every
// combination, as the nearest palette entry is a search.
struct IndexNumbers {
    std::array<int, ColourIndices> foregrounds{}, backgrounds{};
};

bool MapsColoursApart() { return Terminal.depth != ColourDepth::Palette8 && Terminal.depth != ColourDepth::Monochrome; }

IndexNumbers MapIndexColours() {
    IndexNumbers numbers;
    for (int index = 0; index < ColourIndices; ++index) {
        const Rgb rgb = Terminal.rgbOfIndex[index];
        numbers.foregrounds[index] = MapColour(rgb, Terminal.depth, true, Terminal.directPaletteNumbers).number;
        numbers.backgrounds[index] = MapColour(rgb, Terminal.depth, false, Terminal.directPaletteNumbers).number;
    }
    return numbers;
}

// A cell's look but its glyph: of a glyph, or of a blank (`blank`).
// `numbers`: the colour indices' numbers where they are mapped apart.
PaintedCell AttributeLook(bool blank, std::uint8_t attribute, const IndexNumbers* numbers) {
    const AttributeColours colours = SplitAttribute(attribute, pc::Pc.vga.blinkEnabled);
    const host::CellVideo video =
        numbers != nullptr
            ? CellVideo{numbers->foregrounds[colours.foreground], numbers->backgrounds[colours.background]}
            : host::ChooseCellVideo(Terminal.rgbOfIndex[colours.foreground], Terminal.rgbOfIndex[colours.background],
                                    blank, Terminal.depth, Terminal.directPaletteNumbers);
    PaintedCell look{' ', 0, -1, -1};
    if (colours.blink) look.attributes |= PaintBlink;
    if (video.bold) look.attributes |= PaintBold;
    if (video.dim) look.attributes |= PaintDim;
    if (video.underline) look.attributes |= PaintUnderline;
    if (video.reverse) look.attributes |= PaintReverse;
    if (Terminal.depth != ColourDepth::Monochrome) {
        look.foreground = video.foreground;
        look.background = video.background;
    }
    return look;
}

// True when the looks are made anew. They are made straight from the
// colours, with no table of each combination's colours between (6 KB more
// to touch at every start).
bool UpdateLooks(bool coloursChanged) {
    const bool blink = pc::Pc.vga.blinkEnabled;
    if (!coloursChanged && Terminal.looksValid && blink == Terminal.looksBlink) return false;
    const bool apart = MapsColoursApart();
    const IndexNumbers numbers = apart ? MapIndexColours() : IndexNumbers{};
    for (const bool blank : {false, true})
        for (int attribute = 0; attribute < TerminalState::Codes; ++attribute)
            Terminal.lookOfAttribute[blank][attribute] =
                AttributeLook(blank, static_cast<std::uint8_t>(attribute), apart ? &numbers : nullptr);
    Terminal.looksBlink = blink;
    Terminal.looksValid = true;
    return true;
}

void UpdateGlyphs() {
    if (Terminal.glyphsValid) return;
    GlyphTerminal terminal{Terminal.unicode, Terminal.wideAmbiguous, Terminal.lineDrawingInUtf8};
    for (int letter = 0; letter < LineDrawingLetterCodes; ++letter)
        terminal.lineDrawing[letter] = DrawsLineDrawing(static_cast<char>(letter));
    for (int code = 0; code < TerminalState::Codes; ++code) {
        const ChosenGlyph chosen = ChooseGlyph(static_cast<std::uint8_t>(code), terminal);
        Terminal.glyphOfCharacter[code] = chosen.glyph;
        Terminal.lineDrawingOfCharacter[code] = chosen.lineDrawing;
    }
    Terminal.glyphsValid = true;
}

PaintedCell LookOf(std::uint8_t character, std::uint8_t attribute) {
    PaintedCell look = Terminal.lookOfAttribute[host::IsBlankCharacter(character)][attribute];
    look.glyph = Terminal.glyphOfCharacter[character];
    if (Terminal.lineDrawingOfCharacter[character]) look.attributes |= PaintLineDrawing;
    return look;
}

// The screen as video memory holds it now, read in place: the mode's
// window holds it whole (a copy of it would be another page to touch).
static_assert(pc::VideoWindowBytes >= std::tuple_size_v<host::ScreenBytes>);
host::ScreenView VideoBytes() { return host::ScreenView(&pc::VideoByte(pc::ScreenSegment(), 0), host::ScreenView::extent); }

// The rows the terminal shows, one under the other: the rows left out
// skipped. With `keep` (the looks and the rows shown are as they were for
// the last frame), a row whose bytes are a row's of the last frame is moved
// from there, not made again; `same` names those rows for the painter.
const PaintedScreen& WantedCells(host::ScreenView cells, bool keep, SameRows& same) {
    PaintedScreen& wanted = Terminal.wanted;
    same.fill(NoSameRow);
    if (keep) same = host::FindSameRows(Terminal.wantedFrom, cells, Terminal.leftOut);
    // In place, each row taken before it is written over: from the bottom
    // up where any comes from above, else from the top down.
    bool upwards = false;
    for (int row = 0; row < Terminal.shownRows; ++row) upwards = upwards || (same[row] != NoSameRow && same[row] < row);
    for (int step = 0; step < Terminal.shownRows; ++step) {
        const int row = upwards ? Terminal.shownRows - 1 - step : step;
        if (same[row] != NoSameRow && same[row] != row) wanted[row] = wanted[same[row]];
    }
    int shown = 0;
    for (int row = 0; row < ScreenRows; ++row) {
        if (Terminal.leftOut[row]) continue;
        if (same[shown] == NoSameRow)
            for (int column = 0; column < ScreenColumns; ++column) {
                const std::size_t offset = static_cast<std::size_t>(row * ScreenColumns + column) * CellBytes;
                wanted[shown][column] = LookOf(cells[offset], cells[offset + 1]);
            }
        ++shown;
    }
    std::copy(cells.begin(), cells.end(), Terminal.wantedFrom.begin());
    Terminal.wantedLeftOut = Terminal.leftOut;
    Terminal.wantedKept = true;
    return wanted;
}

PaintedCell SurroundBlank() {
    PaintedCell blank;
    if (Terminal.depth != ColourDepth::Monochrome) {
        blank.foreground = MapColour(SurroundColour, Terminal.depth, true, Terminal.directPaletteNumbers).number;
        blank.background = MapColour(SurroundColour, Terminal.depth, false, Terminal.directPaletteNumbers).number;
    }
    return blank;
}

// The terminal cleared in the colour around the screen, after which the
// painter knows every cell.
std::string ClearForPainting() {
    std::string bytes = ResetPenBytes(Terminal.size.rows);
    ForgetPainted(Terminal.top, Terminal.left, Terminal.shownRows, Terminal.size.rows, Terminal.size.columns,
                  SurroundBlank());
    Terminal.shownValid = true;
    return bytes + ClearScreenBytes();
}

// The bytes that show or hide the cursor, when that changes.
std::string CursorVisibilityBytes(int visibility) {
    if (visibility == Terminal.cursorVisibility) return {};
    Terminal.cursorVisibility = visibility;
    if (!Terminal.cursorHides) return {};
    return Padded(DescriptionString(visibility == CursorHidden ? "civis" : "cnorm"));
}

struct CursorPlace {
    bool shown = false;  // placed, whether visible or parked
    int row = 0, column = 0;  // of the rows shown; the surround lies outside them and 0..79
    std::string visibility;   // the bytes that show or hide it
};

// The screen row the cursor shows on, or host::NoCursorRow. It shows where
// the BIOS keeps it while its shape is on: the off bit clear and a start
// line not below the end line (the VGA draws nothing then).
int ShownCursorRow() {
    // The monitor sees the cursor the card shows, not a BIOS call's answer.
    const pc::CursorState cursor{pc::Pc.bios.cursorColumn, pc::Pc.bios.cursorRow, pc::Pc.bios.cursorStart,
                                 pc::Pc.bios.cursorEnd};
    const bool shaped = (cursor.start & pc::CursorOffBit) == 0 && (cursor.start & ScanLineMask) <= (cursor.end & ScanLineMask);
    const bool onScreen = cursor.column < ScreenColumns && cursor.row < ScreenRows;
    return shaped && onScreen ? cursor.row : host::NoCursorRow;
}

// A terminal that cannot hide its cursor (vt100) has it parked where it
// covers least: the bottom-right cell, which is the screen's last cell in a
// terminal of the screen's size and the surround in a larger one.
CursorPlace UpdateCursor() {
    // Never on a row left out: a row the cursor shows on is not blank.
    if (const int row = ShownCursorRow(); row != host::NoCursorRow && !Terminal.leftOut[row]) {
        int shownRow = 0;
        for (int above = 0; above < row; ++above) shownRow += Terminal.leftOut[above] ? 0 : 1;
        return {true, shownRow, pc::Pc.bios.cursorColumn, CursorVisibilityBytes(CursorNormal)};
    }
    std::string hide = CursorVisibilityBytes(CursorHidden);
    if (!Terminal.cursorHides)
        return {true, Terminal.size.rows - 1 - Terminal.top, Terminal.size.columns - 1 - Terminal.left, hide};
    return {false, 0, 0, hide};
}

// The notice in the place of the screen: the terminal cleared to the colour
// around the screen, the notice on it, the cursor hidden or parked.
std::string NoticeScreenBytes() {
    ForgetPainted(0, 0, Terminal.shownRows, Terminal.size.rows, Terminal.size.columns, SurroundBlank());
    std::string bytes = ResetPenBytes(Terminal.size.rows) + ClearScreenBytes(false);
    const std::vector<std::string> lines = host::NoticeLines(Terminal.size.columns, Terminal.size.rows, ScreenColumns,
                                                             Terminal.neededRows, Terminal.sizeReported);
    PaintedCell look;
    if (Terminal.depth != ColourDepth::Monochrome) {
        look.glyph = 'x';  // a glyph, so that its foreground counts
        look.foreground = MapColour(NoticeColour, Terminal.depth, true, Terminal.directPaletteNumbers).number;
        look.background = MapColour(SurroundColour, Terminal.depth, false, Terminal.directPaletteNumbers).number;
    }
    bytes += NoticeBytes(lines, look);
    const std::string hide = CursorVisibilityBytes(CursorHidden);
    if (!Terminal.cursorHides) return bytes + PlaceCursorBytes(Terminal.size.rows - 1, Terminal.size.columns - 1);
    return hide + bytes;
}

const char* TerminalType() {
    const char* type = std::getenv("TERM");
    return type != nullptr ? type : "";
}

// With COLORTERM=truecolor or 24bit, the direct-colour twin of a colour
// terminal's type: read in the place of the description read. Without the
// hint (or with no colours, already direct, or no twin) TERM's stays.
void TakeDirectColourTwin() {
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm == nullptr || !host::HintsDirectColour(colorterm)) return;
    const int colours = DescriptionNumber("colors");
    if (colours <= 0 || colours >= DirectColourCount) return;
    for (const std::string& twin : host::DirectTwinCandidates(TerminalType()))
        if (host::DescribedColours(twin.c_str()) >= DirectColourCount) {
            ReadDescription(twin.c_str());
            return;
        }
}

bool XtermLike() {
    const char* alternate = DescriptionString("smcup");
    return alternate != nullptr && std::string_view(alternate).find(XtermAlternateScreen) != std::string_view::npos;
}

// The bytes that give the terminal back: plain attributes and colours, the
// line-drawing set left (where sgr0 does not leave it), the whole screen as
// the scrolling region, the screen cleared (a terminal
// without an alternate screen then keeps no frame), the cursor at the
// bottom left, the keypad local, alternate scroll off, the alternate
// screen left, the cursor visible. `pad`: with the description's padding (a signal
// handler's copy cannot wait, and leaves it out).
std::string RestoreBytes(bool pad) {
    const auto out = [pad](const char* capability) { return pad ? Padded(capability) : Unpadded(capability); };
    const int lastRow = Terminal.size.rows - 1;
    const char* region = DescriptionString("csr");
    const std::string normal = Unpadded(DescriptionString("sgr0"));
    const std::string lineDrawingOff = Unpadded(DescriptionString("rmacs"));
    std::string bytes = out(DescriptionString("sgr0"));
    if (!lineDrawingOff.empty() && normal.find(lineDrawingOff) == std::string::npos)
        bytes += out(DescriptionString("rmacs"));
    bytes += out(DescriptionString("op"));
    if (region != nullptr) bytes += out(WithParameters(region, 0, lastRow).c_str());
    bytes += out(DescriptionString("clear"));
    bytes += out(WithParameters(DescriptionString("cup"), lastRow, 0).c_str());
    bytes += out(DescriptionString("rmkx"));
    if (XtermLike()) bytes += AlternateScrollOff;
    // The cursor shown last: leaving the alternate screen restores a saved
    // cursor, which on some terminals holds its visibility too (hidden, or
    // none saved when the alternate screen was never entered).
    return bytes + out(DescriptionString("rmcup")) + out(DescriptionString("cnorm"));
}

std::string SetUpBytes() {
    // enacs: some terminals draw the line-drawing set only once it is designated (ESC ) 0).
    std::string bytes = Padded(DescriptionString("smcup")) + Padded(DescriptionString("smkx")) +
                        Padded(DescriptionString("enacs"));
    if (XtermLike()) bytes += AlternateScrollOn;
    return bytes;
}

// Sends a frame; the first after the terminal is taken carries the set-up
// at its head, with the restore bytes ready before it goes.
void SendFrame(std::string bytes) {
    if (Terminal.setUpSent) {
        SendToTerminal(bytes);
        return;
    }
    host::PrepareTerminalRestore(RestoreBytes(false));
    Terminal.setUpSent = true;
    bytes.insert(0, Terminal.setUp);
    SendToTerminal(bytes);
}

void SetRawModes() { tcsetattr(STDOUT_FILENO, TCSANOW, &Terminal.rawModes); }

// The terminal's size as found now; the screen placed for it.
void TakeSize() {
    const FoundSize found = FindTerminalSize({ScreenRows, ScreenColumns});
    Terminal.size = found.size;
    Terminal.sizeReported = found.reported;
    if (Terminal.setUpSent) host::PrepareTerminalRestore(RestoreBytes(false));
}

// Chooses the rows to show for what the screen holds now (the same ones
// while they stay blank); true when the layout changes with them.
bool ChooseShownRows(host::ScreenView cells) {
    const host::ScreenRowSet blank = host::BlankRows(cells, pc::Pc.vga.blinkEnabled, ShownCursorRow());
    const std::optional<host::ScreenRowSet> leftOut =
        Terminal.size.columns >= ScreenColumns ? host::ChooseLeftOutRows(blank, Terminal.size.rows, Terminal.leftOut)
                                               : std::nullopt;
    const int shownRows = leftOut ? ScreenRows - static_cast<int>(leftOut->count()) : Terminal.shownRows;
    const int neededRows = ScreenRows - std::min(static_cast<int>(blank.count()), host::MaxLeftOutRows);
    const bool changed = leftOut.has_value() != Terminal.fits || shownRows != Terminal.shownRows ||
                         (!leftOut && neededRows != Terminal.neededRows);
    Terminal.fits = leftOut.has_value();
    Terminal.neededRows = neededRows;
    // Kept while the notice shows, so that growing again brings back the same rows.
    if (leftOut) Terminal.leftOut = *leftOut;
    Terminal.shownRows = shownRows;
    return changed;
}

// Places the screen for the terminal's size and what the screen holds;
// everything is drawn afresh.
void Layout() {
    ChooseShownRows(VideoBytes());
    Terminal.top = (Terminal.size.rows - Terminal.shownRows) / 2;
    Terminal.left = (Terminal.size.columns - ScreenColumns) / 2;
    Terminal.shownValid = false;
    if (!Terminal.fits) SendFrame(NoticeScreenBytes());
}

// The modes keys are read in: every byte as it comes, none echoed or taken
// for a signal or flow control, CR not turned into NL, eight bits whole.
termios RawModes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

}  // namespace

bool TerminalIsUtf8() { return Terminal.unicode; }

bool StartTerminalScreen(std::string& error) {
    // Made afresh in place, not built on the stack and copied: it holds a screen.
    // Default-initialised: every member has its initialiser, so none is
    // zeroed first and then set again (construct_at value-initialises).
    std::destroy_at(&Terminal);
    ::new (static_cast<void*>(&Terminal)) TerminalState;
    Terminal.unicode = LocaleIsUtf8();
    if (!ReadDescription(nullptr)) {
        error = "cannot drive a terminal of type \"" + std::string(TerminalType()) + "\"";
        return false;
    }
    TakeDirectColourTwin();
    Terminal.lineDrawingInUtf8 =
        DrawsLineDrawingInUtf8(std::getenv("NCURSES_NO_UTF8_ACS"), DescriptionNumber("U8"), TerminalType(),
                               std::getenv("MLTERM"));
    // A screen needs cursor addressing; a terminal without it shows nothing.
    if (DescriptionString("cup") == nullptr) {
        error = "the terminal cannot place its cursor (TERM=" + std::string(TerminalType()) + ")";
        return false;
    }
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) != 0) {
        error = "cannot set the terminal's modes";
        return false;
    }
    Terminal.cursorHides = DescriptionString("civis") != nullptr;
    Terminal.depth = DetectColourDepth();
    if (Terminal.depth == ColourDepth::Direct) Terminal.directPaletteNumbers = CountDirectPaletteNumbers();
    StartPainter(Terminal.depth != ColourDepth::Monochrome, Terminal.unicode);
    Terminal.setUp = SetUpBytes();
    Terminal.rawModes = RawModes(modes);
    // Nothing is written before the first frame, whose write brings the
    // restore bytes up to date first; until then a signal has only the
    // modes to put back.
    host::SaveTerminalModes();
    Terminal.started = true;
    SetRawModes();
    TakeSize();
    Layout();
    return true;
}

void StopTerminalScreen() {
    if (!Terminal.started) return;
    host::GiveTerminalBack(Terminal.setUpSent ? RestoreBytes(true) : std::string());
    Terminal.started = false;
}

void ShowMachineScreen() {
    if (!Terminal.started) return;
    const host::ScreenView cells = VideoBytes();
    // What the screen holds decides what fits: the notice comes or goes, or
    // as many rows as before are shown (the painter moves them where others were left out).
    if (ChooseShownRows(cells)) Layout();
    if (!Terminal.fits) return;
    // The last frame's cells are good for this one's while the tables that
    // make them and the rows shown stay as they were.
    const bool glyphsKept = Terminal.glyphsValid;
    const bool looksKept = !UpdateLooks(UpdateColours());
    UpdateGlyphs();
    const bool keep = Terminal.wantedKept && glyphsKept && looksKept && Terminal.wantedLeftOut == Terminal.leftOut;
    std::string clear;
    if (!Terminal.shownValid) {
        clear = WidthProbeBytes();  // first: the clear after it leaves the cursor at home
        clear += ClearForPainting();
    }
    SameRows same;
    const PaintedScreen& wanted = WantedCells(cells, keep, same);
    const CursorPlace cursor = UpdateCursor();
    // Hidden before the cells are drawn, shown once they are. The pieces
    // go into the painter's string, which has room for them.
    const bool showing = Terminal.cursorVisibility == CursorNormal;
    std::string frame = PaintBytes(wanted, cursor.shown, cursor.row, cursor.column, &same);
    frame.insert(0, showing ? clear : cursor.visibility + clear);
    if (showing) frame += cursor.visibility;
    SendFrame(std::move(frame));
}

bool FollowCursorReport(int row, int column) {
    // Another row's report (a function key, say) is not the answer, and the probe waits on.
    if (!Terminal.probeOpen || row != ProbeRow) return false;
    Terminal.probeOpen = false;
    constexpr int WideColumn = ProbeColumn + 2;  // where a glyph two cells wide leaves the cursor
    if (column != WideColumn) return false;
    Terminal.wideAmbiguous = true;
    Terminal.glyphsValid = false;
    Terminal.shownValid = false;  // everything again, in one cell per glyph
    return true;
}

void FollowTerminalSize() {
    if (!Terminal.started) return;
    TakeSize();
    Layout();
    ShowMachineScreen();
}

void RetakeTerminal() {
    if (!Terminal.started) return;
    // Whoever had the terminal meanwhile may have set its modes, its keypad
    // and its screen: all of ours again, with the next frame, which paints
    // everything; the size may have changed too.
    SetRawModes();
    Terminal.setUpSent = false;
    Terminal.cursorVisibility = CursorUnknown;
    FollowTerminalSize();
}

}  // namespace host
