// The console device's ANSI driver.
//
// A table-driven parser after the DEC parser diagram: each state has a table
// of byte ranges, each range with an action and a next state, and every
// state's table covers 00h to FFh (checked at compile time), so every byte
// has a defined next state. Deviations from the diagram, on purpose:
//
// 1. Three states only: Ground, Escape and Sequence. The diagram's
//    csi_entry and csi_param are one state, since '=' and '?' are ignored
//    wherever they stand; there is no escape_intermediate, csi_intermediate,
//    csi_ignore, DCS, OSC or SOS/PM/APC state.
// 2. ESC followed by anything but '[' drops the ESC and the byte is processed
//    as in Ground (the diagram dispatches it as an escape sequence).
// 3. What ends a sequence: a final byte 40h-7Eh dispatches it. Any byte that
//    is neither a final nor a parameter byte ('0'-'9', ';', '=', '?') cancels
//    the sequence, which then has no effect at all, and is processed as in
//    Ground: a CR or LF inside a sequence still moves the cursor, an ESC
//    starts a new sequence, a space, DEL, ':' or 80h-FFh is drawn. The
//    diagram instead executes C0 controls in place, collects intermediates,
//    ignores DEL and sends bad parameters to csi_ignore. So no byte is ever
//    swallowed by a broken sequence except the sequence's own. (A quoted
//    string, as key reassignment takes, is thus no parameter: the quote
//    cancels the sequence, and it and the rest are drawn.)
// 4. No "anywhere" transitions: CAN, SUB and the C1 bytes 80h-9Fh are glyphs
//    of code page 437 in Ground (and cancel a sequence like any other glyph).
// 5. In Ground only BEL, BS, TAB, LF and CR are controls (and ESC); every
//    other byte, C0 bytes included, is drawn.
// 6. A parameter accumulates modulo 256, and only the first 16 are kept.
// 7. A final byte with no command of its own is drawn as a glyph.
#include "pc/ansi_driver.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "pc/attribute.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"

