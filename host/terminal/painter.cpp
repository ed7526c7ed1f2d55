#include "host/terminal/painter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

#include "host/terminal/description.h"
#include "host/terminal/glyphs.h"
#include "host/utf8.h"

namespace host {

namespace {

// Rows moved by scrolling instead of being drawn again: fewer are drawn
// cheaper than the scroll's own bytes.
constexpr int MinScrolledRows = 2;
// Unchanged cells up to this many are written over rather than jumped.
constexpr int MaxCellsWrittenOver = 8;
constexpr int PollMilliseconds = 100;
// A frame's string has room for a whole first screen from the start (some
// 1.4 KB with the set-up at its head): grown by doubling, it would leave
// each smaller copy behind in the heap.
constexpr std::size_t FrameRoomBytes = 2048;
// Changed blanks at the end of a row from which clearing to its end is cheaper.
constexpr int MinClearedCells = 4;
constexpr char RepeatProbe = 'X';

constexpr PaintAttributes ShownAttributes =
    PaintBold | PaintDim | PaintUnderline | PaintBlink | PaintReverse | PaintLineDrawing;
// What a blank cell shows besides its background.
constexpr PaintAttributes BlankAttributes = PaintUnderline | PaintReverse;
constexpr int AsciiCodes = 128;
constexpr std::uint64_t HashStep = 0x100000001B3;  // FNV-1a's prime

// A capability that takes parameters, with whether the painter fills it in
// itself (host::HasPlainParameters: xterm's cup, hpa, cuf, csr).
struct Parameterised {
    const char* text = nullptr;
    bool plain = false;
    PlainLength length;  // where plain
};

// The terminal's strings, the constant ones with their padding done once.
struct Strings {
    Parameterised cursorAddress;  // cup
    Parameterised columnAddress;  // hpa
    Parameterised rowAddress;     // vpa
    Parameterised parmRight;      // cuf
    std::string carriageReturn;
    Parameterised scrollRegion;   // csr
    std::string scrollForward;    // ind
    Parameterised parmIndex;      // indn
    std::string scrollReverse;    // ri
    Parameterised parmReverse;    // rin
    std::string normal;           // sgr0
    std::string bold;
    std::string dim;
    std::string underline;
    std::string blink;
    std::string reverse;
    std::string lineDrawingOn;    // smacs
    std::string lineDrawingOff;   // rmacs
    Parameterised foreground;     // setaf
    Parameterised background;     // setab
    std::string clearToEnd;       // el
    std::string clearScreen;      // clear
    Parameterised repeat;         // rep: a glyph and then how many more
    bool normalLeavesLineDrawing = true;   // sgr0 leaves the line-drawing set too (st's does not)
    bool backgroundErase = false;          // bce: scrolled-in rows take the pen's background
    bool wrapsAtLastColumn = false;        // am without xenl: the last cell of the last row scrolls
    // acsc: the byte the terminal's line-drawing set draws each VT100
    // line-drawing letter with; 0 where it has none.
    std::array<char, AsciiCodes> lineDrawing{};
};

// A capability with its parameters as the terminfo library made it (with
// its padding), kept: a frame's colours come back again and again, and
// each tiparm costs a couple of thousand instructions. A few dozen are
// kept, looked for in turn; one that keeps terminfo variables (%P) may
// come out differently each time, and one longer than the room here, are
// made afresh.
constexpr int MadeCapabilities = 32;
constexpr std::size_t MadeBytesMost = 30;
struct MadeCapability {
    const char* capability = nullptr;
    int first = 0, second = 0;
    std::uint8_t length = 0;
    std::array<char, MadeBytesMost> bytes{};
};

struct Pen {
    PaintAttributes attributes = 0;
    int foreground = -1;
    int background = -1;
    bool operator==(const Pen&) const = default;
};

struct PainterState {
    Strings strings;
    bool colours = false;
    bool unicode = false;
    int top = 0, left = 0, terminalRows = 0, terminalColumns = 0;
    // The screen's rows the terminal shows, one under the other from `top`:
    // the first `rows` of the painted screen (fewer than 25 where blank ones are left out).
    int rows = PaintedRows;
    PaintedScreen shown{};
    std::array<std::array<bool, PaintedColumns>, PaintedRows> known{};
    PaintedCell blank;
    Pen pen;
    bool cursorKnown = false;
    // Every cell shows the blank since ForgetPainted: no scroll can bring a
    // row into place (the rows it would bring are as blank as those there).
    bool allBlank = true;
    // The scrolling region set, kept between frames (the window moves by the
    // same one each time); -1: the whole terminal.
    int regionTop = -1, regionBottom = -1;
    int cursorRow = 0, cursorColumn = 0;  // the terminal's
    // Kept for this description: StartPainter starts anew.
    std::array<MadeCapability, MadeCapabilities> made{};
    int madeCount = 0;
    std::string madeAfresh;  // the last capability made but not kept
    std::string penScratch;  // a pen change measured, not sent
};

PainterState Painter;

const char* String(const char* name) { return DescriptionString(name); }

bool Flag(const char* name) { return DescriptionFlag(name); }

Parameterised ParameterisedString(const char* name) {
    const char* text = String(name);
    const std::optional<PlainLength> length = MeasurePlain(text);
    return {text, length.has_value(), length.value_or(PlainLength{})};
}

// The bytes of a capability the painter does not fill in itself.
std::string_view MadeBytes(const Parameterised& capability, int first, int second) {
    for (int entry = 0; entry < Painter.madeCount; ++entry) {
        const MadeCapability& made = Painter.made[entry];
        if (made.capability == capability.text && made.first == first && made.second == second)
            return {made.bytes.data(), made.length};
    }
    std::string& bytes = Painter.madeAfresh;
    bytes = Padded(WithParameters(capability.text, first, second).c_str());
    if (Painter.madeCount == MadeCapabilities || bytes.size() > MadeBytesMost ||
        std::strstr(capability.text, "%P") != nullptr)
        return bytes;
    MadeCapability& made = Painter.made[Painter.madeCount++];
    made = {capability.text, first, second, static_cast<std::uint8_t>(bytes.size()), {}};
    std::memcpy(made.bytes.data(), bytes.data(), bytes.size());
    return {made.bytes.data(), made.length};
}

void AppendFormatted(std::string& out, const Parameterised& capability, int first, int second = 0) {
    if (capability.plain)
        AppendPlainParameters(&out, capability.text, first, second);
    else
        out += MadeBytes(capability, first, second);
}

std::size_t FormattedLength(const Parameterised& capability, int first, int second = 0) {
    if (capability.plain) return LengthOf(capability.length, first, second);
    return MadeBytes(capability, first, second).size();
}

std::string Format(const Parameterised& capability, int first, int second = 0) {
    std::string out;
    AppendFormatted(out, capability, first, second);
    return out;
}

bool IsBlank(const PaintedCell& cell) {
    return cell.glyph == ' ' && (cell.attributes & (BlankAttributes | PaintLineDrawing)) == 0;
}

// Cells that look the same: equal, or blanks on the same background.
bool SameLook(const PaintedCell& a, const PaintedCell& b) {
    return a == b || (IsBlank(a) && IsBlank(b) && a.background == b.background);
}

// Cells equal in their bytes are equal cells.
static_assert(std::has_unique_object_representations_v<PaintedCell>);

bool RowSame(const PaintedScreen& a, int rowA, const PaintedScreen& b, int rowB) {
    const auto& known = Painter.known[rowB];
    if (std::memchr(known.data(), false, sizeof known) != nullptr) return false;
    // Rows that match are nearly always the same cell for cell: one comparison of their bytes.
    if (std::memcmp(a[rowA].data(), b[rowB].data(), sizeof a[rowA]) == 0) return true;
    for (int column = 0; column < PaintedColumns; ++column)
        if (!SameLook(a[rowA][column], b[rowB][column])) return false;
    return true;
}

void AppendGlyph(std::string& out, const PaintedCell& cell) {
    if ((cell.attributes & PaintLineDrawing) != 0) {
        // The terminal's own byte for the line-drawing glyph (acsc).
        const char mapped = cell.glyph < AsciiCodes ? Painter.strings.lineDrawing[cell.glyph] : 0;
        out += mapped != 0 ? mapped : static_cast<char>(cell.glyph);
    } else if (Painter.unicode) {
        AppendUtf8(out, static_cast<char32_t>(cell.glyph));
    } else {
        out += static_cast<char>(cell.glyph < 128 ? cell.glyph : '?');
    }
}

std::size_t GlyphLength(const PaintedCell& cell) {
    if ((cell.attributes & PaintLineDrawing) != 0 || !Painter.unicode) return 1;
    return Utf8Length(static_cast<char32_t>(cell.glyph));
}

// The glyph's byte where it is sent as one.
std::optional<char> OneByteGlyph(const PaintedCell& cell) {
    if (GlyphLength(cell) != 1) return std::nullopt;
    std::string text;
    AppendGlyph(text, cell);
    return text[0];
}

// The pen a cell needs, from the pen in use: a blank needs only its
// background, and to be out of the line-drawing set, whose blank some
// terminals draw as a missing glyph's box (mlterm).
Pen PenFor(const PaintedCell& cell) {
    if (IsBlank(cell) && (Painter.pen.attributes & BlankAttributes) == 0 && Painter.pen.background == cell.background) {
        Pen pen = Painter.pen;
        pen.attributes &= ~PaintLineDrawing;
        return pen;
    }
    return {cell.attributes & ShownAttributes, Painter.colours ? cell.foreground : -1,
            Painter.colours ? cell.background : -1};
}

// sgr0, the only way to turn attributes off: it turns everything off, but
// where it leaves the line-drawing set on, that stays on with
// `keepLineDrawing` and is left otherwise.
void AppendNormal(std::string& out, bool keepLineDrawing) {
    const Strings& s = Painter.strings;
    const bool drawing = (Painter.pen.attributes & PaintLineDrawing) != 0 && !s.normalLeavesLineDrawing;
    out += s.normal;
    Painter.pen = Pen{};
    if (drawing && keepLineDrawing) Painter.pen.attributes = PaintLineDrawing;
    if (drawing && !keepLineDrawing) out += s.lineDrawingOff;
}

void SetPen(std::string& out, const Pen& wanted) {
    if (wanted == Painter.pen) return;
    const Strings& s = Painter.strings;
    const PaintAttributes removed = Painter.pen.attributes & ~wanted.attributes;
    if ((removed & ~PaintLineDrawing) != 0 && !s.normal.empty()) {
        AppendNormal(out, (wanted.attributes & PaintLineDrawing) != 0);
    } else if ((removed & PaintLineDrawing) != 0) {
        out += s.lineDrawingOff;
        Painter.pen.attributes &= ~PaintLineDrawing;
    }
    const PaintAttributes added = wanted.attributes & ~Painter.pen.attributes;
    if ((added & PaintBold) != 0) out += s.bold;
    if ((added & PaintDim) != 0) out += s.dim;
    if ((added & PaintUnderline) != 0) out += s.underline;
    if ((added & PaintBlink) != 0) out += s.blink;
    if ((added & PaintReverse) != 0) out += s.reverse;
    if ((added & PaintLineDrawing) != 0) out += s.lineDrawingOn;
    if (wanted.foreground >= 0 && wanted.foreground != Painter.pen.foreground && s.foreground.text != nullptr)
        AppendFormatted(out, s.foreground, wanted.foreground);
    if (wanted.background >= 0 && wanted.background != Painter.pen.background && s.background.text != nullptr)
        AppendFormatted(out, s.background, wanted.background);
    Painter.pen = wanted;
}

// Unchanged cells between the cursor and `column` that can be written over
// in the pen in use; their bytes, or nothing when they cannot.
std::optional<std::size_t> WriteOverBytes(int row, int column) {
    const int from = Painter.cursorColumn - Painter.left;
    // Only the screen's cells are known; the cursor may be parked outside them.
    if (row < 0 || row >= Painter.rows || column > PaintedColumns) return std::nullopt;
    if (from < 0 || column - from > MaxCellsWrittenOver) return std::nullopt;
    std::size_t bytes = 0;
    for (int cell = from; cell < column; ++cell) {
        const PaintedCell& shown = Painter.shown[row][cell];
        if (!Painter.known[row][cell] || !(PenFor(shown) == Painter.pen)) return std::nullopt;
        bytes += GlyphLength(shown);
    }
    return bytes;
}

void MoveTo(std::string& out, int row, int column) {
    const int terminalRow = Painter.top + row, terminalColumn = Painter.left + column;
    if (Painter.cursorKnown && Painter.cursorRow == terminalRow && Painter.cursorColumn == terminalColumn) return;
    const Strings& s = Painter.strings;
    // The shortest of the moves, measured before any is made; the first of equals.
    enum class Move { Address, Column, Return, Right, WriteOver };
    Move best = Move::Address;
    std::size_t bestLength = FormattedLength(s.cursorAddress, terminalRow, terminalColumn);
    const auto consider = [&](Move move, std::size_t length) {
        if (length < bestLength) best = move, bestLength = length;
    };
    if (Painter.cursorKnown && Painter.cursorRow == terminalRow) {
        if (s.columnAddress.text != nullptr) consider(Move::Column, FormattedLength(s.columnAddress, terminalColumn));
        if (terminalColumn == 0 && !s.carriageReturn.empty()) consider(Move::Return, s.carriageReturn.size());
        if (terminalColumn > Painter.cursorColumn) {
            if (s.parmRight.text != nullptr)
                consider(Move::Right, FormattedLength(s.parmRight, terminalColumn - Painter.cursorColumn));
            if (const auto bytes = WriteOverBytes(row, column); bytes) consider(Move::WriteOver, *bytes);
        }
    }
    switch (best) {
        case Move::Address: AppendFormatted(out, s.cursorAddress, terminalRow, terminalColumn); break;
        case Move::Column: AppendFormatted(out, s.columnAddress, terminalColumn); break;
        case Move::Return: out += s.carriageReturn; break;
        case Move::Right: AppendFormatted(out, s.parmRight, terminalColumn - Painter.cursorColumn); break;
        case Move::WriteOver:
            for (int cell = Painter.cursorColumn - Painter.left; cell < column; ++cell)
                AppendGlyph(out, Painter.shown[row][cell]);
            break;
    }
    Painter.cursorKnown = true;
    Painter.cursorRow = terminalRow;
    Painter.cursorColumn = terminalColumn;
}

struct Scroll {
    int top = 0, bottom = 0, rows = 0;  // rows > 0: up (content moves up), < 0: down
    int gain = 0;
};

// A row's look as one number, equal for rows that look the same (blanks by
// their background alone); UnknownRow where a cell is not known.
constexpr std::uint64_t UnknownRow = ~std::uint64_t{0};

// A row's hash, and whether it is blanks of one background throughout (two
// such rows look the same when their first cells' backgrounds agree).
struct RowKey {
    std::uint64_t hash = UnknownRow;
    bool uniformBlank = false;
};

RowKey KeyOfRow(const PaintedScreen& screen, int row, bool checkKnown) {
    std::uint64_t hash = 0xCBF29CE484222325;
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * HashStep; };
    bool uniformBlank = true;
    const int background = screen[row][0].background;
    for (int column = 0; column < PaintedColumns; ++column) {
        if (checkKnown && !Painter.known[row][column]) return {};
        const PaintedCell& cell = screen[row][column];
        if (IsBlank(cell)) {
            uniformBlank = uniformBlank && cell.background == background;
            mix(static_cast<std::uint32_t>(cell.background));
            continue;
        }
        uniformBlank = false;
        mix(cell.glyph | std::uint64_t{cell.attributes} << 32);
        mix(static_cast<std::uint32_t>(cell.foreground) | std::uint64_t{static_cast<std::uint32_t>(cell.background)} << 32);
    }
    return {hash == UnknownRow ? hash - 1 : hash, uniformBlank};
}

using RowKeys = std::array<RowKey, PaintedRows>;

// The shown rows' keys, kept from frame to frame: after a frame each row
// shows what was wanted, so it takes the wanted row's key, and a scroll
// moves the keys with the rows. A row not `valid` is keyed again when asked.
struct KeptRowKeys {
    RowKeys keys{};
    std::array<bool, PaintedRows> valid{};
};

KeptRowKeys ShownKeys;
// The keys of the screen the last PaintBytes was given, row for row.
RowKeys LastWantedKeys;

void ForgetShownKeys() { ShownKeys.valid.fill(false); }

const RowKeys& KeysOfShownRows() {
    for (int row = 0; row < Painter.rows; ++row)
        if (!ShownKeys.valid[row]) {
            ShownKeys.keys[row] = KeyOfRow(Painter.shown, row, true);
            ShownKeys.valid[row] = true;
        }
    return ShownKeys.keys;
}

// Whether wanted row `row` looks as shown row `from` does: by the keys,
// and cell by cell where only that can tell.
bool RowMatches(const PaintedScreen& wanted, const RowKeys& wantedKeys, int row, const RowKeys& shownKeys, int from) {
    const RowKey& want = wantedKeys[row];
    const RowKey& shown = shownKeys[from];
    if (shown.hash == UnknownRow || want.hash != shown.hash) return false;
    if (want.uniformBlank && shown.uniformBlank) return wanted[row][0].background == Painter.shown[from][0].background;
    return RowSame(wanted, row, Painter.shown, from);
}

std::optional<Scroll> FindScroll(const PaintedScreen& wanted, const RowKeys& wantedKeys, const RowKeys& shownKeys) {
    // Each pair of rows compared at most once (blank rows match many).
    constexpr std::int8_t NotCompared = -1;
    std::array<std::array<std::int8_t, PaintedRows>, PaintedRows> compared;
    for (auto& row : compared) row.fill(NotCompared);
    const auto same = [&](int row, int from) {
        std::int8_t& known = compared[row][from];
        if (known == NotCompared) known = RowMatches(wanted, wantedKeys, row, shownKeys, from) ? 1 : 0;
        return known == 1;
    };
    // Rows whose keys differ never match: told at once, without the table.
    const auto hashesAgree = [&](int row, int from) {
        const std::uint64_t hash = shownKeys[from].hash;
        return hash != UnknownRow && hash == wantedKeys[row].hash;
    };
    std::optional<Scroll> best;
    const int rows = Painter.rows;
    for (int distance = -(rows - MinScrolledRows); distance <= rows - MinScrolledRows; ++distance) {
        if (distance == 0) continue;
        // A distance brings at most the rows it keeps on the screen into
        // place, and replaces the best only by bringing more.
        if (best && rows - std::abs(distance) <= best->gain) continue;
        int runStart = -1, gain = 0;
        // Only the rows whose row `distance` away is on the screen, and one more that ends a run.
        const int firstRow = distance < 0 ? -distance : 0, endRow = distance > 0 ? rows - distance : rows;
        for (int row = firstRow; row <= endRow; ++row) {
            const int from = row + distance;
            const bool lands = row < endRow && hashesAgree(row, from) && same(row, from);
            if (lands) {
                if (runStart < 0) runStart = row, gain = 0;
                if (!(hashesAgree(row, row) && same(row, row))) ++gain;
                continue;
            }
            if (runStart >= 0 && gain >= MinScrolledRows && (!best || gain > best->gain)) {
                const int last = row - 1;
                best = Scroll{distance > 0 ? runStart : runStart + distance, distance > 0 ? last + distance : last, distance,
                              gain};
            }
            runStart = -1;
        }
    }
    return best;
}

// False when the scroll cannot be made here (nothing is sent).
bool ApplyScroll(std::string& out, const Scroll& scroll) {
    const Strings& s = Painter.strings;
    // The rows scrolled in take the pen's background where the terminal
    // erases in it, the terminal's own where not: then around the screen
    // too, which only a screen filling the terminal can allow.
    const bool surround = Painter.left > 0 || Painter.terminalColumns > PaintedColumns;
    if (!s.backgroundErase && surround) return false;
    if (s.backgroundErase) {
        // Only the background erases; the foreground can stay for what follows.
        Pen erase = Painter.pen;
        erase.background = Painter.colours ? Painter.blank.background : -1;
        SetPen(out, (erase.attributes & BlankAttributes) == 0 ? erase : PenFor(Painter.blank));
    }
    const int regionTop = Painter.top + scroll.top, regionBottom = Painter.top + scroll.bottom;
    if (regionTop != Painter.regionTop || regionBottom != Painter.regionBottom) {
        AppendFormatted(out, s.scrollRegion, regionTop, regionBottom);
        Painter.regionTop = regionTop;
        Painter.regionBottom = regionBottom;
        Painter.cursorKnown = false;  // setting the region homes the cursor
    }
    const int count = scroll.rows > 0 ? scroll.rows : -scroll.rows;
    // Scrolling needs the cursor on the region's edge row, in any column.
    const auto moveToRow = [&](int row) {
        if (s.rowAddress.text != nullptr && !(Painter.cursorKnown && Painter.cursorRow == Painter.top + row)) {
            if (!Painter.cursorKnown ||
                FormattedLength(s.rowAddress, Painter.top + row) < FormattedLength(s.cursorAddress, Painter.top + row, 0)) {
                AppendFormatted(out, s.rowAddress, Painter.top + row);
                if (!Painter.cursorKnown) Painter.cursorColumn = -1;  // the column stays unknown
                Painter.cursorRow = Painter.top + row;
                Painter.cursorKnown = Painter.cursorColumn >= 0;
                return;
            }
        }
        MoveTo(out, row, 0);
    };
    if (scroll.rows > 0) {
        moveToRow(scroll.bottom);
        if (count > 1 && s.parmIndex.text != nullptr)
            AppendFormatted(out, s.parmIndex, count);
        else
            for (int i = 0; i < count; ++i) out += s.scrollForward;
    } else {
        moveToRow(scroll.top);
        if (count > 1 && s.parmReverse.text != nullptr)
            AppendFormatted(out, s.parmReverse, count);
        else
            for (int i = 0; i < count; ++i) out += s.scrollReverse;
    }
    Painter.cursorKnown = false;  // a line feed may also have returned the carriage
    // The rows move in place, each taken before it is written over: from the
    // top when the content moves up, from the bottom when it moves down.
    const auto moveRow = [&](int row) {
        const int from = row + scroll.rows;
        if (from >= scroll.top && from <= scroll.bottom) {
            Painter.shown[row] = Painter.shown[from];
            Painter.known[row] = Painter.known[from];
            ShownKeys.keys[row] = ShownKeys.keys[from];
            ShownKeys.valid[row] = ShownKeys.valid[from];
        } else {
            Painter.shown[row].fill(Painter.blank);
            Painter.known[row].fill(s.backgroundErase);
            ShownKeys.valid[row] = false;
        }
    };
    if (scroll.rows > 0)
        for (int row = scroll.top; row <= scroll.bottom; ++row) moveRow(row);
    else
        for (int row = scroll.bottom; row >= scroll.top; --row) moveRow(row);
    return true;
}

// Clears the rest of the row when it is all blanks of one background and
// at least a few of them change: one short string instead of the blanks.
// The terminal erases in the pen's background (bce), or in its own colours;
// past the screen's right edge only where that is the colour around it.
// `rest`: what the row holds from `column` to its end, found once a row.
struct RowRest {
    bool blanks = false;  // all blanks of the first one's background
    int changed = 0;      // cells that must change
};

bool ClearRestOfRow(std::string& out, const PaintedScreen& wanted, int row, int column, const RowRest& rest) {
    const Strings& s = Painter.strings;
    const PaintedCell& first = wanted[row][column];
    if (s.clearToEnd.empty() || !rest.blanks) return false;
    if (!s.backgroundErase && first.background >= 0) return false;
    const bool surroundRight = Painter.left + PaintedColumns < Painter.terminalColumns;
    if (surroundRight && !SameLook(first, Painter.blank)) return false;
    if (rest.changed < MinClearedCells) return false;
    MoveTo(out, row, column);
    SetPen(out, PenFor(first));
    out += s.clearToEnd;
    for (int cell = column; cell < PaintedColumns; ++cell) {
        Painter.shown[row][cell] = wanted[row][cell];
        Painter.known[row][cell] = true;
    }
    return true;
}

// The column of `row` that is the terminal's last cell where writing it
// would scroll the terminal (am without xenl), never painted; else -1.
int UnwritableColumn(int row) {
    const bool lastRow = Painter.top + row == Painter.terminalRows - 1;
    return lastRow && Painter.strings.wrapsAtLastColumn ? Painter.terminalColumns - 1 - Painter.left : -1;
}

// How many cells from `column` on the row repeats the same cell, and
// stays clear of the terminal's last cell where writing it would scroll.
int RunLength(const PaintedScreen& wanted, int row, int column, int unwritable) {
    int end = column + 1;
    while (end < PaintedColumns && wanted[row][end] == wanted[row][column]) ++end;
    if (end - 1 == unwritable) --end;
    return end - column;
}

// The glyph and then the repeat string for the rest of its run, when that
// is shorter than the glyphs: for a glyph of one byte only. The capability
// takes its glyph as one byte, so it is formatted with a probe byte, which
// the glyph's byte then replaces. The cells written, or 0.
int RepeatGlyph(std::string& out, const PaintedScreen& wanted, int row, int column, int unwritable) {
    const Strings& s = Painter.strings;
    if (s.repeat.text == nullptr) return 0;
    // Some terminals (tmux among them) repeat only a character of one byte.
    // A letter of the line-drawing set repeats from the set (xterm, VTE,
    // alacritty, mlterm and libvterm draw the run as lines).
    const std::optional<char> glyph = OneByteGlyph(wanted[row][column]);
    if (!glyph) return 0;
    const int count = RunLength(wanted, row, column, unwritable);
    if (count < 2) return 0;
    const std::size_t start = out.size();
    AppendFormatted(out, s.repeat, RepeatProbe, count);
    const std::size_t probe = out.size() - start;
    if (probe == 0 || out[start] != RepeatProbe || probe - 1 >= static_cast<std::size_t>(count - 1)) {
        out.resize(start);
        return 0;
    }
    out[start] = *glyph;
    return count;
}

// Whether the cell must be painted: it shows something else, and it is not the unwritable one.
bool NeedsPainting(const PaintedScreen& wanted, int row, int column, int unwritable) {
    if (Painter.known[row][column] && SameLook(Painter.shown[row][column], wanted[row][column])) return false;
    return column != unwritable;
}

// The first column of `row` to paint, or -1.
int FirstChange(const PaintedScreen& wanted, int row) {
    const int unwritable = UnwritableColumn(row);
    for (int column = 0; column < PaintedColumns; ++column)
        if (NeedsPainting(wanted, row, column, unwritable)) return column;
    return -1;
}

std::size_t PenChangeBytes(const Pen& wanted) {
    if (wanted == Painter.pen) return 0;
    const Pen before = Painter.pen;
    std::string& scratch = Painter.penScratch;
    scratch.clear();
    SetPen(scratch, wanted);
    Painter.pen = before;
    return scratch.size();
}

void PaintRow(std::string& out, const PaintedScreen& wanted, int row) {
    const int unwritable = UnwritableColumn(row);
    // Which cells change, and where the blanks of one background that end
    // the row begin, with how many of them change from each on: found once,
    // as the cells to the right of the one being painted are not touched
    // before it.
    std::array<bool, PaintedColumns> changes{};
    for (int column = 0; column < PaintedColumns; ++column)
        changes[column] = !Painter.known[row][column] || !SameLook(Painter.shown[row][column], wanted[row][column]);
    int blanksFrom = PaintedColumns;
    while (blanksFrom > 0 && IsBlank(wanted[row][blanksFrom - 1]) &&
           (blanksFrom == PaintedColumns || wanted[row][blanksFrom - 1].background == wanted[row][blanksFrom].background))
        --blanksFrom;
    std::array<int, PaintedColumns + 1> changedFrom{};
    for (int column = PaintedColumns - 1; column >= blanksFrom; --column)
        changedFrom[column] = changedFrom[column + 1] + (changes[column] ? 1 : 0);
    for (int column = 0; column < PaintedColumns; ++column) {
        if (!changes[column] || column == unwritable) continue;
        const PaintedCell& cell = wanted[row][column];
        if (ClearRestOfRow(out, wanted, row, column, RowRest{column >= blanksFrom, changedFrom[column]})) return;
        MoveTo(out, row, column);
        SetPen(out, PenFor(cell));
        int count = RepeatGlyph(out, wanted, row, column, unwritable);
        if (count == 0) {
            AppendGlyph(out, cell);
            count = 1;
        }
        for (int written = column; written < column + count; ++written) {
            Painter.shown[row][written] = wanted[row][written];
            Painter.known[row][written] = true;
        }
        column += count - 1;
        // At the last column the cursor waits to wrap, differently on each terminal.
        Painter.cursorColumn += count;
        if (Painter.cursorColumn >= Painter.terminalColumns) Painter.cursorKnown = false;
    }
}

}  // namespace

