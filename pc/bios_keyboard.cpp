#include "pc/bios_keyboard.h"

#include "pc/machine.h"
#include "pc/machine_clock.h"

namespace pc {

namespace {

constexpr std::uint8_t NextSlot(std::uint8_t slot) {
    return static_cast<std::uint8_t>((slot + 1) % KeyBufferWords);
}

}  // namespace

void TypeKeystroke(std::uint16_t keystroke) {
    KeyboardState& kb = Pc.keyboard;
    if (NextSlot(kb.tail) == kb.head) return;  // full: the BIOS beeps and drops the key
    kb.buffer[kb.tail] = keystroke;
    kb.tail = NextSlot(kb.tail);
}

void TypeCtrlBreak() {
    FlushKeyboard();
    TypeKeystroke(CtrlBreakWord);
    if (InterruptHandler hook = Pc.vectors[CtrlBreakVector]) hook();
}

std::optional<std::uint16_t> PeekKeystroke() {
    const KeyboardState& kb = Pc.keyboard;
    if (kb.head == kb.tail) return std::nullopt;
    return kb.buffer[kb.head];
}

std::optional<std::uint16_t> TakeKeystroke() {
    KeyboardState& kb = Pc.keyboard;
    if (kb.head == kb.tail) return std::nullopt;
    const std::uint16_t keystroke = kb.buffer[kb.head];
    kb.head = NextSlot(kb.head);
    return keystroke;
}

void FlushKeyboard() { Pc.keyboard.head = Pc.keyboard.tail; }

int QueuedKeystrokes() {
    return (Pc.keyboard.tail - Pc.keyboard.head + KeyBufferWords) % KeyBufferWords;
}

std::uint16_t Int16ReadKey() {
    pc::ChargeBiosKeyboardCall();
    if (Pc.hooks.keyRead) Pc.hooks.keyRead();
    for (;;) {
        if (auto keystroke = TakeKeystroke()) return *keystroke;
        // The BIOS would halt until the keyboard interrupt; here the host types
        // (or ends the run). A host that returns having typed nothing is asked again.
        if (!Pc.hooks.keyboardIdle) throw KeyboardStarved{};
        Pc.hooks.keyboardIdle();
    }
}

std::optional<std::uint16_t> Int16KeyStatus() {
    pc::ChargeBiosKeyboardCall();
    if (Pc.hooks.keyStatus) Pc.hooks.keyStatus();
    return PeekKeystroke();
}

}  // namespace pc