namespace pc {

namespace {

constexpr std::uint8_t Bel = 0x07;
constexpr std::uint8_t Bs = 0x08;
constexpr std::uint8_t Tab = 0x09;
constexpr std::uint8_t Lf = 0x0A;
constexpr std::uint8_t Cr = 0x0D;
constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Space = 0x20;
constexpr std::uint8_t Del = 0x7F;
constexpr std::uint8_t LastByte = 0xFF;
constexpr int ByteValues = 256;
constexpr std::size_t CellBytes = 2;  // character, attribute

constexpr int TabWidth = 8;                 // stops at columns 1, 9, 17, ... counted from 1
constexpr int PositionLimit = 256;          // the BIOS keeps rows and columns in a byte
constexpr int DecimalBase = 10;
constexpr std::uint8_t WrapModeNumber = 7;  // ESC[7h / ESC[7l

// Colour codes set a field's three colour bits (ColourBits, BackgroundBits)
// and keep intensity and blink.
constexpr std::uint8_t ReverseKeepMask = IntensityBit | BlinkBit;  // reverse and conceal keep these
constexpr std::uint8_t ReverseAttribute = 0x70;  // black on light grey
constexpr std::uint8_t VgaBlue = 0x01;

// SGR codes.
constexpr int SgrReset = 0;
constexpr int SgrBold = 1;
constexpr int SgrUnderline = 4;  // a colour screen shows underline as a blue foreground
constexpr int SgrBlink = 5;
constexpr int SgrReverse = 7;
constexpr int SgrConceal = 8;
constexpr int SgrForegroundFirst = 30;
constexpr int SgrBackgroundFirst = 40;

// ---------------------------------------------------------------------------
// The screen and the cursor.
//
// The driver asks the BIOS for the screen's size (AH=0Fh, AH=11h) and for
// the cursor (AH=03h), and places it (AH=02h), around every byte. Those calls
// only read and set the BIOS's own fields, so the driver does that itself and
// charges the machine's clock for each call it stands for.

constexpr std::size_t CallsToSizeScreen = 2;                        // the columns, the rows
constexpr std::size_t CallsToPlaceCursor = CallsToSizeScreen + 1;   // the size, then AH=02h

struct Screen {
    int columns;
    int rows;
};

struct Position {
    int column;
    int row;
};

// The size the BIOS holds, uncharged: the callers charge the calls they stand for.
Screen ScreenSize() {
    return {std::clamp<int>(Pc.bios.columns, 1, PositionLimit), std::clamp<int>(Pc.bios.rows, 1, PositionLimit)};
}

Screen CurrentScreen() {
    ChargeBiosVideoCalls(CallsToSizeScreen);
    return ScreenSize();
}

// AH=03h: where the BIOS holds the cursor.
Position BiosCursor() {
    ChargeBiosVideoCall();
    return {Pc.bios.cursorColumn, Pc.bios.cursorRow};
}

// The one place the driver sets the cursor: every move is clamped to the
// screen here, so the cursor never leaves it and no cell drawn at it lies
// outside the screen's memory.
void PlaceCursor(Position to) {
    ChargeBiosVideoCalls(CallsToPlaceCursor);
    const Screen screen = ScreenSize();
    ++Pc.bios.cursorPositionCalls;
    Pc.bios.cursorColumn = static_cast<std::uint8_t>(std::clamp(to.column, 0, screen.columns - 1));
    Pc.bios.cursorRow = static_cast<std::uint8_t>(std::clamp(to.row, 0, screen.rows - 1));
}

// The cursor the driver draws at. One left off the screen by someone else
// (the BIOS stores any position) is brought onto it first.
Position Cursor() {
    PlaceCursor(BiosCursor());
    return BiosCursor();
}

void ScrollScreen(std::uint8_t lines) {  // 0 blanks the whole screen
    const Screen screen = CurrentScreen();
    Int10ScrollUp(lines, Pc.ansi.attribute, 0, 0, static_cast<std::uint8_t>(screen.rows - 1),
                  static_cast<std::uint8_t>(screen.columns - 1));
}

// ---------------------------------------------------------------------------
// Controls.

void LineFeed() {  // LF: one row down, the screen scrolls on the last row
    const Position at = Cursor();
    if (at.row + 1 < CurrentScreen().rows)
        PlaceCursor({at.column, at.row + 1});
    else
        ScrollScreen(1);
}

// A glyph at the cursor in the current attribute; the cursor moves right.
void DrawGlyph(std::uint8_t glyph) {
    const Position at = Cursor();
    Int10WriteCharAttr(glyph, Pc.ansi.attribute, 1);
    if (at.column + 1 < CurrentScreen().columns) {
        PlaceCursor({at.column + 1, at.row});
    } else if (Pc.ansi.wrap) {
        PlaceCursor({0, at.row});
        LineFeed();
    }
    // Wrapping off: the cursor stays on the last column and the next glyph overwrites it.
}

void Bell() {}  // BEL: nothing to draw

void BackSpace() {  // BS: one column back, erasing nothing
    const Position at = Cursor();
    PlaceCursor({at.column - 1, at.row});
}

// HT: spaces up to the next stop. At most one stop's worth, so with wrapping
// off the last column takes the surplus and the loop still ends.
void Tabulate() {
    const int spaces = TabWidth - Cursor().column % TabWidth;
    for (int i = 0; i < spaces; ++i) DrawGlyph(Space);
}

void CarriageReturn() {  // CR: column 1
    PlaceCursor({0, Cursor().row});
}

struct Control {
    std::uint8_t byte;
    void (*run)();
};

constexpr Control Controls[] = {
    {Bel, Bell}, {Bs, BackSpace}, {Tab, Tabulate}, {Lf, LineFeed}, {Cr, CarriageReturn},
};

// ---------------------------------------------------------------------------
// Parameters of the sequence being dispatched.

int ParameterCount() { return std::min<int>(Pc.ansi.parameterIndex + 1, AnsiMaxParameters); }

int Parameter(int index) { return index < ParameterCount() ? Pc.ansi.parameters[index] : 0; }

int Distance(int index) { return std::max(1, Parameter(index)); }  // missing or 0 means 1

// ---------------------------------------------------------------------------
// Commands, by final byte.

void CursorUp() {  // CUU
    const Position at = Cursor();
    PlaceCursor({at.column, at.row - Distance(0)});
}

void CursorDown() {  // CUD
    const Position at = Cursor();
    PlaceCursor({at.column, at.row + Distance(0)});
}

void CursorForward() {  // CUF
    const Position at = Cursor();
    PlaceCursor({at.column + Distance(0), at.row});
}

void CursorBack() {  // CUB
    const Position at = Cursor();
    PlaceCursor({at.column - Distance(0), at.row});
}

// CUP (H) and HVP (f): row;column from 1. A row off the screen makes the
// sequence do nothing; a column past the edge lands on the last column.
void CursorPosition() {
    const int row = Distance(0) - 1;
    if (row >= CurrentScreen().rows) return;
    PlaceCursor({Distance(1) - 1, row});
}

void EraseDisplay() {  // ED: any parameter clears the whole screen and homes the cursor
    ScrollScreen(0);
    PlaceCursor({0, 0});
}

void EraseLine() {  // EL: from the cursor to the end of its row; the cursor stays
    const Position at = Cursor();
    Int10WriteCharAttr(Space, Pc.ansi.attribute,
                       static_cast<std::uint16_t>(CurrentScreen().columns - at.column));
}

void SaveCursor() {  // SCP: the position only, not the attribute
    const Position at = Cursor();
    Pc.ansi.savedColumn = static_cast<std::uint8_t>(at.column);
    Pc.ansi.savedRow = static_cast<std::uint8_t>(at.row);
}

void RestoreCursor() {  // RCP
    PlaceCursor({Pc.ansi.savedColumn, Pc.ansi.savedRow});
}

std::uint8_t ApplyRendition(std::uint8_t attribute, int code) {
    if (code == SgrReset) return AnsiStartAttribute;
    if (code == SgrBold) return attribute | IntensityBit;
    if (code == SgrUnderline) return static_cast<std::uint8_t>((attribute & ~ColourBits) | VgaBlue);
    if (code == SgrBlink) return attribute | BlinkBit;
    if (code == SgrReverse) return (attribute & ReverseKeepMask) | ReverseAttribute;
    if (code == SgrConceal) return attribute & ReverseKeepMask;
    if (code >= SgrForegroundFirst && code < SgrForegroundFirst + AnsiBaseColours)
        return static_cast<std::uint8_t>((attribute & ~ColourBits) |
                                         AnsiToVgaColour[code - SgrForegroundFirst]);
    if (code >= SgrBackgroundFirst && code < SgrBackgroundFirst + AnsiBaseColours)
        return static_cast<std::uint8_t>((attribute & ~BackgroundBits) |
                                         AnsiToVgaColour[code - SgrBackgroundFirst] << BackgroundShift);
    return attribute;  // codes with no meaning here change nothing
}

void SelectGraphicRendition() {  // SGR: the codes act from left to right
    for (int i = 0; i < ParameterCount(); ++i)
        Pc.ansi.attribute = ApplyRendition(Pc.ansi.attribute, Parameter(i));
}

void SetWrapMode(bool on) {
    for (int i = 0; i < ParameterCount(); ++i)
        if (Parameter(i) == WrapModeNumber) Pc.ansi.wrap = on;
}

void SetMode() { SetWrapMode(true); }     // SM: 7 turns wrapping on, other modes do nothing
void ResetMode() { SetWrapMode(false); }  // RM: 7 turns wrapping off

// DSR (n) and the cursor position report (R) answer on the keyboard, and p
// reassigns keys, q sets keyboard lights: a document can neither type nor
// remap keys, so they do nothing.
void NoEffect() {}

struct Command {
    std::uint8_t final;
    void (*run)();
};

constexpr Command Commands[] = {
    {'A', CursorUp},      {'B', CursorDown},       {'C', CursorForward},
    {'D', CursorBack},    {'H', CursorPosition},   {'f', CursorPosition},
    {'J', EraseDisplay},  {'K', EraseLine},        {'s', SaveCursor},
    {'u', RestoreCursor}, {'m', SelectGraphicRendition}, {'h', SetMode},
    {'l', ResetMode},     {'n', NoEffect},         {'p', NoEffect},
    {'q', NoEffect},      {'R', NoEffect},
};

// ---------------------------------------------------------------------------
// The parser.

enum class Action : std::uint8_t {
    Print,     // draw the byte
    Execute,   // a control of the Controls table
    Ignore,    // nothing but the change of state
    Clear,     // a sequence begins: no parameters yet
    Digit,     // a decimal digit of the current parameter
    Separate,  // ';': the next parameter
    Dispatch,  // a final byte: run its command
    Cancel,    // the sequence is dropped; the byte is processed as in Ground
};

struct Transition {
    std::uint8_t first;
    std::uint8_t last;
    Action action;
    AnsiParserState next;
};

using enum AnsiParserState;

constexpr Transition GroundTable[] = {
    {0x00, Bel - 1, Action::Print, Ground},
    {Bel, Tab, Action::Execute, Ground},  // BEL, BS, HT
    {Lf, Lf, Action::Execute, Ground},
    {Lf + 1, Cr - 1, Action::Print, Ground},  // VT, FF
    {Cr, Cr, Action::Execute, Ground},
    {Cr + 1, Esc - 1, Action::Print, Ground},
    {Esc, Esc, Action::Ignore, Escape},
    {Esc + 1, LastByte, Action::Print, Ground},
};

constexpr Transition EscapeTable[] = {
    {0x00, '[' - 1, Action::Cancel, Ground},
    {'[', '[', Action::Clear, Sequence},
    {'[' + 1, LastByte, Action::Cancel, Ground},
};

constexpr Transition SequenceTable[] = {
    {0x00, '0' - 1, Action::Cancel, Ground},  // controls, ESC, intermediates
    {'0', '9', Action::Digit, Sequence},
    {':', ':', Action::Cancel, Ground},
    {';', ';', Action::Separate, Sequence},
    {'<', '<', Action::Cancel, Ground},
    {'=', '=', Action::Ignore, Sequence},
    {'>', '>', Action::Cancel, Ground},
    {'?', '?', Action::Ignore, Sequence},
    {'@', '~', Action::Dispatch, Ground},  // finals 40h-7Eh
    {Del, LastByte, Action::Cancel, Ground},
};

constexpr std::array<std::span<const Transition>, 3> StateTables = {GroundTable, EscapeTable, SequenceTable};

constexpr bool CoversEveryByte(std::span<const Transition> table) {
    int expected = 0;
    for (const Transition& range : table) {
        if (range.first != expected || range.last < range.first) return false;
        expected = range.last + 1;
    }
    return expected == ByteValues;
}

constexpr bool HasControl(int byte) {
    return std::ranges::any_of(Controls, [byte](const Control& c) { return c.byte == byte; });
}

// Ground must end every chain (a Cancel there would loop) and each byte it
// executes must have a control.
constexpr bool GroundIsFinal() {
    for (const Transition& range : GroundTable) {
        if (range.action == Action::Cancel) return false;
        for (int byte = range.first; range.action == Action::Execute && byte <= range.last; ++byte)
            if (!HasControl(byte)) return false;
    }
    return true;
}

static_assert(std::ranges::all_of(StateTables, CoversEveryByte), "every byte needs a next state");
static_assert(GroundIsFinal());

// The bytes Ground draws, from its table: a run of these is drawn at once.
constexpr std::array<bool, ByteValues> GroundDraws = [] {
    std::array<bool, ByteValues> draws{};
    for (const Transition& range : GroundTable)
        for (int byte = range.first; byte <= range.last; ++byte)
            draws[byte] = range.action == Action::Print && range.next == Ground;
    return draws;
}();

bool IsDrawnInGround(std::uint8_t byte) { return GroundDraws[byte]; }

// For each state and byte, which of the state's ranges holds it: built from
// the tables above, so a byte's transition is found at once.
constexpr auto RangeOfByte = [] {
    std::array<std::array<std::uint8_t, ByteValues>, StateTables.size()> ranges{};
    for (std::size_t state = 0; state < StateTables.size(); ++state)
        for (std::size_t range = 0; range < StateTables[state].size(); ++range)
            for (int byte = StateTables[state][range].first; byte <= StateTables[state][range].last; ++byte)
                ranges[state][byte] = static_cast<std::uint8_t>(range);
    return ranges;
}();

const Transition& Lookup(AnsiParserState state, std::uint8_t byte) {
    const auto index = static_cast<std::size_t>(state);
    const std::size_t known = index < StateTables.size() ? index : 0;
    return StateTables[known][RangeOfByte[known][byte]];
}

// Each byte's place in Controls and each final's in Commands (None: it has
// none), built from those tables, so a byte finds its procedure at once.
// Places, not procedures: a table of addresses would be relocated, page and
// all, each time the program is loaded.
constexpr std::uint8_t None = 0xFF;

constexpr bool EachByteOnce(auto table, auto byteOf) {
    for (std::size_t i = 0; i < std::size(table); ++i)
        for (std::size_t j = i + 1; j < std::size(table); ++j)
            if (byteOf(table[i]) == byteOf(table[j])) return false;
    return true;
}
static_assert(EachByteOnce(std::span(Controls), [](const Control& c) { return c.byte; }), "a byte names one control");
static_assert(EachByteOnce(std::span(Commands), [](const Command& c) { return c.final; }), "a final names one command");
static_assert(std::size(Commands) < None);

constexpr auto ControlOfByte = [] {
    std::array<std::uint8_t, ByteValues> places{};
    places.fill(None);
    for (std::size_t i = 0; i < std::size(Controls); ++i) places[Controls[i].byte] = static_cast<std::uint8_t>(i);
    return places;
}();

constexpr auto CommandOfFinal = [] {
    std::array<std::uint8_t, ByteValues> places{};
    places.fill(None);
    for (std::size_t i = 0; i < std::size(Commands); ++i) places[Commands[i].final] = static_cast<std::uint8_t>(i);
    return places;
}();

void Execute(std::uint8_t byte) {
    if (const std::uint8_t place = ControlOfByte[byte]; place != None) Controls[place].run();
}

void Dispatch(std::uint8_t final) {
    if (const std::uint8_t place = CommandOfFinal[final]; place != None)
        Commands[place].run();
    else
        DrawGlyph(final);  // no such command: the final is shown
}

void Perform(Action action, std::uint8_t byte) {
    AnsiState& ansi = Pc.ansi;
    switch (action) {
        case Action::Print: return DrawGlyph(byte);
        case Action::Execute: return Execute(byte);
        case Action::Ignore: return;
        case Action::Clear:
            ansi.parameters.fill(0);
            ansi.parameterIndex = 0;
            return;
        case Action::Digit:
            if (ansi.parameterIndex < AnsiMaxParameters) {
                std::uint8_t& value = ansi.parameters[ansi.parameterIndex];
                value = static_cast<std::uint8_t>(value * DecimalBase + (byte - '0'));
            }
            return;
        case Action::Separate:
            if (ansi.parameterIndex < AnsiMaxParameters) ++ansi.parameterIndex;
            return;
        case Action::Dispatch: return Dispatch(byte);
        case Action::Cancel: return;  // resolved in AnsiOutput
    }
}

// ---------------------------------------------------------------------------
// A run of glyphs, drawn at once.
//
// DrawGlyph on each byte in turn asks the BIOS for the cursor and the screen
// around every glyph. A run does the same work straight on video memory and
// charges the machine's clock once, for the very calls DrawGlyph makes:

constexpr std::size_t CallsToFindCursor = 1 + CallsToPlaceCursor + 1;  // Cursor: AH=03h, placed, AH=03h
constexpr std::size_t CallsToWriteCell = 1;                         // AH=09h, one cell
// Every glyph: its cursor found, its cell written, the screen sized.
constexpr std::size_t CallsPerGlyph = CallsToFindCursor + CallsToWriteCell + CallsToSizeScreen;
constexpr std::size_t PlacementsPerGlyph = 1;  // Cursor sets the cursor it found
// A glyph the row holds after it: the cursor placed one column on.
constexpr std::size_t CallsToStepRight = CallsToPlaceCursor;
// A glyph in the last column with wrapping on: the cursor to column 1 and a line feed.
constexpr std::size_t CallsToWrap = CallsToPlaceCursor + CallsToFindCursor + CallsToSizeScreen;
constexpr std::size_t PlacementsToWrap = 2;
constexpr std::size_t CallsToStepDown = CallsToPlaceCursor;  // the line feed above the last row
constexpr std::size_t CallsBeforeScroll = CallsToSizeScreen; // on the last row: ScrollScreen sizes it

// Cells from (column, row) on with the bytes of `glyphs` up to the first that
// Ground does not draw, in `attribute`: through the memory itself where the
// cells lie in it, else cell by cell as AH=09h does. Returns how many it drew.
std::size_t FillCells(int column, int row, std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
    const std::uint16_t segment = ScreenSegment();
    std::uint16_t offset = CellOffset(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
    std::uint8_t* const cells = &VideoByte(segment, offset);
    const std::size_t bytes = glyphs.size() * CellBytes;
    std::size_t drawn = 0;
    if (cells >= Pc.video.data() && bytes <= static_cast<std::size_t>(Pc.video.data() + Pc.video.size() - cells)) {
        for (; drawn < glyphs.size() && IsDrawnInGround(glyphs[drawn]); ++drawn) {
            cells[drawn * CellBytes] = glyphs[drawn];
            cells[drawn * CellBytes + 1] = attribute;
        }
        return drawn;
    }
    for (; drawn < glyphs.size() && IsDrawnInGround(glyphs[drawn]); ++drawn) {
        VideoByte(segment, offset) = glyphs[drawn];
        VideoByte(segment, static_cast<std::uint16_t>(offset + 1)) = attribute;
        offset = static_cast<std::uint16_t>(offset + CellBytes);
    }
    return drawn;
}

// DrawGlyph on each byte from the start of `bytes` that Ground draws (the
// first one at least), in one go: the same cells, cursor, scrolls, cursor
// placements counted and time charged. Returns how many it drew.
std::size_t DrawRun(std::span<const std::uint8_t> bytes) {
    const Screen screen = ScreenSize();
    const int lastColumn = screen.columns - 1;
    int column = std::clamp<int>(Pc.bios.cursorColumn, 0, lastColumn);
    int row = std::clamp<int>(Pc.bios.cursorRow, 0, screen.rows - 1);
    const std::uint8_t attribute = Pc.ansi.attribute;
    std::size_t drawn = 0;
    std::size_t calls = 0;
    std::size_t placements = 0;
    while (drawn < bytes.size()) {
        // The glyphs before the last column: each steps the cursor right.
        const auto room = static_cast<std::size_t>(lastColumn - column);
        const std::size_t inRow =
            FillCells(column, row, bytes.subspan(drawn, std::min(room, bytes.size() - drawn)), attribute);
        drawn += inRow;
        calls += inRow * CallsToStepRight;
        placements += inRow;
        column += static_cast<int>(inRow);
        if (inRow < room || drawn == bytes.size()) break;
        // One in the last column: wrapping takes the cursor on, else it stays.
        if (FillCells(column, row, bytes.subspan(drawn, 1), attribute) == 0) break;
        ++drawn;
        if (!Pc.ansi.wrap) continue;
        column = 0;
        calls += CallsToWrap;
        placements += PlacementsToWrap;
        if (row + 1 < screen.rows) {
            ++row;
            calls += CallsToStepDown;
            ++placements;
        } else {
            calls += CallsBeforeScroll;
            Int10ScrollUp(1, attribute, 0, 0, static_cast<std::uint8_t>(screen.rows - 1),
                          static_cast<std::uint8_t>(lastColumn));
        }
    }
    ChargeVideoWritten(drawn * CellBytes);
    ChargeBiosVideoCalls(calls + drawn * CallsPerGlyph);
    Pc.bios.cursorPositionCalls += static_cast<std::uint32_t>(placements + drawn * PlacementsPerGlyph);
    Pc.bios.cursorColumn = static_cast<std::uint8_t>(column);
    Pc.bios.cursorRow = static_cast<std::uint8_t>(row);
    return drawn;
}

}  // namespace

void AnsiOutput(std::uint8_t byte) {
    const Transition* step = &Lookup(Pc.ansi.parser, byte);
    if (step->action == Action::Cancel) step = &Lookup(Ground, byte);
    Pc.ansi.parser = step->next;
    Perform(step->action, byte);
}

void AnsiWrite(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (Pc.ansi.parser == Ground && IsDrawnInGround(bytes.front())) {
            bytes = bytes.subspan(DrawRun(bytes));
        } else {
            AnsiOutput(bytes.front());
            bytes = bytes.subspan(1);
        }
    }
}

}  // namespace pc
