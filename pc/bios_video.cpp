#include "pc/bios_video.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "pc/memory_bus.h"
#include "pc/vga.h"

namespace pc {

namespace {

// A mode set clears the mode's whole 32 KiB window, all its pages.
constexpr std::uint16_t ModeClearBytes = 0x8000;

constexpr std::uint16_t ModeColumns(std::uint8_t mode) { return mode <= 1 ? 40 : 80; }

constexpr std::size_t CellBytes = 2;  // character, attribute

// Whether `count` bytes from `start` are all video memory, one after another
// (a window in text mode always is; an address past it reads the open bus).
bool InVideoMemory(const std::uint8_t* start, std::size_t count) {
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(Pc.video.data());
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
    return at >= first && at + count <= first + Pc.video.size();
}

// Blanks are copied in blocks of at most this: the library's copy loop, not
// the string instruction it turns to for larger blocks, which the
// instruction counts see a byte at a time.
constexpr std::size_t BlankBlockBytes = 1024;

// `count` cells from `cells` on, all in video memory, made blanks in
// `attribute`: the first cell written, then copied over the rest in blocks
// that double up to BlankBlockBytes, rather than a cell at a time.
void BlankCells(std::uint8_t* cells, std::size_t count, std::uint8_t attribute) {
    if (count == 0) return;
    cells[0] = BlankCharacter;
    cells[1] = attribute;
    const std::size_t bytes = count * CellBytes;
    for (std::size_t done = CellBytes; done < bytes;) {
        const std::size_t block = std::min({done, BlankBlockBytes, bytes - done});
        std::memcpy(cells + done, cells, block);
        done += block;
    }
}

}  // namespace

std::uint16_t ScreenSegment() { return SegmentOfMode(Pc.bios.mode); }

std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row) {
    return static_cast<std::uint16_t>((row * Pc.bios.columns + column) * 2);
}

void Int10SetMode(std::uint8_t mode) {
    ChargeBiosVideoCall();
    if (!IsTextMode(mode)) mode = 3;
    Pc.bios.mode = mode;
    Pc.bios.columns = ModeColumns(mode);
    Pc.bios.charHeight = 16;
    Pc.bios.rows = static_cast<std::uint8_t>(ScanLinesPerScreen / Pc.bios.charHeight);
    const std::uint16_t segment = ScreenSegment();
    // The loops below charge their bytes at once: the same cost, byte for byte.
    ChargeVideoWritten(ModeClearBytes);
    // Either text window (B000h, B800h) holds the whole clear, so it runs
    // over the bytes themselves, not an address at a time.
    static_assert(ModeClearBytes == VideoWindowBytes);
    BlankCells(&VideoByte(segment, 0), ModeClearBytes / CellBytes, DefaultAttribute);
    Pc.bios.cursorColumn = 0;
    Pc.bios.cursorRow = 0;
    Pc.bios.cursorStart = mode == MonochromeTextMode ? MonoCursorStart : DefaultCursorStart;
    Pc.bios.cursorEnd = mode == MonochromeTextMode ? MonoCursorEnd : DefaultCursorEnd;
    LoadDefaultPalette(mode);
}

void Int10LoadFont8x8() {
    ChargeBiosVideoCall();
    Pc.bios.charHeight = 8;
    Pc.bios.rows = static_cast<std::uint8_t>(ScanLinesPerScreen / Pc.bios.charHeight);
    // A font load recalculates the cursor for the new character height.
    Pc.bios.cursorStart = DefaultCursorStart;
    Pc.bios.cursorEnd = DefaultCursorEnd;
}

void Int10SetCursorShape(std::uint8_t start, std::uint8_t end) {
    ChargeBiosVideoCall();
    Pc.bios.cursorStart = start;
    Pc.bios.cursorEnd = end;
}

void Int10SetCursorPosition(std::uint8_t column, std::uint8_t row) {
    ChargeBiosVideoCall();
    ++Pc.bios.cursorPositionCalls;
    Pc.bios.cursorColumn = column;
    Pc.bios.cursorRow = row;
}

CursorState Int10GetCursor() {
    ChargeBiosVideoCall();
    return {Pc.bios.cursorColumn, Pc.bios.cursorRow, Pc.bios.cursorStart, Pc.bios.cursorEnd};
}

