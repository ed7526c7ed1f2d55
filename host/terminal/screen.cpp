#include "host/terminal/screen.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/colour_hints.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/description.h"
#include "host/colour.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/notice.h"
#include "host/terminal/painter.h"
#include "host/terminal/probe.h"
#include "host/terminal/signals.h"
#include "host/terminal/video.h"
#include "pc/bios_video.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"

namespace host {

namespace {

// The text screen the monitor shows, 80x25 cells. (No screen/ or viewer/
// header here: curses declares a global `struct screen`, which the screen
// layer's namespace cannot share a file with.)
constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

// Curses draws only around the screen and the notice, in pairs 1 and 2;
// the painter sends the cells' colours itself.
constexpr int SurroundPair = 1;
constexpr int NoticePair = 2;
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
constexpr std::uint8_t ScanLineMask = 0x1F;

// The width probe's glyph and place (1-based; row 2, as a report on row 1
// reads like a function key on some terminals) and how long its answer is
// waited for: a terminal answers at once, so only a stray late answer is
// refused (the screen is drawn narrow meanwhile, not held back).
constexpr int ProbeRow = 2;
constexpr int ProbeColumn = 1;
constexpr const char* ProbeGlyph = "\xE2\x94\x80";  // U+2500 in UTF-8
constexpr const char* CursorPositionRequest = "\x1b[6n";
constexpr auto ProbeAnswerTime = std::chrono::seconds(3);

constexpr int CellBytes = 2;
constexpr std::uint8_t NulCharacter = 0x00;
constexpr std::uint8_t NoBreakSpaceCharacter = 0xFF;


struct TerminalState {
    SCREEN* screen = nullptr;
    ColourDepth depth = ColourDepth::Monochrome;
    int directPaletteNumbers = DirectAnsiNumbers;
    bool unicode = false;
    bool fits = false;
    int top = 0;
    int left = 0;
    // False: the terminal is cleared and every cell painted afresh.
    bool shownValid = false;
    int cursorVisibility = -1;
    bool cursorHides = false;  // the description can make the cursor invisible
    // The width probe: asked once, answered (or not) within ProbeAnswerTime.
    bool probeSent = false;
    bool probeOpen = false;
    std::chrono::steady_clock::time_point probeTime;
    bool wideAmbiguous = false;  // the terminal draws ambiguous-width glyphs two cells wide
    // The colour indices' DAC colours and what each combination is sent as
    // (for a glyph, and for a blank cell), kept until a DAC colour changes.
    std::array<Rgb, ColourIndices> rgbOfIndex{};
    std::array<std::array<std::array<host::CellVideo, ColourIndices>, ColourIndices>, 2> videoOf{};
    bool coloursValid = false;
};

TerminalState Terminal;

int DefinePair(int pair, int foreground, int background) {
    init_extended_pair(pair, foreground, background);
    return pair;
}

ColourDepth DetectColourDepth() {
    if (!has_colors() || start_color() == ERR || COLOR_PAIRS < PairsNeeded) return ColourDepth::Monochrome;
    if (COLORS >= DirectColourCount) return ColourDepth::Direct;
    if (COLORS >= ColoursOf256) return ColourDepth::Palette256;
    if (COLORS >= ColoursOf16) return ColourDepth::Palette16;
    if (COLORS >= ColoursOf8) return ColourDepth::Palette8;
    return ColourDepth::Monochrome;
}

// How many of the lowest colour numbers the description's setaf and setab
// send as palette indices rather than as RGB (38;2 or 38:2, 48 for setab).
int CountDirectPaletteNumbers() {
    const char* foreground = tigetstr("setaf");
    const char* background = tigetstr("setab");
    if (foreground == nullptr || foreground == reinterpret_cast<char*>(-1) || background == nullptr ||
        background == reinterpret_cast<char*>(-1))
        return DirectAnsiNumbers;
    const auto sendsRgb = [](const char* capability, int number, const char* semicolons, const char* colons) {
        const char* sent = tiparm(capability, number);
        return sent != nullptr && (std::strstr(sent, semicolons) != nullptr || std::strstr(sent, colons) != nullptr);
    };
    constexpr int MostPaletteNumbers = 256;
    for (int number = 0; number <= MostPaletteNumbers; ++number)
        if (sendsRgb(foreground, number, "38;2", "38:2") && sendsRgb(background, number, "48;2", "48:2"))
            return number;
    return DirectAnsiNumbers;
}

void UpdateColours() {
    std::array<Rgb, ColourIndices> rgb{};
    for (int index = 0; index < ColourIndices; ++index) rgb[index] = RgbOfDacEntry(pc::Pc.vga.dac[pc::Pc.vga.palette[index]]);
    if (Terminal.coloursValid && rgb == Terminal.rgbOfIndex) return;
    Terminal.rgbOfIndex = rgb;
    for (const bool blank : {false, true})
        for (int foreground = 0; foreground < ColourIndices; ++foreground)
            for (int background = 0; background < ColourIndices; ++background)
                Terminal.videoOf[blank][foreground][background] =
                    host::ChooseCellVideo(rgb[foreground], rgb[background], blank, Terminal.depth,
                                          Terminal.directPaletteNumbers);
    Terminal.coloursValid = true;
}

bool IsBlank(std::uint8_t character) {
    return character == NulCharacter || character == ' ' || character == NoBreakSpaceCharacter;
}

wchar_t GlyphOf(std::uint8_t character);

// A capability's bytes without its padding ($<5> on a vt100), which only
// tputs knows to turn into a delay.
std::string WithoutPadding(std::string_view capability) {
    std::string bytes;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        const std::size_t end = capability.find('>', i);
        if (capability.substr(i, 2) == "$<" && end != std::string_view::npos) {
            i = end;
            continue;
        }
        bytes += capability[i];
    }
    return bytes;
}

// How wide the terminal draws an ambiguous-width glyph, asked without
// waiting: one (U+2500, the frame's line) is written at a known place and
// the terminal asked where its cursor is (ECMA-48 DSR 6). The answer comes
// in with the keys; one column further than narrow means wide. Sent once,
// just before the first screen's clear wipes the glyph; a terminal that
// does not answer soon is taken as narrow.
void SendWidthProbe() {
    if (Terminal.probeSent || !Terminal.unicode) return;
    Terminal.probeSent = true;
    Terminal.probeOpen = true;
    Terminal.probeTime = std::chrono::steady_clock::now();
    const char* place = tiparm(tigetstr("cup"), ProbeRow - 1, ProbeColumn - 1);
    if (place == nullptr) return;
    SendToTerminal(WithoutPadding(place) + ProbeGlyph + CursorPositionRequest);
}

PaintedCell LookOf(std::uint8_t character, std::uint8_t attribute) {
    const AttributeColours colours = SplitAttribute(attribute, pc::Pc.vga.blinkEnabled);
    const host::CellVideo& video = Terminal.videoOf[IsBlank(character)][colours.foreground][colours.background];
    PaintedCell look{static_cast<std::uint32_t>(GlyphOf(character)), 0, -1, -1};
    if (colours.blink) look.attributes |= A_BLINK;
    if (video.bold) look.attributes |= A_BOLD;
    if (video.dim) look.attributes |= A_DIM;
    if (video.underline) look.attributes |= A_UNDERLINE;
    if (video.reverse) look.attributes |= A_REVERSE;
    if (!Terminal.unicode && FallbackGlyphs[character].lineDrawing) look.attributes |= A_ALTCHARSET;
    if (Terminal.depth != ColourDepth::Monochrome) {
        look.foreground = video.foreground;
        look.background = video.background;
    }
    return look;
}

wchar_t GlyphOf(std::uint8_t character) {
    const FallbackGlyph fallback = FallbackGlyphs[character];
    if (!Terminal.unicode) return static_cast<wchar_t>(fallback.character);
    if (Terminal.wideAmbiguous && HasAmbiguousWidth(character))
        return static_cast<wchar_t>(fallback.lineDrawing ? AsciiOfLineDrawing(fallback.character) : fallback.character);
    // 00h and FFh are blank cells; U+00A0 is not trusted to every font.
    if (character == NulCharacter || character == NoBreakSpaceCharacter) return L' ';
    return static_cast<wchar_t>(pc::CodePage437Glyphs[character]);
}

PaintedScreen WantedCells() {
    PaintedScreen wanted;
    const std::uint16_t segment = pc::ScreenSegment();
    for (int row = 0; row < ScreenRows; ++row)
        for (int column = 0; column < ScreenColumns; ++column) {
            const auto offset = static_cast<std::uint16_t>((row * ScreenColumns + column) * CellBytes);
            wanted[row][column] =
                LookOf(pc::VideoByte(segment, offset), pc::VideoByte(segment, static_cast<std::uint16_t>(offset + 1)));
        }
    return wanted;
}

// The terminal cleared in the colour around the screen, after which the
// painter knows every cell: by the painter, in the frame's own write, where
// the terminal erases in the pen's colour; by curses where it does not.
std::string ClearForPainting() {
    PaintedCell blank;
    if (Terminal.depth != ColourDepth::Monochrome) {
        blank.foreground = MapColour(SurroundColour, Terminal.depth, true, Terminal.directPaletteNumbers).number;
        blank.background = MapColour(SurroundColour, Terminal.depth, false, Terminal.directPaletteNumbers).number;
    }
    std::string bytes = ResetPenBytes(LINES);
    ForgetPainted(Terminal.top, Terminal.left, LINES, COLS, blank);
    Terminal.shownValid = true;
    // Curses clears the whole screen the next time it draws (the notice).
    clearok(curscr, TRUE);
    werase(stdscr);
    if (const std::string clear = ClearScreenBytes(); !clear.empty()) return bytes + clear;
    SendToTerminal(bytes);
    wnoutrefresh(stdscr);
    doupdate();
    ForgetPainted(Terminal.top, Terminal.left, LINES, COLS, blank);
    return {};
}

void SetCursorVisibility(int visibility) {
    if (visibility == Terminal.cursorVisibility) return;
    curs_set(visibility);
    Terminal.cursorVisibility = visibility;
}

// A terminal that cannot hide its cursor (vt100) has it parked where it
// covers least: the bottom-right cell, which is the screen's last cell in a
// terminal of the screen's size and the surround in a larger one.
void HideTerminalCursor() {
    if (Terminal.cursorHides) {
        leaveok(stdscr, TRUE);
        SetCursorVisibility(CursorHidden);
        return;
    }
    leaveok(stdscr, FALSE);
    wmove(stdscr, LINES - 1, COLS - 1);
}

struct CursorPlace {
    bool shown = false;  // placed, whether visible or parked
    int row = 0, column = 0;  // of the screen; the surround lies outside 0..24, 0..79
};

// The cursor shows where the BIOS keeps it while its shape is on: the off bit
// clear and a start line not below the end line (the VGA draws nothing then).
CursorPlace UpdateCursor() {
    // The monitor sees the cursor the card shows, not a BIOS call's answer.
    const pc::CursorState cursor{pc::Pc.bios.cursorColumn, pc::Pc.bios.cursorRow, pc::Pc.bios.cursorStart,
                                 pc::Pc.bios.cursorEnd};
    const bool shaped = (cursor.start & pc::CursorOffBit) == 0 && (cursor.start & ScanLineMask) <= (cursor.end & ScanLineMask);
    const bool onScreen = cursor.column < ScreenColumns && cursor.row < ScreenRows;
    if (shaped && onScreen) {
        SetCursorVisibility(CursorNormal);
        return {true, cursor.row, cursor.column};
    }
    SetCursorVisibility(CursorHidden);
    if (!Terminal.cursorHides) return {true, LINES - 1 - Terminal.top, COLS - 1 - Terminal.left};
    return {};
}

cchar_t BlankIn(int pair) {
    const wchar_t text[] = {L' ', L'\0'};
    cchar_t blank;
    setcchar(&blank, text, 0, 0, &pair);
    return blank;
}

void ShowNotice() {
    const std::vector<std::string> lines = host::NoticeLines(COLS, LINES, ScreenColumns, ScreenRows);
    const int pair = Terminal.depth == ColourDepth::Monochrome ? 0 : NoticePair;
    wattr_set(stdscr, A_NORMAL, static_cast<short>(pair), nullptr);
    const int top = (LINES - static_cast<int>(lines.size())) / 2;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        const int length = static_cast<int>(lines[line].size());
        mvwaddnstr(stdscr, top + line, (COLS - length) / 2, lines[line].c_str(), length);
    }
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    HideTerminalCursor();
}

