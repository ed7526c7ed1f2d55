#include "screen/screen_services.h"

#include "pc/attribute.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "screen/runtime.h"
#include "screen/text_channel.h"

namespace screen {

std::uint8_t CurrentAttribute = pc::DefaultAttribute;
std::uint8_t StartAttribute = pc::DefaultAttribute;
std::uint16_t RecordedMode = ColourText80x25;
bool BreakExits = true;

namespace {

constexpr int NormalRows = 25;

// The window, 0-based and inclusive; always the whole screen in this program.
std::uint8_t WindowLeft = 0, WindowTop = 0, WindowRight = 79, WindowBottom = 24;

std::uint8_t PendingScanCode = 0;  // second half of an extended key
bool BreakPressed = false;

void RecordMode() {
    RecordedMode = pc::Int10GetMode();
    if (pc::Int10GetRows() > NormalRows) RecordedMode |= MoreThan25Rows;
    WindowLeft = 0;
    WindowTop = 0;
    WindowRight = static_cast<std::uint8_t>(pc::Int10GetColumns() - 1);
    WindowBottom = static_cast<std::uint8_t>(pc::Int10GetRows() - 1);
}

// INT 1Bh: the press only counts while BreakExits is set.
void CtrlBreakHook() {
    if (BreakExits) BreakPressed = true;
}

// A Ctrl-Break press seen: empty the keyboard, echo ^C, end the program.
void CheckBreak() {
    if (!BreakPressed) return;
    BreakPressed = false;
    pc::FlushKeyboard();
    PendingScanCode = 0;
    static constexpr std::uint8_t Echo[] = {'^', 'C', '\r', '\n'};
    WriteToScreen(Echo);
    ExitProgram(255);
}

void LineFeed(pc::CursorState& cursor) {
    if (cursor.row < WindowBottom) {
        ++cursor.row;
    } else {
        pc::Int10ScrollUp(1, CurrentAttribute, WindowTop, WindowLeft, WindowBottom, WindowRight);
    }
}

}  // namespace

void StartScreenServices() {
    if (!pc::IsTextMode(pc::Int10GetMode())) pc::Int10SetMode(ColourText80x25);
    RecordMode();
    StartAttribute = static_cast<std::uint8_t>((pc::Int10ReadCharAttr() >> 8) & ~pc::BlinkBit);
    CurrentAttribute = StartAttribute;
    PendingScanCode = 0;
    BreakPressed = false;
    BreakExits = true;
    pc::Pc.vectors[pc::CtrlBreakVector] = CtrlBreakHook;
    BindScreen(ScreenOut);
    OpenForOutput(ScreenOut);
}

std::uint16_t SegmentOfTextMode(std::uint16_t mode) {
    return pc::SegmentOfMode(static_cast<std::uint8_t>(mode & 0xFF));
}

void SetTextMode(std::uint16_t mode) {
    std::uint8_t number = static_cast<std::uint8_t>(mode & 0xFF);
    if (!pc::IsTextMode(number)) number = ColourText80x25;
    pc::Int10SetMode(number);
    if (mode & 0xFF00) pc::Int10LoadFont8x8();
    RecordMode();
    CurrentAttribute = StartAttribute;
}

void MoveCursor(std::uint8_t column, std::uint8_t row) {
    const int x = WindowLeft + column - 1, y = WindowTop + row - 1;
    if (column < 1 || row < 1 || x > WindowRight || y > WindowBottom) return;
    pc::Int10SetCursorPosition(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(pc::Int10GetCursor().column - WindowLeft + 1); }
std::uint8_t CursorRow() { return static_cast<std::uint8_t>(pc::Int10GetCursor().row - WindowTop + 1); }

void ClearWindow() {
    pc::Int10ScrollUp(0, CurrentAttribute, WindowTop, WindowLeft, WindowBottom, WindowRight);
    pc::Int10SetCursorPosition(WindowLeft, WindowTop);
}

void SetForeground(std::uint8_t colour) {
    if (colour > pc::ForegroundBits) colour = (colour & pc::ForegroundBits) | pc::BlinkBit;
    CurrentAttribute = static_cast<std::uint8_t>((CurrentAttribute & pc::BackgroundBits) | colour);
}

void SetBackground(std::uint8_t colour) {
    CurrentAttribute = static_cast<std::uint8_t>((CurrentAttribute & (pc::BlinkBit | pc::ForegroundBits)) |
                                                 ((colour & pc::ColourBits) << pc::BackgroundShift));
}

std::uint8_t WaitKey() {
    std::uint8_t character;
    if (PendingScanCode != 0) {
        character = PendingScanCode;
        PendingScanCode = 0;
    } else {
        const std::uint16_t keystroke = pc::Int16ReadKey();
        character = static_cast<std::uint8_t>(keystroke & 0xFF);
        if (keystroke == pc::CtrlBreakWord) {
            character = CtrlBreakCharacter;
        } else if (character == 0) {
            PendingScanCode = static_cast<std::uint8_t>(keystroke >> 8);
        }
    }
    CheckBreak();
    return character;
}

bool KeyWaiting() { return PendingScanCode != 0 || pc::Int16KeyStatus().has_value(); }

void WriteToScreen(std::span<const std::uint8_t> bytes) {
    CheckBreak();
    pc::CursorState cursor = pc::Int10GetCursor();
    const std::uint16_t segment = pc::ScreenSegment();
    for (std::uint8_t byte : bytes) {
        switch (byte) {
            case '\r': cursor.column = WindowLeft; break;
            case '\n': LineFeed(cursor); break;
            case '\b': if (cursor.column > WindowLeft) --cursor.column; break;
            case '\a': break;  // the speaker is not modelled
            default: {
                const std::uint16_t offset = pc::CellOffset(cursor.column, cursor.row);
                pc::VideoByte(segment, offset) = byte;
                pc::VideoByte(segment, static_cast<std::uint16_t>(offset + 1)) = CurrentAttribute;
                if (++cursor.column > WindowRight) {
                    cursor.column = WindowLeft;
                    LineFeed(cursor);
                }
            }
        }
    }
    pc::Int10SetCursorPosition(cursor.column, cursor.row);
}

std::span<std::uint8_t> VideoSegment(std::uint16_t segment) {
    return {&pc::VideoByte(segment, 0), pc::VideoWindowBytes};
}

}  // namespace screen
