#include "host/terminal/painter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>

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
// Changed blanks at the end of a row from which clearing to its end is cheaper.
constexpr int MinClearedCells = 4;
constexpr char RepeatProbe = 'X';

constexpr PaintAttributes ShownAttributes =
    PaintBold | PaintDim | PaintUnderline | PaintBlink | PaintReverse | PaintLineDrawing;
// What a blank cell shows besides its background.
constexpr PaintAttributes BlankAttributes = PaintUnderline | PaintReverse;
constexpr int AsciiCodes = 128;
constexpr std::uint64_t HashStep = 0x100000001B3;  // FNV-1a's prime

struct Strings {
    const char* cursorAddress = nullptr;  // cup
    const char* columnAddress = nullptr;  // hpa
    const char* rowAddress = nullptr;     // vpa
    const char* parmRight = nullptr;      // cuf
    const char* carriageReturn = nullptr;
    const char* scrollRegion = nullptr;  // csr
    const char* scrollForward = nullptr;  // ind
    const char* parmIndex = nullptr;      // indn
    const char* scrollReverse = nullptr;  // ri
    const char* parmReverse = nullptr;    // rin
    const char* normal = nullptr;         // sgr0
    const char* bold = nullptr;
    const char* dim = nullptr;
    const char* underline = nullptr;
    const char* blink = nullptr;
    const char* reverse = nullptr;
    const char* lineDrawingOn = nullptr;   // smacs
    const char* lineDrawingOff = nullptr;  // rmacs
    const char* foreground = nullptr;      // setaf
    const char* background = nullptr;      // setab
    const char* clearToEnd = nullptr;      // el
    const char* clearScreen = nullptr;     // clear
    const char* repeat = nullptr;          // rep: a glyph and then how many more
    bool backgroundErase = false;          // bce: scrolled-in rows take the pen's background
    bool wrapsAtLastColumn = false;        // am without xenl: the last cell of the last row scrolls
    // acsc: the byte the terminal's line-drawing set draws each VT100
    // line-drawing letter with; 0 where it has none.
    std::array<char, AsciiCodes> lineDrawing{};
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
};

PainterState Painter;

// A capability with its parameters, as made once: the cursor places and
// colours of a frame come back again and again, and each tiparm and tputs
// costs a couple of thousand instructions (a fifth of the first screen's
// work went there). Kept per terminal description: StartPainter starts anew.
// Looked up by hash: an ordered map's comparisons of the three cost as much
// as the formatting saved.
using FormatKey = std::tuple<const char*, int, int>;
struct FormatKeyHash {
    std::size_t operator()(const FormatKey& key) const {
        const auto [capability, first, second] = key;
        const auto parameters = std::uint64_t{static_cast<std::uint32_t>(first)} << 32 | static_cast<std::uint32_t>(second);
        return std::hash<const char*>{}(capability) ^ std::hash<std::uint64_t>{}(parameters * HashStep);
    }
};
std::unordered_map<FormatKey, std::string, FormatKeyHash> Formatted;

const char* String(const char* name) { return DescriptionString(name); }

bool Flag(const char* name) { return DescriptionFlag(name); }

// A capability that keeps terminfo variables between uses (%P) may come out
// differently each time, so it is made afresh.
std::string Format(const char* capability, int first, int second) {
    const FormatKey key{capability, first, second};
    if (const auto found = Formatted.find(key); found != Formatted.end()) return found->second;
    std::string made = Padded(WithParameters(capability, first, second).c_str());
    if (std::strstr(capability, "%P") == nullptr) Formatted.emplace(key, made);
    return made;
}

std::string Format(const char* capability, int first) { return Format(capability, first, 0); }

bool IsBlank(const PaintedCell& cell) {
    return cell.glyph == ' ' && (cell.attributes & (BlankAttributes | PaintLineDrawing)) == 0;
}

// Cells that look the same: equal, or blanks on the same background.
bool SameLook(const PaintedCell& a, const PaintedCell& b) {
    if (IsBlank(a) && IsBlank(b)) return a.background == b.background;
    return a == b;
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
    std::string text;
    AppendGlyph(text, cell);
    return text.size();
}

