// pty_driver: korvandel and a pager side by side on the same 80x25
// pseudo-terminal, as a person at a terminal feels them. Each program is
// started on its own pty, given the same keys, and every byte it writes is
// recorded with its time and fed to a terminal emulator, so that the screen
// after each move is known; the process's own count of write calls
// (/proc/PID/io, syscw) is read before and after each move, and its peak
// memory comes from wait4 when it ends.
//
// Printed: one tab-separated row per figure (the median of the runs):
//   figure  korvandel  pager  floor
// where the floor is the least a move can cost: the bytes of the cells that
// change (their characters in UTF-8 and the fewest SGR colour changes)
// plus the fewest bytes to scroll, cursor movement not counted; rows
// scrolled in and a cleared screen take the background they need most, as
// on a terminal that erases in the pen's colour.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int TerminalRows = 25;
constexpr int TerminalColumns = 80;
constexpr int TerminalCells = TerminalRows * TerminalColumns;
constexpr const char* TerminalType = "xterm-256color";

// A program is done drawing when it has written nothing for this long; a
// burst (one shown frame) ends at a gap of at least BurstGap.
constexpr auto QuietTime = std::chrono::milliseconds(400);
constexpr auto BurstGap = std::chrono::milliseconds(4);
constexpr auto StartTimeout = std::chrono::seconds(10);
constexpr auto MoveTimeout = std::chrono::seconds(30);
constexpr std::size_t ReadChunk = 65536;
constexpr int DefaultRuns = 5;
constexpr std::size_t ClearBytes = 4;  // ESC [ 2 J

using Clock = std::chrono::steady_clock;

// The keys as xterm sends them in application cursor mode, which both
// programs switch on.
constexpr const char* KeyDown = "\x1bOB";
constexpr const char* KeyUp = "\x1bOA";
constexpr const char* KeyPageDown = "\x1b[6~";
constexpr const char* KeyEnd = "\x1bOF";
constexpr const char* KeyHome = "\x1bOH";

struct Move {
    const char* name;
    const char* keys;
    bool measured;  // false: only brings the program where the next move starts
};

// From the top: one row down and back, a page down, back to the top, to the
// bottom and to the top again.
constexpr Move Moves[] = {
    {"Down", KeyDown, true},  {"Up", KeyUp, true},        {"Page Down", KeyPageDown, true},
    {"Home", KeyHome, false}, {"End from the top", KeyEnd, true}, {"Home from the bottom", KeyHome, true},
};

struct Pen {
    std::int32_t foreground = -1;  // -1 the default, 0..255 an index, 0x1000000|RGB a direct colour
    std::int32_t background = -1;
    bool bold = false, blink = false, reverse = false, underline = false, italic = false;
    bool operator==(const Pen&) const = default;
};

struct Cell {
    std::array<std::uint32_t, VTERM_MAX_CHARS_PER_CELL> chars{};
    Pen pen;
    bool operator==(const Cell&) const = default;
};

using Screen = std::array<Cell, TerminalCells>;

struct Burst {
    Clock::time_point end;
    std::string bytes;
    Screen screen;  // as the terminal shows it after the burst
    Pen pen;        // and the pen it draws in then
};

struct Session {
    pid_t pid = -1;
    int master = -1;
    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    Clock::time_point started;
};

// ---- the terminal ------------------------------------------------------

void AnswerTerminal(const char* bytes, std::size_t length, void* user) {
    const int master = *static_cast<int*>(user);
    [[maybe_unused]] const ssize_t written = write(master, bytes, length);
}

