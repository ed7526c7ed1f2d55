/*
 * Checks palette writes and cursor hiding by reading back the simulated DAC and the BIOS cursor
 * shape, including how a mode set undoes both.
 */
#include "screen/video_helpers.h"

#include "pc/bios_video.h"
#include "pc/vga.h"
#include "services_fixture.h"

using VideoHelpersTest = ServicesTest;

TEST_F(VideoHelpersTest, PaletteEntryWritesItsOwnIndexWhateverTheDacPointsAt) {
    // One of entry 17's three colour bytes is written, so the DAC expects its green next.
    // SetPaletteEntry must set the index itself, or its 10 would land there.
    PortOut(0x3C8, 17);  // leave the DAC's write index elsewhere, mid-entry
    PortOut(0x3C9, 5);
    SetPaletteEntry(255, 10, 20, 30);
    SetPaletteEntry(0, 1, 2, 3);
    EXPECT_EQ(Pc.vga.dac[255], (std::array<std::uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(Pc.vga.dac[0], (std::array<std::uint8_t, 3>{1, 2, 3}));
}

TEST_F(VideoHelpersTest, BlackingOutEveryEntryLeavesABlackDacUntilTheNextModeSet) {
    for (int index = 0; index < 256; ++index) SetPaletteEntry(static_cast<std::uint8_t>(index), 0, 0, 0);
    EXPECT_EQ(ClassifyDac(), DacLook::Black);
    SetTextMode(3);
    EXPECT_EQ(ClassifyDac(), DacLook::Default);
}

TEST_F(VideoHelpersTest, HideCursorSetsOnlyTheOffBit) {
    struct Case {
        std::uint8_t start, end, hiddenStart;
    };
    // The off bit is 20h of the start line: 06h becomes 26h and C6h becomes E6h.
    const Case cases[] = {
        {0x06, 0x07, 0x26},  // the usual colour-text cursor
        {0x26, 0x07, 0x26},  // already off: nothing changes
        {0xC6, 0x07, 0xE6},  // other high bits are kept
        {0x0B, 0x0C, 0x2B},
    };
    for (const Case& c : cases) {
        Int10SetCursorShape(c.start, c.end);
        HideCursor();
        EXPECT_EQ(Int10GetCursor().start, c.hiddenStart) << int(c.start);
        EXPECT_EQ(Int10GetCursor().end, c.end);
    }
}

TEST_F(VideoHelpersTest, ModeSwitchShowsTheCursorAgain) {
    HideCursor();
    SetTextMode(3);
    // The mode set loads its own shape, so a cursor meant to stay hidden must be hidden again
    // afterwards.
    EXPECT_EQ(Int10GetCursor().start, 0x06);
    EXPECT_EQ(Int10GetCursor().end, 0x07);
}