void StartPainter(bool colours, bool unicode) {
    // Made afresh in place, not built on the stack and copied: it holds two screens.
    // Default-initialised: every member has its initialiser, so none is
    // zeroed first and then set again (construct_at value-initialises).
    std::destroy_at(&Painter);
    ::new (static_cast<void*>(&Painter)) PainterState;
    ForgetShownKeys();
    LastWantedKeys = {};
    Strings& s = Painter.strings;
    s.cursorAddress = ParameterisedString("cup");
    s.columnAddress = ParameterisedString("hpa");
    s.rowAddress = ParameterisedString("vpa");
    s.parmRight = ParameterisedString("cuf");
    s.carriageReturn = Padded(String("cr"));
    s.scrollRegion = ParameterisedString("csr");
    s.scrollForward = Padded(String("ind"));
    s.parmIndex = ParameterisedString("indn");
    s.scrollReverse = Padded(String("ri"));
    s.parmReverse = ParameterisedString("rin");
    s.normal = Padded(String("sgr0"));
    s.bold = Padded(String("bold"));
    s.dim = Padded(String("dim"));
    s.underline = Padded(String("smul"));
    s.blink = Padded(String("blink"));
    s.reverse = Padded(String("rev"));
    s.lineDrawingOn = Padded(String("smacs"));
    s.lineDrawingOff = Padded(String("rmacs"));
    s.foreground = ParameterisedString("setaf");
    s.background = ParameterisedString("setab");
    s.clearToEnd = Padded(String("el"));
    s.clearScreen = Padded(String("clear"));
    s.repeat = ParameterisedString("rep");
    if (!s.normal.empty() && !s.lineDrawingOff.empty())
        s.normalLeavesLineDrawing =
            Unpadded(String("sgr0")).find(Unpadded(String("rmacs"))) != std::string::npos;
    s.backgroundErase = Flag("bce");
    s.wrapsAtLastColumn = Flag("am") && !Flag("xenl");
    // Scrolling needs the region and both directions.
    if (s.scrollForward.empty() || s.scrollReverse.empty()) s.scrollRegion = {};
    if (const char* pairs = String("acsc"); pairs != nullptr && !s.lineDrawingOn.empty())
        for (; pairs[0] != 0 && pairs[1] != 0; pairs += 2)
            if (static_cast<unsigned char>(pairs[0]) < AsciiCodes) s.lineDrawing[static_cast<unsigned char>(pairs[0])] = pairs[1];
    Painter.colours = colours && s.foreground.text != nullptr && s.background.text != nullptr;
    Painter.unicode = unicode;
}

