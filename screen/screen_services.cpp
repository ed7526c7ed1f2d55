#include "screen/screen_services.h"

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "screen/runtime.h"
#include "screen/text_channel.h"

std::uint8_t CurrentAttribute = DefaultAttribute;
std::uint8_t StartAttribute = DefaultAttribute;
std::uint16_t RecordedMode = ColourText80x25;
bool BreakExits = true;

namespace {

constexpr std::uint8_t BlinkBit = 0x80;
constexpr std::uint8_t ForegroundBits = 0x0F;
constexpr std::uint8_t BackgroundBits = 0x70;
constexpr std::uint8_t BackgroundColours = 7;
constexpr int NormalRows = 25;

// The window, 0-based and inclusive; always the whole screen in this program.
std::uint8_t WindowLeft = 0, WindowTop = 0, WindowRight = 79, WindowBottom = 24;

std::uint8_t PendingScanCode = 0;  // second half of an extended key
bool BreakPressed = false;

void RecordMode() {
    RecordedMode = Int10GetMode();
    if (Int10GetRows() > NormalRows) RecordedMode |= MoreThan25Rows;
    WindowLeft = 0;
    WindowTop = 0;
    WindowRight = static_cast<std::uint8_t>(Int10GetColumns() - 1);
    WindowBottom = static_cast<std::uint8_t>(Int10GetRows() - 1);
}

// INT 1Bh: the press only counts while BreakExits is set.
void CtrlBreakHook() {
    if (BreakExits) BreakPressed = true;
}

// A Ctrl-Break press seen: empty the keyboard, echo ^C, end the program.
void CheckBreak() {
    if (!BreakPressed) return;
    BreakPressed = false;
    FlushKeyboard();
    PendingScanCode = 0;
    static constexpr std::uint8_t Echo[] = {'^', 'C', '\r', '\n'};
    WriteToScreen(Echo);
    ExitProgram(255);
}

void LineFeed(CursorState& cursor) {
    if (cursor.row < WindowBottom) {
        ++cursor.row;
    } else {
        Int10ScrollUp(1, CurrentAttribute, WindowTop, WindowLeft, WindowBottom, WindowRight);
    }
}

}  // namespace

void StartScreenServices() {
    if (!IsTextMode(Int10GetMode())) Int10SetMode(ColourText80x25);
    RecordMode();
    StartAttribute = static_cast<std::uint8_t>((Int10ReadCharAttr() >> 8) & ~BlinkBit);
    CurrentAttribute = StartAttribute;
    PendingScanCode = 0;
    BreakPressed = false;
    BreakExits = true;
    Pc.vectors[CtrlBreakVector] = CtrlBreakHook;
    BindScreen(ScreenOut);
    OpenForOutput(ScreenOut);
}

void SetTextMode(std::uint16_t mode) {
    std::uint8_t number = static_cast<std::uint8_t>(mode & 0xFF);
    if (!IsTextMode(number)) number = ColourText80x25;
    Int10SetMode(number);
    if (mode & 0xFF00) Int10LoadFont8x8();
    RecordMode();
    CurrentAttribute = StartAttribute;
}

void MoveCursor(std::uint8_t column, std::uint8_t row) {
    const int x = WindowLeft + column - 1, y = WindowTop + row - 1;
    if (column < 1 || row < 1 || x > WindowRight || y > WindowBottom) return;
    Int10SetCursorPosition(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(Int10GetCursor().column - WindowLeft + 1); }
std::uint8_t CursorRow() { return static_cast<std::uint8_t>(Int10GetCursor().row - WindowTop + 1); }

void ClearWindow() {
    Int10ScrollUp(0, CurrentAttribute, WindowTop, WindowLeft, WindowBottom, WindowRight);
    Int10SetCursorPosition(WindowLeft, WindowTop);
}

void SetForeground(std::uint8_t colour) {
    if (colour > ForegroundBits) colour = (colour & ForegroundBits) | BlinkBit;
    CurrentAttribute = static_cast<std::uint8_t>((CurrentAttribute & BackgroundBits) | colour);
}

void SetBackground(std::uint8_t colour) {
    CurrentAttribute = static_cast<std::uint8_t>((CurrentAttribute & (BlinkBit | ForegroundBits)) |
                                                 ((colour & BackgroundColours) << 4));
}

std::uint8_t WaitKey() {
    std::uint8_t character;
    if (PendingScanCode != 0) {
        character = PendingScanCode;
        PendingScanCode = 0;
    } else {
        const std::uint16_t keystroke = Int16ReadKey();
        character = static_cast<std::uint8_t>(keystroke & 0xFF);
        if (keystroke == CtrlBreakWord) {
            character = CtrlBreakCharacter;
        } else if (character == 0) {
            PendingScanCode = static_cast<std::uint8_t>(keystroke >> 8);
        }
    }
    CheckBreak();
    return character;
}

bool KeyWaiting() { return PendingScanCode != 0 || Int16KeyStatus().has_value(); }

void WriteToScreen(std::span<const std::uint8_t> bytes) {
    CheckBreak();
    CursorState cursor = Int10GetCursor();
    const std::uint16_t segment = ScreenSegment();
    for (std::uint8_t byte : bytes) {
        switch (byte) {
            case '\r': cursor.column = WindowLeft; break;
            case '\n': LineFeed(cursor); break;
            case '\b': if (cursor.column > WindowLeft) --cursor.column; break;
            case '\a': break;  // the speaker is not modelled
            default: {
                const std::uint16_t offset = CellOffset(cursor.column, cursor.row);
                VideoByte(segment, offset) = byte;
                VideoByte(segment, static_cast<std::uint16_t>(offset + 1)) = CurrentAttribute;
                if (++cursor.column > WindowRight) {
                    cursor.column = WindowLeft;
                    LineFeed(cursor);
                }
            }
        }
    }
    Int10SetCursorPosition(cursor.column, cursor.row);
}

std::span<std::uint8_t> VideoSegment(std::uint16_t segment) {
    return {&VideoByte(segment, 0), VideoWindowBytes};
}