bool HasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

const char* TerminalType() {
    const char* type = std::getenv("TERM");
    return type != nullptr ? type : "";
}

// With COLORTERM=truecolor or 24bit, the direct-colour twin of a colour
// terminal's type; empty for TERM as it is (no hint, no colours, already
// direct, or no twin).
std::string DirectColourType() {
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm == nullptr || !host::HintsDirectColour(colorterm)) return {};
    const int colours = host::DescribedColours(TerminalType());
    if (colours == 0 || colours >= DirectColourCount) return {};
    for (const std::string& twin : host::DirectTwinCandidates(TerminalType()))
        if (host::DescribedColours(twin.c_str()) >= DirectColourCount) return twin;
    return {};
}

// Places the screen for the terminal's size; everything is drawn afresh.
void Layout() {
    Terminal.fits = LINES >= ScreenRows && COLS >= ScreenColumns;
    Terminal.top = (LINES - ScreenRows) / 2;
    Terminal.left = (COLS - ScreenColumns) / 2;
    Terminal.shownValid = false;
    werase(stdscr);
    if (!Terminal.fits) {
        SendToTerminal(ResetPenBytes(LINES));
        ShowNotice();
        wnoutrefresh(stdscr);
        doupdate();
    }
}

}  // namespace

bool StartTerminalScreen(std::string& error) {
    Terminal = TerminalState{};
    Terminal.unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const std::string type = DirectColourType();
    const char* const chosenType = type.empty() ? nullptr : type.c_str();
    if (!host::TerminalDescribed(chosenType)) {
        error = "cannot drive a terminal of type \"" + std::string(TerminalType()) + "\"";
        return false;
    }
    host::TellCursesTheSize();
    host::SaveTerminalModes();
    Terminal.screen = newterm(chosenType, stdout, stdin);
    if (Terminal.screen == nullptr) {
        host::ForgetTerminalRestore();
        error = "cannot start curses on this terminal (TERM=" + std::string(TerminalType()) + ")";
        return false;
    }
    set_term(Terminal.screen);
    // A screen needs cursor addressing; a terminal without it shows nothing.
    if (!HasCapability("cup")) {
        StopTerminalScreen();
        error = "the terminal cannot place its cursor (TERM=" + std::string(TerminalType()) + ")";
        return false;
    }
    // Until a screen has once been left and resumed, curses takes it for a
    // terminfo-only program and writes its output at every cursor move: a
    // frame went out in some thirty writes. Leaving and resuming before
    // anything is drawn costs some sixty bytes once; from then on a frame is
    // one write (two for a whole screen, which outgrows curses's buffer).
    // Before colours start, so that resuming does not reset the palette.
    endwin();
    doupdate();
    raw();  // Ctrl-C and the other control keys arrive as keys, not signals
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // The key decoder takes its Esc delay from here: ours, or the user's ESCDELAY.
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(static_cast<int>(host::EscDelay.count()));
    meta(stdscr, TRUE);
    idlok(stdscr, TRUE);  // lets curses move rows by scrolling instead of redrawing them

    Terminal.cursorHides = HasCapability("civis");
    Terminal.depth = DetectColourDepth();
    StartPainter(Terminal.depth != ColourDepth::Monochrome, Terminal.unicode);
    if (Terminal.depth != ColourDepth::Monochrome) {
        // Pair 0 as the terminal's own colours: curses ends every refresh in
        // pair 0, which otherwise costs an explicit white on black each time.
        use_default_colors();
        if (Terminal.depth == ColourDepth::Direct) Terminal.directPaletteNumbers = CountDirectPaletteNumbers();
        const int palette = Terminal.directPaletteNumbers;
        DefinePair(SurroundPair, MapColour(SurroundColour, Terminal.depth, true, palette).number,
                   MapColour(SurroundColour, Terminal.depth, false, palette).number);
        DefinePair(NoticePair, MapColour(NoticeColour, Terminal.depth, true, palette).number,
                   MapColour(SurroundColour, Terminal.depth, false, palette).number);
        const cchar_t surround = BlankIn(SurroundPair);
        wbkgrndset(stdscr, &surround);
    }
    host::PrepareTerminalRestore(host::TerminalRestoreBytes(LINES));
    Layout();
    return true;
}

