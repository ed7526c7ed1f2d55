// curses_screen: a bare curses program that draws one of korvandel's screens
// and waits for a key, the peer for korvandel's own painter on terminfo alone:
// what the whole curses library costs for the same cells. It reads a screen
// of 80x25 cells (character, attribute), as korvandel-sim --frames writes
// them, and draws each cell with its code page glyph and its VGA colours as
// the nearest entries of the 256-colour palette, where the terminal has them.
#include <array>
#include <clocale>
#include <cstdio>

#include <curses.h>

#include "host/colour.h"
#include "pc/code_page_437.h"

namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr int CellBytes = 2;
constexpr std::size_t ScreenBytes = Rows * Columns * CellBytes;
constexpr int VgaColours = 16;
constexpr int ForegroundMask = 0x0F;
constexpr int BackgroundShift = 4;
constexpr int BackgroundMask = 0x07;  // bit 7 blinks

int PairOf(int attribute) {
    return 1 + (attribute >> BackgroundShift & BackgroundMask) * VgaColours + (attribute & ForegroundMask);
}

void MakePairs() {
    const bool palette = COLORS >= host::PaletteColours;
    for (int background = 0; background <= BackgroundMask; ++background)
        for (int foreground = 0; foreground < VgaColours; ++foreground) {
            const auto colour = [palette](int vga) {
                return palette ? host::NearestPaletteEntry(host::AnsiReference[vga]) : vga % COLORS;
            };
            init_pair(static_cast<short>(PairOf(background << BackgroundShift | foreground)),
                      static_cast<short>(colour(foreground)), static_cast<short>(colour(background)));
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: curses_screen SCREEN-FILE (80x25 cells, as korvandel-sim --frames writes them)\n", stderr);
        return 64;
    }
    std::array<unsigned char, ScreenBytes> cells{};
    std::FILE* file = std::fopen(argv[1], "rb");
    const bool read = file != nullptr && std::fread(cells.data(), 1, ScreenBytes, file) == ScreenBytes;
    if (file != nullptr) std::fclose(file);
    if (!read) {
        std::fprintf(stderr, "curses_screen: %s: not a screen of %zu bytes\n", argv[1], ScreenBytes);
        return 1;
    }
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    if (has_colors()) {
        start_color();
        MakePairs();
    }
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const std::size_t at = static_cast<std::size_t>(row * Columns + column) * CellBytes;
            const wchar_t glyph[] = {static_cast<wchar_t>(pc::CodePage437Glyphs[cells[at]]), L'\0'};
            cchar_t cell;
            setcchar(&cell, glyph, A_NORMAL, static_cast<short>(has_colors() ? PairOf(cells[at + 1]) : 0), nullptr);
            mvadd_wch(row, column, &cell);  // the last cell of the last row may fail to scroll: no matter
        }
    refresh();
    getch();
    endwin();
    return 0;
}