std::int32_t ColourNumber(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return 0x1000000 | colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

Pen ReadPen(const Session& session) {
    const VTermState* state = vterm_obtain_state(session.terminal);
    VTermValue value{};
    Pen pen;
    const auto flag = [&](VTermAttr attribute) {
        vterm_state_get_penattr(state, attribute, &value);
        return value.boolean != 0;
    };
    pen.bold = flag(VTERM_ATTR_BOLD);
    pen.blink = flag(VTERM_ATTR_BLINK);
    pen.reverse = flag(VTERM_ATTR_REVERSE);
    pen.italic = flag(VTERM_ATTR_ITALIC);
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
    pen.underline = value.number != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    pen.foreground = ColourNumber(value.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    pen.background = ColourNumber(value.color, false);
    return pen;
}

Screen ReadScreen(const Session& session) {
    Screen screen;
    for (int row = 0; row < TerminalRows; ++row)
        for (int column = 0; column < TerminalColumns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(session.screen, VTermPos{row, column}, &cell);
            Cell& out = screen[row * TerminalColumns + column];
            std::copy(std::begin(cell.chars), std::end(cell.chars), out.chars.begin());
            out.pen = {ColourNumber(cell.fg, true), ColourNumber(cell.bg, false), cell.attrs.bold != 0,
                       cell.attrs.blink != 0,       cell.attrs.reverse != 0,      cell.attrs.underline != 0,
                       cell.attrs.italic != 0};
        }
    return screen;
}

std::optional<Session> StartSession(const std::vector<std::string>& command) {
    Session session;
    winsize size{};
    size.ws_row = TerminalRows;
    size.ws_col = TerminalColumns;
    session.started = Clock::now();
    session.pid = forkpty(&session.master, nullptr, nullptr, &size);
    if (session.pid < 0) return std::nullopt;
    if (session.pid == 0) {
        setenv("TERM", TerminalType, 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LINES");
        unsetenv("COLUMNS");
        unsetenv("COLORTERM");
        unsetenv("LESS");
        unsetenv("LESSOPEN");
        unsetenv("LESSCLOSE");
        setenv("LESSHISTFILE", "-", 1);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    session.terminal = vterm_new(TerminalRows, TerminalColumns);
    vterm_set_utf8(session.terminal, 1);
    session.screen = vterm_obtain_screen(session.terminal);
    vterm_screen_enable_altscreen(session.screen, 1);
    vterm_screen_reset(session.screen, 1);
    vterm_output_set_callback(session.terminal, AnswerTerminal, &session.master);
    return session;
}

// The process's write calls so far; -1 when the kernel does not say.
long WriteCalls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

// Reads until the program has been quiet for QuietTime, in bursts.
std::vector<Burst> ReadUntilQuiet(Session& session, Clock::duration timeout) {
    std::vector<Burst> bursts;
    const Clock::time_point deadline = Clock::now() + timeout;
    Clock::time_point lastByte = Clock::now();
    std::vector<char> chunk(ReadChunk);
    bool open = false;  // a burst is being read
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        const auto quietLeft = QuietTime - (now - lastByte);
        if (quietLeft <= Clock::duration::zero() && !bursts.empty()) break;
        const auto wait = open ? BurstGap : std::max<Clock::duration>(quietLeft, BurstGap);
        pollfd poller{session.master, POLLIN, 0};
        const int ready = poll(&poller, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
        if (ready <= 0 || (poller.revents & POLLIN) == 0) {
            if (open) {
                bursts.back().screen = ReadScreen(session);
                bursts.back().pen = ReadPen(session);
                open = false;
            }
            if ((poller.revents & (POLLHUP | POLLERR)) != 0) break;
            continue;
        }
        const ssize_t got = read(session.master, chunk.data(), chunk.size());
        if (got <= 0) break;
        lastByte = Clock::now();
        if (!open) bursts.emplace_back();
        open = true;
        bursts.back().end = lastByte;
        bursts.back().bytes.append(chunk.data(), static_cast<std::size_t>(got));
        vterm_input_write(session.terminal, chunk.data(), static_cast<std::size_t>(got));
    }
    if (open) {
        bursts.back().screen = ReadScreen(session);
        bursts.back().pen = ReadPen(session);
    }
    return bursts;
}

void SendKeys(const Session& session, const char* keys) {
    [[maybe_unused]] const ssize_t written = write(session.master, keys, std::strlen(keys));
}

// The KiB of the program's own file resident in the process now (the Rss of
// the mappings of that file: its code, read-only data and relocated data).
// -1 when the kernel does not say.
long ProgramFileKib(pid_t pid, const std::string& program) {
    char* resolved = realpath(program.c_str(), nullptr);
    if (resolved == nullptr) return -1;
    const std::string path = resolved;
    std::free(resolved);
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    if (!smaps) return -1;
    long kib = 0;
    bool ours = false;  // the lines since the last mapping's heading are of the program's file
    std::string line;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            if (ours) kib += std::strtol(line.c_str() + 4, nullptr, 10);
        } else if (const std::size_t space = line.find(' '); line.find('-') < space && line.find(':') > space) {
            // A heading, "start-end perms offset device inode [path]", not a "Name: value" line.
            const std::size_t slash = line.find('/');
            ours = slash != std::string::npos && line.compare(slash, std::string::npos, path) == 0;
        }
    }
    return kib;
}

// Ends the program with its own key, then by SIGTERM if it does not go.
// Returns the peak memory in KiB.
long EndSession(Session& session, const char* quitKeys) {
    SendKeys(session, quitKeys);
    rusage usage{};
    int status = 0;
    const Clock::time_point deadline = Clock::now() + StartTimeout;
    std::vector<char> chunk(ReadChunk);
    for (;;) {
        // Keep reading so that the program is never blocked on a full pty.
        while (read(session.master, chunk.data(), chunk.size()) > 0) {
        }
        const pid_t done = wait4(session.pid, &status, WNOHANG, &usage);
        if (done == session.pid) break;
        if (Clock::now() >= deadline) {
            kill(session.pid, SIGTERM);
            wait4(session.pid, &status, 0, &usage);
            break;
        }
        pollfd poller{session.master, POLLIN, 0};
        poll(&poller, 1, 10);
    }
    close(session.master);
    vterm_free(session.terminal);
    return usage.ru_maxrss;
}

// ---- the floor ---------------------------------------------------------

std::size_t DecimalLength(long value) { return std::to_string(value).size(); }

std::size_t Utf8Length(std::uint32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

std::size_t CharacterBytes(const Cell& cell) {
    if (cell.chars[0] == 0) return 1;  // an empty cell is written as a space
    std::size_t bytes = 0;
    for (const std::uint32_t code : cell.chars) {
        if (code == 0) break;
        bytes += Utf8Length(code);
    }
    return bytes;
}

// The SGR parameters that select a colour: 3N / 9N / 38;5;N / 38;2;R;G;B.
std::size_t ColourParameterLength(std::int32_t colour, bool foreground) {
    if (colour < 0) return 2;  // 39 / 49
    if (colour < 8) return 2;
    if (colour < 16) return foreground ? 2 : 3;  // 9N / 10N
    if (colour < 256) return 5 + DecimalLength(colour);
    const int red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
    return 7 + DecimalLength(red) + DecimalLength(green) + DecimalLength(blue);
}

// The shortest SGR sequence from one pen to another: the changed parts
// alone, or a reset and the new pen's non-default parts.
std::size_t PenChangeBytes(const Pen& from, const Pen& to) {
    if (from == to) return 0;
    std::vector<std::size_t> changed, fresh;
    const auto flag = [&](bool a, bool b, std::size_t onLength, std::size_t offLength) {
        if (a != b) changed.push_back(b ? onLength : offLength);
        if (b) fresh.push_back(onLength);
    };
    flag(from.bold, to.bold, 1, 2);
    flag(from.italic, to.italic, 1, 2);
    flag(from.underline, to.underline, 1, 2);
    flag(from.blink, to.blink, 1, 2);
    flag(from.reverse, to.reverse, 1, 2);
    if (from.foreground != to.foreground) changed.push_back(ColourParameterLength(to.foreground, true));
    if (to.foreground >= 0) fresh.push_back(ColourParameterLength(to.foreground, true));
    if (from.background != to.background) changed.push_back(ColourParameterLength(to.background, false));
    if (to.background >= 0) fresh.push_back(ColourParameterLength(to.background, false));
    const auto sum = [](const std::vector<std::size_t>& parameters) {
        std::size_t length = 0;
        for (const std::size_t parameter : parameters) length += parameter;
        return length;
    };
    // ESC [ a ; b m, or a reset as an empty first parameter: ESC [ ; a ; b m (ESC [ m alone).
    const std::size_t changedBytes = 3 + sum(changed) + changed.size() - 1;
    const std::size_t resetBytes = 3 + sum(fresh) + fresh.size();
    return std::min(changedBytes, resetBytes);
}

bool IsBlank(const Cell& cell) {
    return (cell.chars[0] == 0 || cell.chars[0] == ' ') && !cell.pen.underline && !cell.pen.reverse;
}

// The pen `cell` needs, given the pen in use: a blank needs only its
// background, so it keeps the foreground in use.
Pen PenFor(const Cell& cell, const Pen& current) {
    Pen pen = cell.pen;
    if (IsBlank(cell)) {
        pen.foreground = current.foreground;
        pen.bold = current.bold;
        pen.blink = current.blink;
        pen.italic = current.italic;
    }
    return pen;
}

bool SameLook(const Cell& a, const Cell& b) {
    if (IsBlank(a) && IsBlank(b)) return a.pen.background == b.pen.background;
    return a == b;
}

// From the pen in use; without one (a cleared screen), the first changed
// cell's pen is taken as free.
std::size_t PaintBytes(const Screen& shown, std::optional<Pen> pen, const Screen& wanted) {
    std::size_t bytes = 0;
    for (int index = 0; index < TerminalCells; ++index) {
        if (SameLook(shown[index], wanted[index])) continue;
        const Pen needed = pen ? PenFor(wanted[index], *pen) : wanted[index].pen;
        if (pen) bytes += PenChangeBytes(*pen, needed);
        bytes += CharacterBytes(wanted[index]);
        pen = needed;
    }
    return bytes;
}

// A blank in the background most of `screen`'s cells in rows first..last
// have: what a terminal that erases in the pen's colour (bce) can clear or
// scroll in for the price of choosing the pen.
Cell MostCommonBlank(const Screen& screen, int first, int last) {
    std::map<std::int32_t, int> counts;
    for (int index = first * TerminalColumns; index < (last + 1) * TerminalColumns; ++index)
        ++counts[screen[index].pen.background];
    Cell blank;
    int best = 0;
    for (const auto& [background, count] : counts)
        if (count > best) blank.pen.background = background, best = count;
    return blank;
}

// `shown` with rows top..bottom scrolled up by `count` rows (down when
// negative); the rows scrolled in are blank in the colour `wanted` has most there.
Screen Scrolled(const Screen& shown, const Screen& wanted, int top, int bottom, int count) {
    Screen result = shown;
    const int firstNew = count > 0 ? bottom - count + 1 : top, lastNew = count > 0 ? bottom : top - count - 1;
    const Cell blank = MostCommonBlank(wanted, firstNew, lastNew);
    for (int row = top; row <= bottom; ++row) {
        const int from = row + count;
        for (int column = 0; column < TerminalColumns; ++column)
            result[row * TerminalColumns + column] =
                from >= top && from <= bottom ? shown[from * TerminalColumns + column] : blank;
    }
    return result;
}

bool RowsEqual(const Screen& a, int rowA, const Screen& b, int rowB) {
    for (int column = 0; column < TerminalColumns; ++column)
        if (!SameLook(a[rowA * TerminalColumns + column], b[rowB * TerminalColumns + column])) return false;
    return true;
}

// Set the region (unless it is the whole screen) and scroll it: ESC [ t ; b r, ESC [ n S.
std::size_t ScrollBytes(int top, int bottom, int count) {
    const bool whole = top == 0 && bottom == TerminalRows - 1;
    const std::size_t region = whole ? 0 : 4 + DecimalLength(top + 1) + DecimalLength(bottom + 1);
    const int rows = std::abs(count);
    return region + 3 + (rows == 1 ? 0 : DecimalLength(rows));
}

// The least bytes that turn `shown` into `wanted`: paint only, or scroll a
// region first. The regions tried are the runs of rows that a scroll by
// `count` would bring into place, and the whole screen.
std::size_t FloorBytes(const Screen& shown, std::optional<Pen> pen, const Screen& wanted) {
    std::size_t best = PaintBytes(shown, pen, wanted);
    for (int count = -(TerminalRows - 1); count < TerminalRows; ++count) {
        if (count == 0) continue;
        std::vector<std::pair<int, int>> regions = {{0, TerminalRows - 1}};
        int runStart = -1;
        for (int row = 0; row <= TerminalRows; ++row) {
            const int from = row + count;
            const bool lands =
                row < TerminalRows && from >= 0 && from < TerminalRows && RowsEqual(wanted, row, shown, from);
            if (lands && runStart < 0) runStart = row;
            if (!lands && runStart >= 0) {
                const int last = row - 1;
                regions.emplace_back(count > 0 ? runStart : runStart + count, count > 0 ? last + count : last);
                runStart = -1;
            }
        }
        for (const auto& [top, bottom] : regions) {
            if (bottom - top < std::abs(count)) continue;
            const std::size_t bytes = ScrollBytes(top, bottom, count) + PaintBytes(Scrolled(shown, wanted, top, bottom, count), pen, wanted);
            best = std::min(best, bytes);
        }
    }
    return best;
}

// ---- one run -------------------------------------------------------------

struct MoveFigures {
    double bytes = 0, writes = 0, floor = 0, frames = 0;
    double worstFrameRatio = 0;  // the largest bytes/floor of its frames
    double seconds = 0;
};

struct RunFigures {
    double firstScreenSeconds = 0, firstScreenBytes = 0, firstScreenWrites = 0, firstScreenFloor = 0;
    double peakKib = 0;
    double fileKib = -1;  // of the program's own file, at the first screen
    std::map<std::string, MoveFigures> moves;
};

std::size_t TotalBytes(const std::vector<Burst>& bursts) {
    std::size_t bytes = 0;
    for (const Burst& burst : bursts) bytes += burst.bytes.size();
    return bytes;
}

// With --start-only, only the first screen and the memory (the moves are
// not typed): for a program run under a counting tool, or the floor program.
bool StartOnly = false;
// With --first-moves N, only the first N moves are typed (the first is Down):
// a count with one move, less the count with none, is that move's.
int MovesLimit = -1;
// With --floor-program PATH, that program's first screen is timed in turn
// with the others, and its median is the floor of the first screen's time.
std::vector<RunFigures> FloorRuns;

// With --dump DIR, the bytes of the last run's first screen and moves go to DIR/LABEL-MOVE.
std::string DumpDirectory;

void DumpBytes(const char* label, const char* move, const std::vector<Burst>& bursts) {
    if (DumpDirectory.empty()) return;
    std::string name = DumpDirectory + "/" + label + "-" + move + ".bytes";
    std::replace(name.begin() + static_cast<long>(DumpDirectory.size()) + 1, name.end(), ' ', '-');
    std::ofstream file(name, std::ios::binary);
    for (const Burst& burst : bursts) file << burst.bytes;
}

std::optional<RunFigures> RunOnce(const char* label, const std::vector<std::string>& command, const char* quitKeys) {
    auto session = StartSession(command);
    if (!session) return std::nullopt;
    RunFigures figures;
    const std::vector<Burst> start = ReadUntilQuiet(*session, StartTimeout);
    if (start.empty()) {
        EndSession(*session, quitKeys);
        return std::nullopt;
    }
    DumpBytes(label, "first screen", start);
    figures.firstScreenSeconds = std::chrono::duration<double>(start.back().end - session->started).count();
    figures.firstScreenBytes = static_cast<double>(TotalBytes(start));
    figures.firstScreenWrites = static_cast<double>(WriteCalls(session->pid));
    figures.fileKib = static_cast<double>(ProgramFileKib(session->pid, command.front()));
    Screen shown = start.back().screen;
    Pen pen = start.back().pen;
    // From a screen cleared in the colour it has most (ESC [ 2 J).
    Screen cleared;
    cleared.fill(MostCommonBlank(shown, 0, TerminalRows - 1));
    figures.firstScreenFloor = static_cast<double>(ClearBytes + FloorBytes(cleared, std::nullopt, shown));
    int movesTyped = 0;
    for (const Move& move : Moves) {
        if (StartOnly || (MovesLimit >= 0 && movesTyped++ >= MovesLimit)) break;
        const long writesBefore = WriteCalls(session->pid);
        const Clock::time_point sent = Clock::now();
        SendKeys(*session, move.keys);
        const std::vector<Burst> bursts = ReadUntilQuiet(*session, MoveTimeout);
        const long writesAfter = WriteCalls(session->pid);
        if (bursts.empty()) continue;
        DumpBytes(label, move.name, bursts);
        MoveFigures& out = figures.moves[move.name];
        out.bytes = static_cast<double>(TotalBytes(bursts));
        out.writes = static_cast<double>(writesAfter - writesBefore);
        out.frames = static_cast<double>(bursts.size());
        out.seconds = std::chrono::duration<double>(bursts.back().end - sent).count();
        out.floor = static_cast<double>(FloorBytes(shown, pen, bursts.back().screen));
        Screen frameStart = shown;
        Pen framePen = pen;
        for (const Burst& burst : bursts) {
            const auto floor = static_cast<double>(FloorBytes(frameStart, framePen, burst.screen));
            if (floor > 0) out.worstFrameRatio = std::max(out.worstFrameRatio, static_cast<double>(burst.bytes.size()) / floor);
            frameStart = burst.screen;
            framePen = burst.pen;
        }
        shown = bursts.back().screen;
        pen = bursts.back().pen;
    }
    figures.peakKib = static_cast<double>(EndSession(*session, quitKeys));
    return figures;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One figure: the medians, and where the target stands ("-" where there is none).
struct Figure {
    std::string name;
    double ours = 0, theirs = -1, floor = -1;
    std::string target;
    int met = -1;  // 1 met, 0 missed, -1 no target
};

void PrintFigure(const Figure& figure, const char* format) {
    const auto value = [&](double number) {
        if (number < 0) return std::string("-");
        char text[32];
        std::snprintf(text, sizeof text, format, number);
        return std::string(text);
    };
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", figure.name.c_str(), value(figure.ours).c_str(),
                value(figure.theirs).c_str(), value(figure.floor).c_str(), figure.target.empty() ? "-" : figure.target.c_str(),
                figure.met < 0 ? "-" : figure.met ? "met" : "missed");
}

template <typename Pick>
double MedianOf(const std::vector<RunFigures>& runs, Pick pick) {
    std::vector<double> values;
    for (const RunFigures& run : runs)
        if (const auto value = pick(run)) values.push_back(*value);
    return values.empty() ? -1 : Median(values);
}

int Met(bool condition) { return condition ? 1 : 0; }

// With --label TEXT the moves' figures are named "TEXT Down: ...", and with
// --moves-only the first screen's and the memory's are left out (a second
// run of the same program at another speed).
std::string Label;
bool MovesOnly = false;

void PrintFigures(const std::vector<RunFigures>& ours, const std::vector<RunFigures>& theirs) {
    const bool paired = !theirs.empty();
    const auto both = [&](auto pick) { return std::pair{MedianOf(ours, pick), paired ? MedianOf(theirs, pick) : -1.0}; };
    if (!MovesOnly) {
    std::printf("figure\tkorvandel\tless -R\tfloor\ttarget\tstands\n");

    auto [seconds, pagerSeconds] = both([](const RunFigures& r) { return std::optional(r.firstScreenSeconds); });
    const double floorSeconds = FloorRuns.empty() ? -1 : MedianOf(FloorRuns, [](const RunFigures& r) {
        return std::optional(r.firstScreenSeconds);
    });
    PrintFigure({"first screen: seconds from exec", seconds, pagerSeconds, floorSeconds, "<= 0.9x less",
                 paired ? Met(seconds <= 0.9 * pagerSeconds) : -1},
                "%.4f");
    auto [bytes, pagerBytes] = both([](const RunFigures& r) { return std::optional(r.firstScreenBytes); });
    const double floor = MedianOf(ours, [](const RunFigures& r) { return std::optional(r.firstScreenFloor); });
    PrintFigure({"first screen: bytes", bytes, pagerBytes, floor, "<= less", paired ? Met(bytes <= pagerBytes) : -1}, "%.0f");
    auto [writes, pagerWrites] = both([](const RunFigures& r) { return std::optional(r.firstScreenWrites); });
    PrintFigure({"first screen: write calls", writes, pagerWrites, -1, "1", Met(writes <= 1)}, "%.0f");
    auto [peak, pagerPeak] = both([](const RunFigures& r) { return std::optional(r.peakKib); });
    PrintFigure({"peak memory: KiB", peak, pagerPeak, -1, "<= less", paired ? Met(peak <= pagerPeak) : -1}, "%.0f");
    // What of the program's own file the first screen has mapped: no target,
    // part of the memory above (the kernel maps a file 64 KB around each page used).
    auto [fileKib, pagerFileKib] = both([](const RunFigures& r) {
        return r.fileKib >= 0 ? std::optional(r.fileKib) : std::nullopt;
    });
    PrintFigure({"first screen: own file KiB", fileKib, pagerFileKib, -1, "", -1}, "%.0f");
    }

    for (const Move& move : Moves) {
        if (!move.measured || StartOnly) continue;
        const std::string name = move.name;
        const std::string shownName = Label.empty() ? name : Label + " " + name;
        const auto field = [&](double MoveFigures::*member) {
            return [&name, member](const RunFigures& r) -> std::optional<double> {
                const auto found = r.moves.find(name);
                if (found == r.moves.end()) return std::nullopt;
                return found->second.*member;
            };
        };
        const bool oneRow = name == "Down" || name == "Up";
        auto [moveBytes, pagerMoveBytes] = both(field(&MoveFigures::bytes));
        const double moveFloor = MedianOf(ours, field(&MoveFigures::floor));
        std::string target = "<= less";
        int met = paired ? Met(moveBytes <= pagerMoveBytes) : -1;
        if (oneRow) {
            target += ", <= 1.5x floor";
            met = (met != 0) && moveBytes <= 1.5 * moveFloor;
        }
        PrintFigure({shownName + ": bytes", moveBytes, pagerMoveBytes, moveFloor, target, met}, "%.0f");
        auto [moveWrites, pagerMoveWrites] = both(field(&MoveFigures::writes));
        auto [frames, pagerFrames] = both(field(&MoveFigures::frames));
        PrintFigure({shownName + ": frames shown", frames, pagerFrames, -1, "", -1}, "%.0f");
        PrintFigure({shownName + ": write calls", moveWrites, pagerMoveWrites, -1, "1 a frame", Met(moveWrites <= frames)}, "%.0f");
        auto [ratio, pagerRatio] = both(field(&MoveFigures::worstFrameRatio));
        PrintFigure({shownName + ": worst frame / its floor", ratio, pagerRatio, -1, "<= 1.5", Met(ratio <= 1.5)}, "%.2f");
        auto [moveSeconds, pagerMoveSeconds] = both(field(&MoveFigures::seconds));
        PrintFigure({shownName + ": seconds to the last byte", moveSeconds, pagerMoveSeconds, -1, "", -1}, "%.3f");
    }
}

int Usage() {
    std::fputs("usage: pty_driver [--runs N] [--label TEXT] [--moves-only] [--start-only] [--first-moves N] [--quit KEYS]\n"
               "                  [--dump DIR] [--pager-document FILE] [--floor-program PATH] [--] KORVANDEL [ARG ...]\n"
               "runs KORVANDEL and, with --pager-document, /usr/bin/less -R FILE on an 80x25 pty\n",
               stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = DefaultRuns;
    std::string document;
    std::string floorProgram;
    std::string quitKeys = "\x1b";
    int index = 1;
    for (; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--runs" && index + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++index]));
        } else if (option == "--label" && index + 1 < argc) {
            Label = argv[++index];
        } else if (option == "--moves-only") {
            MovesOnly = true;
        } else if (option == "--dump" && index + 1 < argc) {
            DumpDirectory = argv[++index];
        } else if (option == "--pager-document" && index + 1 < argc) {
            document = argv[++index];
        } else if (option == "--floor-program" && index + 1 < argc) {
            floorProgram = argv[++index];
        } else if (option == "--start-only") {
            StartOnly = true;
        } else if (option == "--first-moves" && index + 1 < argc) {
            MovesLimit = std::max(0, std::atoi(argv[++index]));
        } else if (option == "--quit" && index + 1 < argc) {
            quitKeys = argv[++index];
        } else if (option == "--") {
            ++index;
            break;
        } else if (option.starts_with("--")) {
            return Usage();
        } else {
            break;
        }
    }
    if (index >= argc) return Usage();
    const std::vector<std::string> korvandel(argv + index, argv + argc);
    const std::vector<std::string> pager = {"/usr/bin/less", "-R", document};

    std::vector<RunFigures> ours, theirs;
    for (int run = 0; run < runs; ++run) {
        // In turn, so that a machine slowing down weighs on both alike.
        if (auto figures = RunOnce("korvandel", korvandel, quitKeys.c_str())) ours.push_back(*figures);
        if (!document.empty())
            if (auto figures = RunOnce("less", pager, "q")) theirs.push_back(*figures);
        if (!floorProgram.empty()) {
            const bool startOnly = StartOnly;
            StartOnly = true;
            // The floor program reads a line: its terminal keeps its cooked modes.
            if (auto figures = RunOnce("floor", {floorProgram}, "\r")) FloorRuns.push_back(*figures);
            StartOnly = startOnly;
        }
    }
    if (ours.empty()) {
        std::fprintf(stderr, "pty_driver: %s showed nothing\n", korvandel[0].c_str());
        return 1;
    }
    PrintFigures(ours, theirs);
    return 0;
}
