#include "pc/vga.h"

#include <cstring>

#include "pc/machine.h"
#include "pc/machine_clock.h"

namespace pc {

namespace {

// The attribute controller's palette after a text-mode set: colour c of an
// attribute shows DAC entry ColourPalette[c].
constexpr std::array<std::uint8_t, PaletteRegisters> ColourPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr std::array<std::uint8_t, PaletteRegisters> MonoPalette = {
    0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

constexpr int EgaColours = 64;
constexpr std::uint8_t TwoThirds = 42;  // 6-bit levels of the EGA's two colour bits
constexpr std::uint8_t OneThird = 21;

// Entry n of the EGA set: bits 2, 1, 0 are red, green, blue at two thirds,
// bits 5, 4, 3 add a third to each.
constexpr std::array<std::uint8_t, 3> EgaColour(int n) {
    auto level = [n](int high, int low) {
        return static_cast<std::uint8_t>(((n >> high) & 1) * TwoThirds + ((n >> low) & 1) * OneThird);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// Kept as the DAC and the palette change, so that the clock can tell
// cheaply whether anything could be seen.
void NoteWhetherOnlyBlack() {
    VgaState& vga = Pc.vga;
    std::uint8_t lit = 0;
    for (std::uint8_t entry : vga.palette) lit |= vga.dac[entry][0] | vga.dac[entry][1] | vga.dac[entry][2];
    vga.showsOnlyBlack = lit == 0;
}

// Whether a palette register selects DAC entry `entry`: a change to any
// other entry leaves what the screen can show as it was.
bool IsSelected(std::uint8_t entry) {
    return std::memchr(Pc.vga.palette.data(), entry, Pc.vga.palette.size()) != nullptr;
}

}  // namespace

void PortOut(std::uint16_t port, std::uint8_t value) {
    pc::ChargePortAccess();
    VgaState& vga = Pc.vga;
    switch (port) {
        case DacReadIndexPort:
            vga.dacReadIndex = value;
            vga.dacReadComponent = 0;
            break;
        case DacWriteIndexPort:
            vga.dacWriteIndex = value;
            vga.dacWriteComponent = 0;
            break;
        case DacDataPort: {
            // The DAC keeps six bits and steps to the next entry after blue.
            const std::uint8_t entry = vga.dacWriteIndex;
            vga.dac[entry][vga.dacWriteComponent] = value & DacIntensityMask;
            if (++vga.dacWriteComponent == 3) {
                vga.dacWriteComponent = 0;
                ++vga.dacWriteIndex;
            }
            if (IsSelected(entry)) NoteWhetherOnlyBlack();
            break;
        }
        default:
            break;
    }
}

std::uint8_t PortIn(std::uint16_t port) {
    pc::ChargePortAccess();
    VgaState& vga = Pc.vga;
    if (port != DacDataPort) return 0xFF;
    const std::uint8_t value = vga.dac[vga.dacReadIndex][vga.dacReadComponent];
    if (++vga.dacReadComponent == 3) {
        vga.dacReadComponent = 0;
        ++vga.dacReadIndex;
    }
    return value;
}

void LoadDefaultPalette(std::uint8_t mode) {
    for (int n = 0; n < DacEntries; ++n)
        Pc.vga.dac[n] = n < EgaColours ? EgaColour(n) : std::array<std::uint8_t, 3>{0, 0, 0};
    Pc.vga.palette = mode == 7 ? MonoPalette : ColourPalette;
    Pc.vga.blinkEnabled = true;
    NoteWhetherOnlyBlack();
}

DacLook ClassifyDac() {
    bool black = true, standard = true;
    for (int n = 0; n < DacEntries; ++n) {
        const auto& entry = Pc.vga.dac[n];
        if (entry != std::array<std::uint8_t, 3>{0, 0, 0}) black = false;
        if (entry != (n < EgaColours ? EgaColour(n) : std::array<std::uint8_t, 3>{0, 0, 0}))
            standard = false;
    }
    return black ? DacLook::Black : standard ? DacLook::Default : DacLook::Other;
}

}  // namespace pc
