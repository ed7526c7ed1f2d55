/*
 * Drives the text screen and keyboard through BIOS calls and direct writes to video memory, with
 * the window, attribute and key state held in Program. StartScreenServices must follow
 * StartRuntime, which would otherwise wipe the recorded mode and save the Ctrl-Break hook as if it
 * were the earlier handler. The interrupt hook only notes a press; WaitKey and WriteToScreen act
 * on it through CheckBreak, so the program ends at one of those calls rather than inside the
 * interrupt.
 */
#include "screen/screen_services.h"

#include "pc/attribute.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/memory_bus.h"
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/text_channel.h"

namespace screen {

namespace {

constexpr int NormalRows = 25;

// Reads back what the BIOS reports, so it has to follow any mode or font change. Mode 3 with 50
// rows records 259 (3 + 256) and a bottom row of 49; SetTextMode given 259 loads the 8x8 font
// again.
void RecordMode() {
    Program.recordedMode = pc::Int10GetMode();
    if (pc::Int10GetRows() > NormalRows) Program.recordedMode |= MoreThan25Rows;
    Program.window.left = 0;
    Program.window.top = 0;
    Program.window.right = static_cast<std::uint8_t>(pc::Int10GetColumns() - 1);
    Program.window.bottom = static_cast<std::uint8_t>(pc::Int10GetRows() - 1);
}

// INT 1Bh: the press only counts while Program.breakExits is set.
void CtrlBreakHook() {
    if (Program.breakExits) Program.breakPressed = true;
}

// A Ctrl-Break press seen: empty the keyboard, echo ^C, end the program.
void CheckBreak() {
    if (!Program.breakPressed) return;
    // Cleared before the echo, because WriteToScreen itself begins with CheckBreak and would
    // otherwise recurse without end.
    Program.breakPressed = false;
    pc::FlushKeyboard();
    Program.pendingScanCode = 0;
    static constexpr std::uint8_t Echo[] = {'^', 'C', '\r', '\n'};
    WriteToScreen(Echo);
    ExitProgram(255);
}

void LineFeed(pc::CursorState& cursor) {
    if (cursor.row < Program.window.bottom) {
        ++cursor.row;
    } else {
        const Window& window = Program.window;
        pc::Int10ScrollUp(1, Program.currentAttribute, window.top, window.left, window.bottom, window.right);
    }
}

}  // namespace

void StartScreenServices() {
    if (!pc::IsTextMode(pc::Int10GetMode())) pc::Int10SetMode(ColourText80x25);
    RecordMode();
    // The attribute is the high byte: 9720h gives 97h, and without the blink bit 17h.
    Program.startAttribute = static_cast<std::uint8_t>((pc::Int10ReadCharAttr() >> 8) & ~pc::BlinkBit);
    Program.currentAttribute = Program.startAttribute;
    pc::Pc.vectors[pc::CtrlBreakVector] = CtrlBreakHook;
    BindScreen(Program.screenOut);
    OpenForOutput(Program.screenOut);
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
    Program.currentAttribute = Program.startAttribute;
}

void MoveCursor(std::uint8_t column, std::uint8_t row) {
    // In an 80x25 window column 80 becomes x 79 and is accepted; column 81 gives 80, and the call
    // returns with the cursor where it was.
    const int x = Program.window.left + column - 1, y = Program.window.top + row - 1;
    if (column < 1 || row < 1 || x > Program.window.right || y > Program.window.bottom) return;
    pc::Int10SetCursorPosition(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(pc::Int10GetCursor().column - Program.window.left + 1); }
std::uint8_t CursorRow() { return static_cast<std::uint8_t>(pc::Int10GetCursor().row - Program.window.top + 1); }

void ClearWindow() {
    const Window& window = Program.window;
    // A count of 0 makes the BIOS blank the whole window.
    pc::Int10ScrollUp(0, Program.currentAttribute, window.top, window.left, window.bottom, window.right);
    pc::Int10SetCursorPosition(window.left, window.top);
}

void SetForeground(std::uint8_t colour) {
    // A value too large for the foreground asks for blinking: 30 (1Eh) becomes 8Eh, colour 14 with
    // the blink bit.
    if (colour > pc::ForegroundBits) colour = (colour & pc::ForegroundBits) | pc::BlinkBit;
    Program.currentAttribute = static_cast<std::uint8_t>((Program.currentAttribute & pc::BackgroundBits) | colour);
}

void SetBackground(std::uint8_t colour) {
    const std::uint8_t kept = Program.currentAttribute & (pc::BlinkBit | pc::ForegroundBits);
    Program.currentAttribute = static_cast<std::uint8_t>(kept | (colour & pc::ColourBits) << pc::BackgroundShift);
}

std::uint8_t WaitKey() {
    std::uint8_t character;
    if (Program.pendingScanCode != 0) {
        character = Program.pendingScanCode;
        Program.pendingScanCode = 0;
    } else {
        const std::uint16_t keystroke = pc::Int16ReadKey();
        character = static_cast<std::uint8_t>(keystroke & 0xFF);
        // Compared as a whole word first, so Ctrl-Break leaves no scan code pending. An extended
        // key such as 4800h returns 0 now and 48h on the next call.
        if (keystroke == pc::CtrlBreakWord) {
            character = CtrlBreakCharacter;
        } else if (character == 0) {
            Program.pendingScanCode = static_cast<std::uint8_t>(keystroke >> 8);
        }
    }
    CheckBreak();
    return character;
}

bool KeyWaiting() { return Program.pendingScanCode != 0 || pc::Int16KeyStatus().has_value(); }

void WriteToScreen(std::span<const std::uint8_t> bytes) {
    CheckBreak();
    pc::CursorState cursor = pc::Int10GetCursor();
    const std::uint16_t segment = pc::ScreenSegment();
    for (std::uint8_t byte : bytes) {
        switch (byte) {
            case '\r': cursor.column = Program.window.left; break;
            case '\n': LineFeed(cursor); break;
            case '\b': if (cursor.column > Program.window.left) --cursor.column; break;
            case '\a': break;  // the speaker is not modelled
            default: {
                const std::uint16_t offset = pc::CellOffset(cursor.column, cursor.row);
                pc::WriteVideo(segment, offset, byte);
                pc::WriteVideo(segment, static_cast<std::uint16_t>(offset + 1), Program.currentAttribute);
                // The wrap comes as soon as the last column is filled: a full row of 80 characters
                // followed by CR LF leaves an empty row, and a character in the bottom right cell
                // scrolls the window at once.
                if (++cursor.column > Program.window.right) {
                    cursor.column = Program.window.left;
                    LineFeed(cursor);
                }
            }
        }
    }
    // The BIOS cursor is set once for the whole text; until here the position lives in the local
    // copy.
    pc::Int10SetCursorPosition(cursor.column, cursor.row);
}

std::span<std::uint8_t> VideoSegment(std::uint16_t segment) {
    return {&pc::VideoByte(segment, 0), pc::VideoWindowBytes};
}

}  // namespace screen