void StopTerminalScreen() {
    if (Terminal.screen == nullptr) return;
    SendToTerminal(ResetPenBytes(LINES));
    endwin();
    host::ForgetTerminalRestore();
    delscreen(Terminal.screen);
    Terminal.screen = nullptr;
}

void ShowMachineScreen() {
    if (Terminal.screen == nullptr || !Terminal.fits) return;
    UpdateColours();
    std::string clear;
    if (!Terminal.shownValid) {
        SendWidthProbe();
        clear = ClearForPainting();
    }
    const PaintedScreen wanted = WantedCells();
    const CursorPlace cursor = UpdateCursor();
    SendToTerminal(clear + PaintBytes(wanted, cursor.shown, cursor.row, cursor.column));
}

bool FollowCursorReport(int row, int column) {
    if (!Terminal.probeOpen) return false;
    Terminal.probeOpen = false;
    if (std::chrono::steady_clock::now() - Terminal.probeTime > ProbeAnswerTime || row != ProbeRow) return false;
    constexpr int WideColumn = ProbeColumn + 2;  // where a glyph two cells wide leaves the cursor
    if (column != WideColumn) return false;
    Terminal.wideAmbiguous = true;
    Terminal.shownValid = false;  // everything again, in one cell per glyph
    return true;
}

void FollowTerminalSize() {
    if (Terminal.screen == nullptr) return;
    if (const auto size = host::AskTerminalSize()) {
        const host::TerminalSize capped = host::CappedSize(*size);
        resize_term(capped.rows, capped.columns);
        host::PrepareTerminalRestore(host::TerminalRestoreBytes(LINES));
    }
    clearok(curscr, TRUE);  // the terminal may have rearranged what it showed
    Layout();
    ShowMachineScreen();
}

void RetakeTerminal() {
    if (Terminal.screen == nullptr) return;
    // Whoever had the terminal meanwhile may have set its modes, its keypad
    // and its screen: leaving the screen and resuming it (curses's refresh)
    // sets all of curses's again; the size may have changed too. (The
    // painter clears the screen itself, so the refresh is asked for here.)
    endwin();
    doupdate();
    FollowTerminalSize();
}

}  // namespace host