void Int10ScrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                   std::uint8_t bottom, std::uint8_t right) {
    ChargeBiosVideoCall();
    // The BIOS clips the window to the screen.
    bottom = std::min<std::uint8_t>(bottom, static_cast<std::uint8_t>(Pc.bios.rows - 1));
    right = std::min<std::uint8_t>(right, static_cast<std::uint8_t>(Pc.bios.columns - 1));
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = static_cast<std::uint8_t>(height);
    const std::uint16_t segment = ScreenSegment();
    const int width = right - left + 1;
    ChargeVideoRead(static_cast<std::size_t>((height - lines) * width * 2));  // the rows moved up
    ChargeVideoWritten(static_cast<std::size_t>(height * width * 2));         // every cell of the window
    const std::size_t span = static_cast<std::size_t>(width) * CellBytes;
    // A window as wide as the screen is one block of memory: its rows move up,
    // and those left blank are blanked, at once (the console scrolls the whole
    // screen at every line on the last row).
    if (width == Pc.bios.columns) {
        std::uint8_t* window = &VideoByte(segment, CellOffset(0, top));
        const std::size_t moved = static_cast<std::size_t>(height - lines) * span;
        const std::size_t whole = static_cast<std::size_t>(height) * span;
        if (InVideoMemory(window, whole)) {
            std::memmove(window, window + lines * span, moved);
            BlankCells(window + moved, (whole - moved) / CellBytes, attribute);
            return;
        }
    }
    for (int row = top; row <= bottom; ++row) {
        const int from = row + lines;
        // A row's cells lie side by side in video memory: moved or blanked at
        // once (the console scrolls at every line on the last row).
        std::uint8_t* target = &VideoByte(segment, CellOffset(left, static_cast<std::uint8_t>(row)));
        if (from <= bottom) {
            const std::uint8_t* source = &VideoByte(segment, CellOffset(left, static_cast<std::uint8_t>(from)));
            if (InVideoMemory(source, span) && InVideoMemory(target, span)) {
                std::memmove(target, source, span);
                continue;
            }
        } else if (InVideoMemory(target, span)) {
            BlankCells(target, static_cast<std::size_t>(width), attribute);
            continue;
        }
        for (int column = left; column <= right; ++column) {
            const std::uint16_t to = CellOffset(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
            if (from <= bottom) {
                const std::uint16_t source =
                    CellOffset(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(from));
                VideoByte(segment, to) = VideoByte(segment, source);
                VideoByte(segment, static_cast<std::uint16_t>(to + 1)) =
                    VideoByte(segment, static_cast<std::uint16_t>(source + 1));
            } else {
                VideoByte(segment, to) = BlankCharacter;
                VideoByte(segment, static_cast<std::uint16_t>(to + 1)) = attribute;
            }
        }
    }
}

std::uint16_t Int10ReadCharAttr() {
    ChargeBiosVideoCall();
    const std::uint16_t offset = CellOffset(Pc.bios.cursorColumn, Pc.bios.cursorRow);
    const std::uint16_t segment = ScreenSegment();
    return static_cast<std::uint16_t>(ReadVideo(segment, static_cast<std::uint16_t>(offset + 1)) << 8 |
                                      ReadVideo(segment, offset));
}

void Int10WriteCharAttr(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    ChargeBiosVideoCall();
    const std::uint16_t segment = ScreenSegment();
    std::uint16_t offset = CellOffset(Pc.bios.cursorColumn, Pc.bios.cursorRow);
    ChargeVideoWritten(std::size_t{count} * 2);
    for (std::uint16_t i = 0; i < count; ++i, offset = static_cast<std::uint16_t>(offset + 2)) {
        VideoByte(segment, offset) = character;
        VideoByte(segment, static_cast<std::uint16_t>(offset + 1)) = attribute;
    }
}

std::uint8_t Int10GetMode() {
    ChargeBiosVideoCall();
    return Pc.bios.mode;
}
std::uint16_t Int10GetColumns() {
    ChargeBiosVideoCall();
    return Pc.bios.columns;
}
std::uint8_t Int10GetRows() {
    ChargeBiosVideoCall();
    return Pc.bios.rows;
}
std::uint8_t Int10GetCharHeight() {
    ChargeBiosVideoCall();
    return Pc.bios.charHeight;
}

}  // namespace pc