void ForgetPainted(int top, int left, int rows, int terminalRows, int terminalColumns, const PaintedCell& blank) {
    Painter.top = top;
    Painter.rows = rows;
    Painter.left = left;
    Painter.terminalRows = terminalRows;
    Painter.terminalColumns = terminalColumns;
    Painter.blank = blank;
    for (auto& row : Painter.shown) row.fill(blank);
    for (auto& row : Painter.known) row.fill(true);
    Painter.pen = Pen{};
    Painter.cursorKnown = false;
    Painter.allBlank = true;
    ForgetShownKeys();
}

std::string PaintBytes(const PaintedScreen& wanted, bool placeCursor, int cursorRow, int cursorColumn,
                       const SameRows* sameRows) {
    std::string out;
    out.reserve(FrameRoomBytes);
    // Rows are told apart by their hashes first: a row whose hash is the
    // one shown there is compared whole once, and nothing in it is painted.
    // A row that is one of the last screen's has that row's key.
    RowKeys wantedKeys{};
    for (int row = 0; row < Painter.rows; ++row) {
        const int same = sameRows != nullptr ? (*sameRows)[row] : NoSameRow;
        wantedKeys[row] = same != NoSameRow ? LastWantedKeys[same] : KeyOfRow(wanted, row, false);
    }
    LastWantedKeys = wantedKeys;
    RowKeys shownKeys{};
    if (!Painter.allBlank) {
        // The rows moved keep their keys; those scrolled in are keyed anew.
        if (Painter.strings.scrollRegion.text != nullptr)
            if (const auto scroll = FindScroll(wanted, wantedKeys, KeysOfShownRows()); scroll) ApplyScroll(out, *scroll);
        shownKeys = KeysOfShownRows();
    }
    Painter.allBlank = false;
    // Each row's first change, found once: painting a row changes no other's.
    std::array<int, PaintedRows> firstChange{};
    std::array<bool, PaintedRows> pending{};
    for (int row = 0; row < Painter.rows; ++row) {
        const bool unchanged = RowMatches(wanted, wantedKeys, row, shownKeys, row);
        firstChange[row] = unchanged ? -1 : FirstChange(wanted, row);
        pending[row] = firstChange[row] >= 0;
    }
    // Rows in the order that changes the pen least: next, the row whose first
    // change needs the fewest bytes of pen from the one in use (the bar in
    // its own colours goes after the window row it would otherwise split).
    for (;;) {
        int next = -1;
        std::size_t nextCost = 0;
        for (int row = 0; row < Painter.rows; ++row) {
            if (!pending[row]) continue;
            const std::size_t cost = PenChangeBytes(PenFor(wanted[row][firstChange[row]]));
            if (next < 0 || cost < nextCost) next = row, nextCost = cost;
        }
        if (next < 0) break;
        pending[next] = false;
        PaintRow(out, wanted, next);
    }
    // Every row now looks as wanted, but where the terminal's last cell was
    // left alone: it takes the wanted row's key and cells (a blank's
    // foreground and attributes other than shown ones count for nothing,
    // and equal bytes let the next frame's comparisons end quickly).
    for (int row = 0; row < Painter.rows; ++row) {
        const bool whole = !(Painter.top + row == Painter.terminalRows - 1 && Painter.strings.wrapsAtLastColumn);
        ShownKeys.keys[row] = wantedKeys[row];
        ShownKeys.valid[row] = whole;
        if (whole) Painter.shown[row] = wanted[row];
    }
    if (placeCursor) MoveTo(out, cursorRow, cursorColumn);
    return out;
}

