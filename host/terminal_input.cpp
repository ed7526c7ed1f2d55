#include "host/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "host/terminal_keys.h"
#include "host/terminal_signals.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"

namespace host {

namespace {

constexpr int EscByte = 0x1B;
constexpr int ControlSequenceIntroducer = '[';
constexpr int SingleShiftThree = 'O';
constexpr int FinalByteFirst = 0x40;  // a control sequence ends at a byte in 40h..7Eh
constexpr int FinalByteLast = 0x7E;

// Codes curses returns for the sequences we teach it: above every code of
// its own, the scan code in the low byte.
constexpr int TaughtKeyBase = 0x1000;
constexpr int ScanCodes = 0x100;

// Scan codes of extended keys the keyboard layout leaves out.
constexpr std::uint8_t ScanKeypadCentre = 0x4C;
constexpr std::uint8_t ScanInsert = 0x52;
constexpr std::uint8_t ScanDelete = 0x53;
constexpr std::uint8_t ScanF1 = 0x3B;
constexpr int FunctionKeys = 10;  // F1..F10 have consecutive scan codes

struct CursesKey {
    int code;
    std::uint16_t keystroke;
};

// Keys curses finds through the terminal's description. The keypad's corner
// keys (application keypad mode) are Home, Page Up, End and Page Down, as on
// the PC's keypad with NumLock off; Find and Select are where some terminals
// put Home and End.
constexpr CursesKey CursesKeys[] = {
    {KEY_UP, pc::Keystroke(pc::ScanUp, 0)},           {KEY_DOWN, pc::Keystroke(pc::ScanDown, 0)},
    {KEY_LEFT, pc::Keystroke(pc::ScanLeft, 0)},       {KEY_RIGHT, pc::Keystroke(pc::ScanRight, 0)},
    {KEY_HOME, pc::Keystroke(pc::ScanHome, 0)},       {KEY_END, pc::Keystroke(pc::ScanEnd, 0)},
    {KEY_PPAGE, pc::Keystroke(pc::ScanPageUp, 0)},    {KEY_NPAGE, pc::Keystroke(pc::ScanPageDown, 0)},
    {KEY_A1, pc::Keystroke(pc::ScanHome, 0)},         {KEY_A3, pc::Keystroke(pc::ScanPageUp, 0)},
    {KEY_B2, pc::Keystroke(ScanKeypadCentre, 0)}, {KEY_C1, pc::Keystroke(pc::ScanEnd, 0)},
    {KEY_C3, pc::Keystroke(pc::ScanPageDown, 0)},     {KEY_FIND, pc::Keystroke(pc::ScanHome, 0)},
    {KEY_SELECT, pc::Keystroke(pc::ScanEnd, 0)},      {KEY_IC, pc::Keystroke(ScanInsert, 0)},
    {KEY_DC, pc::Keystroke(ScanDelete, 0)},       {KEY_BACKSPACE, pc::Keystroke(pc::ScanBackspace, '\b')},
    {KEY_ENTER, pc::Keystroke(pc::ScanEnter, '\r')},
};

std::optional<std::uint16_t> KeystrokeOfKey(int key) {
    if (key >= TaughtKeyBase && key < TaughtKeyBase + ScanCodes)
        return pc::Keystroke(static_cast<std::uint8_t>(key - TaughtKeyBase), 0);
    for (const CursesKey& entry : CursesKeys)
        if (entry.code == key) return entry.keystroke;
    if (key >= KEY_F(1) && key < KEY_F(1) + FunctionKeys)
        return pc::Keystroke(static_cast<std::uint8_t>(ScanF1 + key - KEY_F(1)), 0);
    return KeystrokeOfByte(key);
}

bool StandardInputSignalled() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && input.revents != 0;
}

// What follows an ESC that did not come alone: the rest of a sequence curses
// does not know (a modified cursor key, say), or an Alt-chord. Swallowed whole,
// so that its ESC never reads as the Esc key.
void SkipUnknownSequence(int introducer) {
    if (introducer == ControlSequenceIntroducer) {
        for (int key = getch(); key != ERR; key = getch())
            if (key >= FinalByteFirst && key <= FinalByteLast) return;
    } else if (introducer == SingleShiftThree) {
        // Only a final byte belongs to it; anything else was typed after an Alt-O.
        const int final = getch();
        if (final != ERR && (final < FinalByteFirst || final > FinalByteLast)) ungetch(final);
    }
}

}  // namespace

void TeachKeySequences() {
    for (const KeySequence& sequence : KeySequences) define_key(sequence.bytes, TaughtKeyBase + sequence.scan);
}

KeysRead TypeWaitingKeys() {
    KeysRead result{0, false};
    int key = getch();
    // Curses gives nothing although the terminal has something to read:
    // only the end of input or an error does that.
    if (key == ERR && StandardInputSignalled()) {
        key = getch();
        if (key == ERR) result.ended = true;
    }
    while (key != ERR) {
        int next = ERR;
        if (key == EscByte) {
            // Curses has waited its Esc delay, so an ESC with a plain byte
            // right behind it started a sequence; a second ESC, or a key
            // curses has decoded already, is a key of its own.
            next = getch();
            if (next != ERR && next != EscByte && next < KEY_MIN) {
                SkipUnknownSequence(next);
                key = getch();
                continue;
            }
        }
        if (const auto keystroke = KeystrokeOfKey(key)) {
            pc::TypeKeystroke(*keystroke);
            ++result.typed;
        }
        key = next != ERR ? next : getch();
    }
    return result;
}

void WaitForTerminal() {
    pollfd sources[] = {{STDIN_FILENO, POLLIN, 0}, {host::SignalWakeDescriptor(), POLLIN, 0}};
    poll(sources, 2, -1);  // a signal ends it too (EINTR), which is as good
    host::DrainSignalWakes();
}

}  // namespace host