// The pen a cell needs, from the pen in use: a blank needs only its background.
Pen PenFor(const PaintedCell& cell) {
    if (IsBlank(cell) && (Painter.pen.attributes & BlankAttributes) == 0 && Painter.pen.background == cell.background)
        return Painter.pen;
    return {cell.attributes & ShownAttributes, Painter.colours ? cell.foreground : -1,
            Painter.colours ? cell.background : -1};
}

void AppendIf(std::string& out, const char* capability) {
    if (capability != nullptr) out += Padded(capability);
}

void SetPen(std::string& out, const Pen& wanted) {
    if (wanted == Painter.pen) return;
    const Strings& s = Painter.strings;
    const PaintAttributes removed = Painter.pen.attributes & ~wanted.attributes;
    if ((removed & ~PaintLineDrawing) != 0 && s.normal != nullptr) {
        out += Padded(s.normal);  // the only way to turn attributes off; it turns everything off
        Painter.pen = Pen{};
    } else if ((removed & PaintLineDrawing) != 0) {
        AppendIf(out, s.lineDrawingOff);
        Painter.pen.attributes &= ~PaintLineDrawing;
    }
    const PaintAttributes added = wanted.attributes & ~Painter.pen.attributes;
    if ((added & PaintBold) != 0) AppendIf(out, s.bold);
    if ((added & PaintDim) != 0) AppendIf(out, s.dim);
    if ((added & PaintUnderline) != 0) AppendIf(out, s.underline);
    if ((added & PaintBlink) != 0) AppendIf(out, s.blink);
    if ((added & PaintReverse) != 0) AppendIf(out, s.reverse);
    if ((added & PaintLineDrawing) != 0) AppendIf(out, s.lineDrawingOn);
    if (wanted.foreground >= 0 && wanted.foreground != Painter.pen.foreground && s.foreground != nullptr)
        out += Format(s.foreground, wanted.foreground);
    if (wanted.background >= 0 && wanted.background != Painter.pen.background && s.background != nullptr)
        out += Format(s.background, wanted.background);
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
    std::string best = Format(s.cursorAddress, terminalRow, terminalColumn);
    const auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    bool writeOver = false;
    if (Painter.cursorKnown && Painter.cursorRow == terminalRow) {
        if (s.columnAddress != nullptr) consider(Format(s.columnAddress, terminalColumn));
        if (terminalColumn == 0 && s.carriageReturn != nullptr) consider(Padded(s.carriageReturn));
        if (terminalColumn > Painter.cursorColumn) {
            if (s.parmRight != nullptr) consider(Format(s.parmRight, terminalColumn - Painter.cursorColumn));
            if (const auto bytes = WriteOverBytes(row, column); bytes && *bytes < best.size()) writeOver = true;
        }
    }
    if (writeOver) {
        for (int cell = Painter.cursorColumn - Painter.left; cell < column; ++cell)
            AppendGlyph(out, Painter.shown[row][cell]);
    } else {
        out += best;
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

void ForgetShownKeys() { ShownKeys.valid.fill(false); }

const RowKeys& KeysOfShownRows() {
    for (int row = 0; row < Painter.rows; ++row)
        if (!ShownKeys.valid[row]) {
            ShownKeys.keys[row] = KeyOfRow(Painter.shown, row, true);
            ShownKeys.valid[row] = true;
        }
    return ShownKeys.keys;
}

RowKeys KeysOfRows(const PaintedScreen& screen, bool checkKnown) {
    RowKeys keys{};
    for (int row = 0; row < Painter.rows; ++row) keys[row] = KeyOfRow(screen, row, checkKnown);
    return keys;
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
        out += Format(s.scrollRegion, regionTop, regionBottom);
        Painter.regionTop = regionTop;
        Painter.regionBottom = regionBottom;
        Painter.cursorKnown = false;  // setting the region homes the cursor
    }
    const int count = scroll.rows > 0 ? scroll.rows : -scroll.rows;
    // Scrolling needs the cursor on the region's edge row, in any column.
    const auto moveToRow = [&](int row) {
        if (s.rowAddress != nullptr && !(Painter.cursorKnown && Painter.cursorRow == Painter.top + row)) {
            const std::string address = Format(s.rowAddress, Painter.top + row);
            if (!Painter.cursorKnown || address.size() < Format(s.cursorAddress, Painter.top + row, 0).size()) {
                out += address;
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
        if (count > 1 && s.parmIndex != nullptr)
            out += Format(s.parmIndex, count);
        else
            for (int i = 0; i < count; ++i) out += Padded(s.scrollForward);
    } else {
        moveToRow(scroll.top);
        if (count > 1 && s.parmReverse != nullptr)
            out += Format(s.parmReverse, count);
        else
            for (int i = 0; i < count; ++i) out += Padded(s.scrollReverse);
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
    if (s.clearToEnd == nullptr || !rest.blanks) return false;
    if (!s.backgroundErase && first.background >= 0) return false;
    const bool surroundRight = Painter.left + PaintedColumns < Painter.terminalColumns;
    if (surroundRight && !SameLook(first, Painter.blank)) return false;
    if (rest.changed < MinClearedCells) return false;
    MoveTo(out, row, column);
    SetPen(out, PenFor(first));
    out += Padded(s.clearToEnd);
    for (int cell = column; cell < PaintedColumns; ++cell) {
        Painter.shown[row][cell] = wanted[row][cell];
        Painter.known[row][cell] = true;
    }
    return true;
}

// How many cells from `column` on the row repeats the same cell, and
// stays clear of the terminal's last cell where writing it would scroll.
int RunLength(const PaintedScreen& wanted, int row, int column) {
    int end = column + 1;
    while (end < PaintedColumns && wanted[row][end] == wanted[row][column]) ++end;
    const bool lastRow = Painter.top + row == Painter.terminalRows - 1;
    if (lastRow && Painter.strings.wrapsAtLastColumn && Painter.left + end == Painter.terminalColumns) --end;
    return end - column;
}

// The glyph and then the repeat string for the rest of the run, when that is
// shorter than the glyphs: for ASCII only. The capability takes its glyph as one byte, so it
// is formatted with a probe byte, which the glyph's own bytes then replace.
bool RepeatGlyph(std::string& out, const PaintedCell& cell, int count) {
    const Strings& s = Painter.strings;
    if (s.repeat == nullptr || count < 2) return false;
    const std::string probe = Format(s.repeat, RepeatProbe, count);
    if (probe.empty() || probe[0] != RepeatProbe) return false;
    std::string glyph;
    AppendGlyph(glyph, cell);
    // Some terminals (tmux among them) repeat only a character of one byte.
    if (glyph.size() != 1) return false;
    if (probe.size() - 1 >= glyph.size() * static_cast<std::size_t>(count - 1)) return false;
    out += glyph;
    out.append(probe, 1);
    return true;
}

bool NeedsPainting(const PaintedScreen& wanted, int row, int column) {
    if (Painter.known[row][column] && SameLook(Painter.shown[row][column], wanted[row][column])) return false;
    // Writing the terminal's last cell would scroll it on such a terminal.
    const bool lastCell =
        Painter.top + row == Painter.terminalRows - 1 && Painter.left + column == Painter.terminalColumns - 1;
    return !(lastCell && Painter.strings.wrapsAtLastColumn);
}

// The first column of `row` to paint, or -1.
int FirstChange(const PaintedScreen& wanted, int row) {
    for (int column = 0; column < PaintedColumns; ++column)
        if (NeedsPainting(wanted, row, column)) return column;
    return -1;
}

std::size_t PenChangeBytes(const Pen& wanted) {
    const Pen before = Painter.pen;
    std::string scratch;
    SetPen(scratch, wanted);
    Painter.pen = before;
    return scratch.size();
}

void PaintRow(std::string& out, const PaintedScreen& wanted, int row) {
    // From the right: whether the rest of the row is blanks of one
    // background, and how many of its cells change (the cells to the right
    // of the one being painted are not touched before it).
    std::array<RowRest, PaintedColumns + 1> rest{};
    rest[PaintedColumns].blanks = true;
    for (int column = PaintedColumns - 1; column >= 0; --column) {
        const PaintedCell& cell = wanted[row][column];
        const bool sameBackground = column == PaintedColumns - 1 || wanted[row][column + 1].background == cell.background;
        rest[column].blanks = IsBlank(cell) && rest[column + 1].blanks && sameBackground;
        const bool changes = !Painter.known[row][column] || !SameLook(Painter.shown[row][column], cell);
        rest[column].changed = rest[column + 1].changed + (changes ? 1 : 0);
    }
    for (int column = 0; column < PaintedColumns; ++column) {
        if (!NeedsPainting(wanted, row, column)) continue;
        const PaintedCell& cell = wanted[row][column];
        if (ClearRestOfRow(out, wanted, row, column, rest[column])) return;
        MoveTo(out, row, column);
        SetPen(out, PenFor(cell));
        const int run = RunLength(wanted, row, column);
        const int count = RepeatGlyph(out, cell, run) ? run : 1;
        if (count == 1) AppendGlyph(out, cell);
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
    std::destroy_at(&Painter);
    std::construct_at(&Painter);
    Formatted.clear();
    ForgetShownKeys();
    Strings& s = Painter.strings;
    s.cursorAddress = String("cup");
    s.columnAddress = String("hpa");
    s.rowAddress = String("vpa");
    s.parmRight = String("cuf");
    s.carriageReturn = String("cr");
    s.scrollRegion = String("csr");
    s.scrollForward = String("ind");
    s.parmIndex = String("indn");
    s.scrollReverse = String("ri");
    s.parmReverse = String("rin");
    s.normal = String("sgr0");
    s.bold = String("bold");
    s.dim = String("dim");
    s.underline = String("smul");
    s.blink = String("blink");
    s.reverse = String("rev");
    s.lineDrawingOn = String("smacs");
    s.lineDrawingOff = String("rmacs");
    s.foreground = String("setaf");
    s.background = String("setab");
    s.clearToEnd = String("el");
    s.clearScreen = String("clear");
    s.repeat = String("rep");
    s.backgroundErase = Flag("bce");
    s.wrapsAtLastColumn = Flag("am") && !Flag("xenl");
    // Scrolling needs the region and both directions.
    if (s.scrollForward == nullptr || s.scrollReverse == nullptr) s.scrollRegion = nullptr;
    if (const char* pairs = String("acsc"); pairs != nullptr && s.lineDrawingOn != nullptr)
        for (; pairs[0] != 0 && pairs[1] != 0; pairs += 2)
            if (static_cast<unsigned char>(pairs[0]) < AsciiCodes) s.lineDrawing[static_cast<unsigned char>(pairs[0])] = pairs[1];
    Painter.colours = colours && s.foreground != nullptr && s.background != nullptr;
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

std::string PaintBytes(const PaintedScreen& wanted, bool placeCursor, int cursorRow, int cursorColumn) {
    std::string out;
    // Rows are told apart by their hashes first: a row whose hash is the
    // one shown there is compared whole once, and nothing in it is painted.
    const RowKeys wantedKeys = KeysOfRows(wanted, false);
    RowKeys shownKeys{};
    if (!Painter.allBlank) {
        // The rows moved keep their keys; those scrolled in are keyed anew.
        if (Painter.strings.scrollRegion != nullptr)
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
    if (s.clearScreen != nullptr) out += Padded(s.clearScreen);
    // A clear leaves the cursor at home.
    Painter.cursorKnown = s.clearScreen != nullptr;
    Painter.cursorRow = Painter.cursorColumn = 0;
    if (s.clearScreen != nullptr && (!coloured || s.backgroundErase)) return out;
    // The terminal erases in its own colours (or cannot erase): blanks in
    // the pen's background over every cell around the screen, short of a
    // last cell that scrolls; the screen's own cells are left to the frame.
    const auto blanks = [&](int row, int column, int count) {
        if (count <= 0) return;
        out += Format(s.cursorAddress, row, column);
        const std::string repeated = s.repeat != nullptr ? Format(s.repeat, ' ', count) : std::string();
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
        out += Format(Painter.strings.cursorAddress, top + line, (Painter.terminalColumns - length) / 2);
        out.append(lines[line], 0, static_cast<std::size_t>(length));
    }
    Painter.cursorKnown = false;
    if (!(Painter.pen == Pen{}) && Painter.strings.normal != nullptr) out += Padded(Painter.strings.normal);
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
    if (!(Painter.pen == Pen{}) && Painter.strings.normal != nullptr) out += Padded(Painter.strings.normal);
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