bool DrawsLineDrawing(char letter) {
    const auto code = static_cast<unsigned char>(letter);
    return code < AsciiCodes && Painter.strings.lineDrawing[code] != 0;
}

std::string ClearScreenBytes(bool screenFollows) {
    const Strings& s = Painter.strings;
    const bool coloured = Painter.colours && Painter.blank.background >= 0;
    ForgetShownKeys();
    std::string out;
    if (coloured) SetPen(out, Pen{0, -1, Painter.blank.background});
    out += s.clearScreen;
    // A clear leaves the cursor at home.
    Painter.cursorKnown = !s.clearScreen.empty();
    Painter.cursorRow = Painter.cursorColumn = 0;
    if (!s.clearScreen.empty() && (!coloured || s.backgroundErase)) return out;
    // The terminal erases in its own colours (or cannot erase): blanks in
    // the pen's background over every cell around the screen, short of a
    // last cell that scrolls; the screen's own cells are left to the frame.
    const auto blanks = [&](int row, int column, int count) {
        if (count <= 0) return;
        AppendFormatted(out, s.cursorAddress, row, column);
        const std::string repeated = s.repeat.text != nullptr ? Format(s.repeat, ' ', count) : std::string();
        if (!repeated.empty() && repeated[0] == ' ' && repeated.size() < static_cast<std::size_t>(count))
            out += repeated;
        else
            out.append(static_cast<std::size_t>(count), ' ');
    };
    for (int row = 0; row < Painter.terminalRows; ++row) {
        const int lastCell = row == Painter.terminalRows - 1 && s.wrapsAtLastColumn ? 1 : 0;
        if (!screenFollows || row < Painter.top || row >= Painter.top + Painter.rows) {
            blanks(row, 0, Painter.terminalColumns - lastCell);
            continue;
        }
        blanks(row, 0, Painter.left);
        const int right = Painter.left + PaintedColumns;
        blanks(row, right, Painter.terminalColumns - right - lastCell);
    }
    if (screenFollows)
        for (auto& row : Painter.known) row.fill(false);
    return out;
}

