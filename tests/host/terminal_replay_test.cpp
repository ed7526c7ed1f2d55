// korvandel's whole output, for a long key script, replayed on a terminal
// emulator (libvterm), for each terminal type and with and without UTF-8:
// after every key the emulator's screen must be the model's, as
// korvandel-sim gives it, cell for cell: the glyph (or its fallback picture
// without UTF-8), the colours the depth can show, bold, underline and
// reverse video. The emulator's own colours are not black, and it erases as
// the description says: in the pen's background with bce, in its own
// colours without. On 24 and 23 rows the screen is the model's without its
// empty rows 24, then 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/colour.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/video.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tests/host/pty_run.h"
#include "tests/host/text_rows.h"

#include <vterm.h>
// Last: the description's capability macros (bell, lines, columns, ...)
// would rename fields in the headers before.
#include <curses.h>
#include <term.h>

namespace fs = std::filesystem;

namespace {

using host::AttributeColours;
using host::ColourDepth;
using tests::Columns;
using tests::PtyRun;
using tests::Rows;

constexpr int FrameBytes = Columns * Rows * 2;
constexpr std::uint8_t TextMode = 3;
constexpr int Unknown = -2;  // a colour the emulator holds as neither index nor RGB

// One key typed into the pty, and its name in korvandel-sim's script.
struct Key {
    const char* bytes;
    const char* simName;
};
// Down by both ways, a page, the end and back, by sequences and by the
// upper-case letters that share the keys' codes.
constexpr Key Script[] = {
    {"P", "P"},         {"\x1b[B", "Down"}, {"Q", "Q"}, {"\x1b[6~", "PgDn"}, {"H", "H"},
    {"O", "O"},         {"\x1b[A", "Up"},   {"I", "I"}, {"G", "G"},          {"Q", "Q"},
    {"\x1b[5~", "PgUp"}, {"P", "P"},
};

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The model's screen after the script's first `keys` keys: korvandel-sim's
// last frame, the screen the program then waits on.
const std::string& ModelFrame(int keys) {
    static std::map<int, std::string> frames;
    if (const auto found = frames.find(keys); found != frames.end()) return found->second;
    std::string script;
    for (int key = 0; key < keys; ++key) script += std::string(key > 0 ? " " : "") + Script[key].simName;
    const fs::path file = fs::temp_directory_path() / ("korvandel-replay-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(keys));
    const std::string command = std::string(KORVANDEL_SIM) + " --keys '" + script + "' --frames '" + file.string() +
                                "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    const std::string bytes = ReadText(file);
    fs::remove(file);
    return frames[keys] = bytes.size() >= FrameBytes ? bytes.substr(bytes.size() - FrameBytes) : std::string();
}

struct TerminalCase {
    const char* type;
    ColourDepth depth;
    bool utf8;
    int rows = Rows;
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
    *out << c.type << (c.utf8 ? " UTF-8" : " C") << " " << c.rows << " rows";
}

// The model's rows (from 1) a terminal of `rows` rows leaves out: the frame's empty ones.
std::vector<int> LeftOutRows(int rows) {
    if (rows == 24) return {24};
    if (rows == 23) return {2, 24};
    return {};
}

// What the description says about what the emulator will show.
struct Description {
    bool ansiLineDrawing = false;  // smacs designates the DEC set (ESC ( 0), as the emulator knows it
    std::map<char, char> lineDrawingLetters;  // acsc: the letter sent for each line-drawing glyph
    bool bold = false, underline = false, reverse = false;
    bool backgroundErase = false;  // bce: erasing takes the pen's background
};

Description Describe(const char* type) {
    Description description;
    const int null = open("/dev/null", O_WRONLY);
    int error = 0;
    const bool loaded = setupterm(type, null, &error) == OK;
    close(null);
    if (!loaded) return description;
    const auto has = [](const char* name) {
        const char* value = tigetstr(name);
        return value != nullptr && value != reinterpret_cast<char*>(-1);
    };
    description.ansiLineDrawing = has("smacs") && std::string(tigetstr("smacs")).rfind("\x1b(0", 0) == 0;
    if (has("acsc"))
        for (const char* pair = tigetstr("acsc"); pair[0] != 0 && pair[1] != 0; pair += 2)
            description.lineDrawingLetters[pair[0]] = pair[1];
    description.bold = has("bold");
    description.underline = has("smul");
    description.reverse = has("rev");
    description.backgroundErase = tigetflag("bce") > 0;
    return description;
}

// libvterm 0.1 misreads the ISO 8613-6 direct colour with its colour space
// left empty (38:2::r:g:b, which xterm-direct sends); the same colour in
// the form it reads (38;2;r;g;b).
std::string AsEmulatorReadsIt(std::string bytes) {
    for (const char* form : {"38:2::", "48:2::"})
        for (std::size_t at = bytes.find(form); at != std::string::npos; at = bytes.find(form, at)) {
            bytes.replace(at, 6, std::string(form, 2) + ";2;");
            for (std::size_t colon = at, left = 2; left > 0; --left) {
                colon = bytes.find(':', colon);
                if (colon == std::string::npos || colon > bytes.find('m', at)) break;
                bytes[colon] = ';';
            }
        }
    return bytes;
}

// The end of the escape sequence at `escape` (one past its last byte), as
// SequenceComplete below reads sequences; bytes.size() when it is cut short.
std::size_t SequenceEnd(const std::string& bytes, std::size_t escape) {
    if (escape + 1 >= bytes.size()) return bytes.size();
    const char kind = bytes[escape + 1];
    if (kind == '[') {
        for (std::size_t i = escape + 2; i < bytes.size(); ++i)
            if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
        return bytes.size();
    }
    if (kind == '(' || kind == ')') return std::min(escape + 3, bytes.size());
    return escape + 2;
}

// Whether the control at `at` (an escape sequence or a control byte) blanks
// cells: erasing (EL, ED, ECH), deleting or inserting (DCH, ICH, DL, IL), or
// scrolling (SU, SD, IND, RI, NEL, and a line feed at the region's bottom).
bool Blanks(const std::string& bytes, std::size_t at, std::size_t end) {
    if (bytes[at] >= '\n' && bytes[at] <= '\f') return true;
    if (bytes[at] != '\x1b' || end - at < 2) return false;
    if (bytes[at + 1] == '[') return std::string_view("KJXP@LMST").find(bytes[end - 1]) != std::string_view::npos;
    return bytes[at + 1] == 'D' || bytes[at + 1] == 'M' || bytes[at + 1] == 'E';
}

// The background of the pen as a colour selection.
std::string BackgroundSelection(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return "\x1b[49m";
    if (VTERM_COLOR_IS_INDEXED(&colour)) return "\x1b[48;5;" + std::to_string(colour.indexed.idx) + "m";
    return "\x1b[48;2;" + std::to_string(colour.rgb.red) + ";" + std::to_string(colour.rgb.green) + ";" +
           std::to_string(colour.rgb.blue) + "m";
}

// What the emulator shows as its own colours: not black, so that a cell
// left in them where the model has black is seen by a person too.
constexpr std::uint8_t DefaultForeground[] = {0xD0, 0xD0, 0xC0};
constexpr std::uint8_t DefaultBackground[] = {0x20, 0x30, 0x60};

class Emulator {
  public:
    Emulator(int rows, bool backgroundErase) : terminal_(vterm_new(rows, Columns)), backgroundErase_(backgroundErase) {
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        state_ = vterm_obtain_state(terminal_);
        VTermColor foreground, background;
        vterm_color_rgb(&foreground, DefaultForeground[0], DefaultForeground[1], DefaultForeground[2]);
        vterm_color_rgb(&background, DefaultBackground[0], DefaultBackground[1], DefaultBackground[2]);
        vterm_state_set_default_colors(state_, &foreground, &background);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(terminal_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // libvterm always erases in the pen's background; a terminal without
    // bce erases in its own colours: each blanking control goes in with the
    // pen's background taken off for it, and put back after.
    void Feed(const std::string& bytes, bool utf8) {
        vterm_set_utf8(terminal_, utf8 ? 1 : 0);
        const std::string readable = AsEmulatorReadsIt(bytes);
        if (backgroundErase_) {
            Write(readable);
            return;
        }
        std::size_t plain = 0;
        for (std::size_t at = 0; at < readable.size();) {
            const bool escape = readable[at] == '\x1b';
            const std::size_t end = escape ? SequenceEnd(readable, at) : at + 1;
            if (!Blanks(readable, at, end)) {
                at = end;
                continue;
            }
            Write(readable.substr(plain, at - plain));
            VTermValue pen{};
            vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &pen);
            Write("\x1b[49m" + readable.substr(at, end - at) + BackgroundSelection(pen.color));
            plain = at = end;
        }
        Write(readable.substr(plain));
    }
    VTermScreenCell Cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell;
    }

  private:
    void Write(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }

    VTerm* terminal_;
    VTermScreen* screen_;
    VTermState* state_;
    bool backgroundErase_;
};

// A colour as the emulator holds it, as a colour number of the depth: an
// index, an RGB value, or -1 for the terminal's own.
int NumberOf(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    if (VTERM_COLOR_IS_RGB(&colour)) return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
    return Unknown;
}

// The differences between the emulator's screen and the model's frame, as
// text; empty when there are none.
std::string Differences(const Emulator& emulator, const std::string& frame, const TerminalCase& terminal,
                        const Description& description) {
    if (frame.size() != FrameBytes) return "no frame from korvandel-sim";
    std::string differences;
    int count = 0;
    const std::vector<int> leftOut = LeftOutRows(terminal.rows);
    for (int row = 0, shownRow = 0; row < Rows; ++row, ++shownRow) {
        if (std::find(leftOut.begin(), leftOut.end(), row + 1) != leftOut.end()) {
            --shownRow;
            // A row left out shows nothing: blanks on one background.
            for (int column = 0; column < Columns; ++column) {
                const auto character = static_cast<std::uint8_t>(frame[(row * Columns + column) * 2]);
                const auto background = static_cast<std::uint8_t>(frame[(row * Columns + column) * 2 + 1]) & 0x70;
                if ((character != 0x00 && character != ' ' && character != 0xFF) ||
                    background != (static_cast<std::uint8_t>(frame[row * Columns * 2 + 1]) & 0x70))
                    return "row " + std::to_string(row + 1) + " is left out but shows something";
            }
            continue;
        }
        for (int column = 0; column < Columns; ++column) {
            const auto character = static_cast<std::uint8_t>(frame[(row * Columns + column) * 2]);
            const auto attribute = static_cast<std::uint8_t>(frame[(row * Columns + column) * 2 + 1]);
            const bool blank = character == 0x00 || character == ' ' || character == 0xFF;
            // The glyph: the code page's picture, or without UTF-8 its fallback.
            char32_t glyph = blank ? U' ' : pc::CodePage437Glyphs[character];
            bool glyphKnown = true;
            if (!terminal.utf8 && !blank) {
                const host::FallbackGlyph fallback = host::FallbackGlyphs[character];
                glyph = static_cast<char32_t>(fallback.character);
                if (fallback.lineDrawing) {
                    const auto sent = description.lineDrawingLetters.find(fallback.character);
                    glyphKnown = description.ansiLineDrawing && sent != description.lineDrawingLetters.end();
                    if (glyphKnown) glyph = text_rows::LineDrawingPicture(sent->second);
                }
            }
            const AttributeColours split = host::SplitAttribute(attribute, true);
            const host::CellVideo video = host::ChooseCellVideo(
                host::RgbOfDacEntry(pc::Pc.vga.dac[pc::Pc.vga.palette[split.foreground]]),
                host::RgbOfDacEntry(pc::Pc.vga.dac[pc::Pc.vga.palette[split.background]]), blank, terminal.depth);
            const bool colours = terminal.depth != ColourDepth::Monochrome;
            const VTermScreenCell cell = emulator.Cell(shownRow, column);
            const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            bool same = !glyphKnown || shown == glyph;
            same = same && NumberOf(cell.bg, false) == (colours ? video.background : -1);
            same = same && (cell.attrs.reverse != 0) == (video.reverse && description.reverse);
            same = same && (cell.attrs.underline != 0) == (video.underline && description.underline);
            // A blank shows no foreground: its colour and bold may be anything.
            if (!blank) {
                same = same && NumberOf(cell.fg, true) == (colours ? video.foreground : -1);
                same = same && (cell.attrs.bold != 0) == (video.bold && description.bold);
            }
            if (!same && ++count <= 5)
                differences += "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                               ": shows U+" + std::to_string(shown) + " fg " + std::to_string(NumberOf(cell.fg, true)) +
                               " bg " + std::to_string(NumberOf(cell.bg, false)) + " bold " +
                               std::to_string(cell.attrs.bold) + ", model has U+" + std::to_string(glyph) + " fg " +
                               std::to_string(video.foreground) + " bg " + std::to_string(video.background) +
                               " bold " + std::to_string(video.bold) + "\n";
        }
    }
    if (count > 5) differences += std::to_string(count - 5) + " more\n";
    return differences;
}

// Whether the escape sequence at `escape` has all its bytes: a control
// sequence up to its final byte (40h..7Eh), a character set's designation
// (ESC ( 0) its letter, any other its second byte.
bool SequenceComplete(const std::string& bytes, std::size_t escape) {
    if (escape + 1 >= bytes.size()) return false;
    const char kind = bytes[escape + 1];
    if (kind == '[') {
        for (std::size_t i = escape + 2; i < bytes.size(); ++i)
            if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return true;
        return false;
    }
    if (kind == '(' || kind == ')') return escape + 2 < bytes.size();
    return true;
}

class TerminalReplay : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalReplay, EveryScreenIsTheModelsScreen) {
    const TerminalCase terminal = GetParam();
    const Description description = Describe(terminal.type);
    pc::LoadDefaultPalette(TextMode);  // what the program's text mode set loads
    PtyRun run(terminal.type, terminal.utf8 ? "C.UTF-8" : "C", terminal.rows);
    ASSERT_GT(run.child, 0);
    Emulator emulator(terminal.rows, description.backgroundErase);
    std::size_t fed = 0;
    const auto showsModel = [&](int keys) {
        // Up to a sequence still on its way, so that each goes in whole.
        std::size_t end = run.output.size();
        if (const std::size_t escape = run.output.rfind('\x1b'); escape != std::string::npos && escape >= fed)
            if (!SequenceComplete(run.output, escape)) end = escape;
        emulator.Feed(run.output.substr(fed, end - fed), terminal.utf8);
        fed = end;
        return Differences(emulator, ModelFrame(keys), terminal, description).empty();
    };
    for (int keys = 0; keys <= static_cast<int>(std::size(Script)); ++keys) {
        if (keys > 0) run.Type(Script[keys - 1].bytes);
        ASSERT_TRUE(run.ReadUntil([&] { return showsModel(keys); }))
            << "after " << keys << " keys:\n" << Differences(emulator, ModelFrame(keys), terminal, description);
    }
    EXPECT_EQ(run.Leave(), 255);
}

constexpr TerminalCase TerminalTypes[] = {
    {"xterm-256color", ColourDepth::Palette256, true}, {"xterm-direct", ColourDepth::Direct, true},
    {"xterm", ColourDepth::Palette8, true},            {"xterm-16color", ColourDepth::Palette16, true},
    {"screen", ColourDepth::Palette8, true},           {"tmux-256color", ColourDepth::Palette256, true},
    {"linux", ColourDepth::Palette8, true},            {"vt100", ColourDepth::Monochrome, true},
    // sgr0 leaves the line-drawing set on there.
    {"st", ColourDepth::Palette8, true},
};

// Fewer rows: with bce and without, with colours and without.
constexpr TerminalCase FewerRows[] = {
    {"xterm-256color", ColourDepth::Palette256, true, 24},
    {"tmux-256color", ColourDepth::Palette256, true, 24},
    {"tmux-256color", ColourDepth::Palette256, false, 23},
    {"vt100", ColourDepth::Monochrome, true, 23},
};

std::vector<TerminalCase> BothLocales() {
    std::vector<TerminalCase> cases;
    for (TerminalCase terminal : TerminalTypes) {
        cases.push_back(terminal);
        terminal.utf8 = false;
        cases.push_back(terminal);
    }
    cases.insert(cases.end(), std::begin(FewerRows), std::end(FewerRows));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalReplay, ::testing::ValuesIn(BothLocales()), [](const auto& info) {
    std::string name = std::string(info.param.type) + (info.param.utf8 ? "_Utf8" : "_C");
    if (info.param.rows != Rows) name += "_" + std::to_string(info.param.rows) + "Rows";
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
});

}  // namespace
