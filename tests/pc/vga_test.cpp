// The VGA's DAC ports, and the question the machine's clock asks of them
// after every port write: does each colour the palette registers select show
// black, so that nothing on the screen can be seen?
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {
using namespace pc;
}  // namespace

namespace {

constexpr std::uint16_t OtherPort = 0x3DA;  // no DAC port: nothing changes

// The answer worked out afresh from the palette and the DAC.
bool EverySelectedColourIsBlack() {
    for (std::uint8_t entry : Pc.vga.palette)
        for (std::uint8_t level : Pc.vga.dac[entry])
            if (level != 0) return false;
    return true;
}

// Every entry of the EGA set black but `kept`, written through the ports.
void BlackenAllBut(int kept) {
    for (int entry = 0; entry < 64; ++entry) {
        if (entry == kept) continue;
        PortOut(DacWriteIndexPort, static_cast<std::uint8_t>(entry));
        for (int component = 0; component < 3; ++component) PortOut(DacDataPort, 0);
    }
}

struct PortWrite {
    const char* what;
    std::uint16_t port;
    std::uint8_t value;
    bool onlyBlack;  // the answer right after it
};

TEST(Vga, OnlyBlackIsAnsweredRightAfterEachPortWrite) {
    ResetMachine({});
    ASSERT_FALSE(Pc.vga.showsOnlyBlack) << "the EGA colours after a mode set";
    // Colour 7 (DAC entry 7, light grey) is the one colour left lit.
    BlackenAllBut(7);
    ASSERT_FALSE(Pc.vga.showsOnlyBlack);
    const PortWrite steps[] = {
        {"index to entry 7", DacWriteIndexPort, 7, false},
        {"its red black", DacDataPort, 0, false},
        {"its green black", DacDataPort, 0, false},
        {"its blue black: every selected colour is", DacDataPort, 0, true},
        {"entry 8 red, an entry no register selects", DacDataPort, 63, true},
        {"entry 8 green", DacDataPort, 63, true},
        {"entry 8 blue", DacDataPort, 63, true},
        {"index to entry 20h, unselected", DacWriteIndexPort, 0x20, true},
        {"its red lit", DacDataPort, 40, true},
        {"the read index", DacReadIndexPort, 0x14, true},
        {"a port of no DAC", OtherPort, 0xFF, true},
        {"index to entry 14h, colour 6's", DacWriteIndexPort, 0x14, true},
        {"its red lit: seen at once", DacDataPort, 1, false},
        {"its green", DacDataPort, 0, false},
        {"its blue", DacDataPort, 0, false},
        {"index back to entry 14h", DacWriteIndexPort, 0x14, false},
        {"its red black again: black", DacDataPort, 0, true},
        {"its green lit: seen", DacDataPort, 0x40, true},  // only six bits: 40h is 0
        {"its blue lit", DacDataPort, 0x41, false},
        {"the index alone changes nothing", DacWriteIndexPort, 0x3F, false},
        {"the read index neither", DacReadIndexPort, 0x14, false},
        {"nor another port", OtherPort, 0, false},
    };
    for (const PortWrite& step : steps) {
        PortOut(step.port, step.value);
        EXPECT_EQ(Pc.vga.showsOnlyBlack, step.onlyBlack) << step.what;
        EXPECT_EQ(Pc.vga.showsOnlyBlack, EverySelectedColourIsBlack()) << step.what;
    }
    // Reading the DAC back changes no colour.
    PortOut(DacReadIndexPort, 0x14);
    EXPECT_EQ(PortIn(DacDataPort), 0);
    EXPECT_EQ(PortIn(DacDataPort), 0);
    EXPECT_EQ(PortIn(DacDataPort), 1);
    EXPECT_FALSE(Pc.vga.showsOnlyBlack);
}

TEST(Vga, OnlyBlackFollowsEveryPortWriteAndModeSet) {
    // Writes of every kind at random, to the entries the colour and
    // monochrome palettes select and a few they do not; a thousand writes
    // mostly black, then a thousand mostly lit, so the answer turns often;
    // a mode set now and then.
    std::mt19937 random(18);
    constexpr std::array<std::uint8_t, 25> Entries = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C,
        0x3D, 0x3E, 0x3F, 0x08, 0x10, 0x18, 0x06, 0x40, 0xFF, 0x20, 0x15, 0x80};
    constexpr int PhaseWrites = 1000;
    ResetMachine({});
    int changes = 0;
    for (int step = 0; step < 20 * PhaseWrites; ++step) {
        const bool before = Pc.vga.showsOnlyBlack;
        const bool darkening = step / PhaseWrites % 2 == 0;
        const unsigned pick = random() % 1000;
        std::string what;
        if (pick < 2) {
            const std::uint8_t mode = pick == 0 ? 7 : 3;
            Int10SetMode(mode);
            what = "mode " + std::to_string(mode);
        } else if (pick < 10) {
            const std::uint16_t port = pick % 2 ? DacReadIndexPort : OtherPort;
            PortOut(port, Entries[random() % Entries.size()]);
            if (port == DacReadIndexPort) PortIn(DacDataPort);
            what = "port " + std::to_string(port);
        } else if (pick < 250) {
            const std::uint8_t entry = Entries[random() % Entries.size()];
            PortOut(DacWriteIndexPort, entry);
            what = "write index " + std::to_string(entry);
        } else {
            const bool lit = random() % (darkening ? 200 : 4) == 0;
            const std::uint8_t value = lit ? static_cast<std::uint8_t>(1 + random() % 255) : 0;
            const int entry = Pc.vga.dacWriteIndex;
            PortOut(DacDataPort, value);
            what = "entry " + std::to_string(entry) + " given " + std::to_string(value);
        }
        ASSERT_EQ(Pc.vga.showsOnlyBlack, EverySelectedColourIsBlack()) << "step " << step << ": " << what;
        if (Pc.vga.showsOnlyBlack != before) ++changes;
    }
    EXPECT_GE(changes, 20) << "the answer should turn both ways many times";
}

}  // namespace