std::string NoticeBytes(const std::vector<std::string>& lines, const PaintedCell& look) {
    std::string out;
    SetPen(out, PenFor(look));
    const int top = (Painter.terminalRows - static_cast<int>(lines.size())) / 2;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        int length = static_cast<int>(lines[line].size());
        // Writing the terminal's last cell would scroll it on such a terminal.
        if (top + line == Painter.terminalRows - 1 && length == Painter.terminalColumns &&
            Painter.strings.wrapsAtLastColumn)
            --length;
        AppendFormatted(out, Painter.strings.cursorAddress, top + line, (Painter.terminalColumns - length) / 2);
        out.append(lines[line], 0, static_cast<std::size_t>(length));
    }
    Painter.cursorKnown = false;
    if (!(Painter.pen == Pen{})) AppendNormal(out, false);
    Painter.pen = Pen{};
    return out;
}

std::string PlaceCursorBytes(int terminalRow, int terminalColumn) {
    Painter.cursorKnown = true;
    Painter.cursorRow = terminalRow;
    Painter.cursorColumn = terminalColumn;
    return Format(Painter.strings.cursorAddress, terminalRow, terminalColumn);
}

std::string ResetPenBytes(int terminalRows) {
    std::string out;
    if (Painter.regionTop >= 0) out = Format(Painter.strings.scrollRegion, 0, terminalRows - 1);
    Painter.regionTop = Painter.regionBottom = -1;
    if (!(Painter.pen == Pen{})) AppendNormal(out, false);
    Painter.pen = Pen{};
    Painter.cursorKnown = false;
    return out;
}

void SendToTerminal(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{STDOUT_FILENO, POLLOUT, 0};
            poll(&output, 1, PollMilliseconds);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the terminal is gone; the input side notices and ends the run
        }
    }
}

}  // namespace host
