// The machine's clock: what each service the platform offers charges, under
// profiles that cost only one kind of work, and the time the screen showed
// nothing but black.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "pc/memory_bus.h"
#include "pc/vga.h"

namespace {
using namespace pc;

// A profile with one figure set: each kind of work is seen apart.
MachineProfile Costing(std::uint32_t MachineProfile::*figure, std::uint32_t nanoseconds) {
    // The exact counts below hold only because the figures left unnamed here cost nothing; a
    // default above 0 would add to the totals.
    MachineProfile profile{.name = "test", .description = "one kind of work"};
    profile.*figure = nanoseconds;
    return profile;
}

// Resets the machine under the profile, runs the work and returns the clock's whole reading. Since
// the reset puts the clock at 0, no difference has to be taken, and what one case leaves behind
// does not reach the next.
std::uint64_t CostOf(const MachineProfile& profile, const std::function<void()>& work) {
    StartState start;
    start.profile = profile;
    ResetMachine(start);
    // EXPECT rather than ASSERT: an ASSERT macro returns without a value, which a function
    // returning a number cannot do.
    EXPECT_EQ(Pc.clock.nanoseconds, 0u) << "a reset machine starts at 0";
    work();
    return Pc.clock.nanoseconds;
}

// One row pairs a piece of work with the single figure it is measured by, so a service that does
// two kinds of work needs two rows, as the scroll has.
struct ChargeCase {
    std::string what;
    std::uint32_t MachineProfile::*figure;
    std::function<void()> work;
    // With the figure at 1 ns the clock reads this count directly; 0 states that the work is not
    // charged under that figure.
    std::uint64_t units;  // of the figure (set to 1 ns)
};

TEST(MachineClock, EachServiceChargesItsWork) {
    using P = MachineProfile;
    // Static, so the lambdas in the table can name it without capturing it.
    static std::array<std::uint8_t, 100> conventional{};
    // Taking the address through VideoByte charges nothing, as the table's last row checks, so the
    // moves are measured alone.
    auto video = [] { return &VideoByte(ColourSegment, 0); };
    // A cell is two bytes, glyph and attribute, so ten cells cost 20. The scroll's window is 2
    // columns by 3 rows: moving up by one reads two rows of 4 bytes, 8 in all, and writes those 8
    // plus the 4 of the blanked row, 12. A move pays only for the side that lies in video memory,
    // and for both when both do. The 40-byte move stops exactly at the end of Pc.video, the edge
    // of that range test.
    const ChargeCase cases[] = {
        {"cursor placed", &P::biosVideoCall, [] { Int10SetCursorPosition(3, 4); }, 1},
        {"cursor read", &P::biosVideoCall, [] { Int10GetCursor(); }, 1},
        {"mode set", &P::biosVideoCall, [] { Int10SetMode(3); }, 1},
        {"rows asked", &P::biosVideoCall, [] { Int10GetRows(); }, 1},
        {"mode set's clearing", &P::videoByteWritten, [] { Int10SetMode(3); }, 0x8000},
        {"a cell read", &P::videoByteRead, [] { Int10ReadCharAttr(); }, 2},
        {"ten cells written", &P::videoByteWritten, [] { Int10WriteCharAttr('x', 7, 10); }, 20},
        {"one row scrolled in a 2x3 window", &P::videoByteRead, [] { Int10ScrollUp(1, 7, 0, 0, 2, 1); }, 8},
        {"one row scrolled in a 2x3 window", &P::videoByteWritten, [] { Int10ScrollUp(1, 7, 0, 0, 2, 1); }, 12},
        {"key status", &P::biosKeyboardCall, [] { Int16KeyStatus(); }, 1},
        {"key read", &P::biosKeyboardCall, [] { TypeKeystroke(0x1C0D); Int16ReadKey(); }, 1},
        {"DAC index and colour", &P::portAccess, [] { PortOut(DacWriteIndexPort, 1); PortOut(DacDataPort, 9); }, 2},
        {"DAC read", &P::portAccess, [] { PortIn(DacDataPort); }, 1},
        {"device information", &P::dosCall, [] { Int21DeviceInfo(1); }, 1},
        {"a write to a file", &P::dosCall, [] { Pc.dos.standardOutput = HandleTarget::File; Int21Write(1, std::vector<std::uint8_t>(7, 'a')); }, 1},
        {"a file's bytes are no console's", &P::consoleByte, [] { Pc.dos.standardOutput = HandleTarget::File; Int21Write(1, std::vector<std::uint8_t>(7, 'a')); }, 0},
        {"seven bytes to the console", &P::consoleByte, [] { Int21Write(1, std::vector<std::uint8_t>(7, 'a')); }, 7},
        {"a byte written", &P::videoByteWritten, [] { WriteVideo(ColourSegment, 10, 'x'); }, 1},
        {"a byte read", &P::videoByteRead, [] { ReadVideo(ColourSegment, 10); }, 1},
        {"a move into video memory: written", &P::videoByteWritten, [video] { MoveBytes(conventional.data(), video(), 100); }, 100},
        {"a move into video memory: nothing read", &P::videoByteRead, [video] { MoveBytes(conventional.data(), video(), 100); }, 0},
        {"a move out of video memory", &P::videoByteRead, [video] { MoveBytes(video(), conventional.data(), 100); }, 100},
        {"video memory to itself: read", &P::videoByteRead, [video] { MoveBytes(video(), video() + 160, 100); }, 100},
        {"video memory to itself: written", &P::videoByteWritten, [video] { MoveBytes(video(), video() + 160, 100); }, 100},
        {"a move that ends in video memory", &P::videoByteWritten, [] { MoveBytes(conventional.data(), Pc.video.data() + Pc.video.size() - 40, 40); }, 40},
        {"conventional memory only", &P::videoByteWritten, [] { MoveBytes(conventional.data(), conventional.data() + 50, 50); }, 0},
        {"the monitor's look at memory", &P::videoByteRead, [] { static_cast<void>(VideoByte(ColourSegment, 0)); }, 0},
    };
    for (const ChargeCase& test : cases) {
        EXPECT_EQ(CostOf(Costing(test.figure, 1), test.work), test.units) << test.what;
        // The second run shows that the charge scales with the figure: a fixed amount could pass
        // at 1 ns but not at 1000. The work therefore runs twice, each time on a fresh machine.
        EXPECT_EQ(CostOf(Costing(test.figure, 1000), test.work), 1000 * test.units) << test.what;
    }
}

TEST(MachineClock, MovesCopyLikeMemmove) {
    ResetMachine({});
    std::array<std::uint8_t, 8> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    // Source and target overlap by three bytes. A plain forward byte copy would read what it had
    // just written and give 1 2 1 2 1 2 1 8.
    MoveBytes(bytes.data(), bytes.data() + 2, 5);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{1, 2, 1, 2, 3, 4, 5, 8}));
    // The array now begins 1, 2, 1, so the third byte, at offset 6, is a 1 and not the original 3.
    MoveBytes(bytes.data(), &VideoByte(ColourSegment, 4), 3);
    EXPECT_EQ(VideoByte(ColourSegment, 4), 1);
    EXPECT_EQ(VideoByte(ColourSegment, 6), 1);
}

TEST(MachineClock, TheProfilesAndTheirFigures) {
    // The default: a 386 with a 16-bit ISA card, writing text memory at about 1.3 MB/s.
    const MachineProfile& standard = DefaultProfile();
    EXPECT_EQ(standard.name, "386");
    EXPECT_EQ(standard.videoByteWritten, 770u);
    EXPECT_EQ(standard.biosVideoCall, 25000u);

    std::vector<std::string> names;
    for (const MachineProfile& profile : MachineProfiles()) names.emplace_back(profile.name);
    // The order matters as well as the names: the loop below compares neighbours.
    EXPECT_EQ(names, (std::vector<std::string>{"286", "386", "486", "instant"}));
    // Slow to fast: each costs less than the one before in every kind of work.
    const auto profiles = MachineProfiles();
    // The figures are unsigned and must fall strictly, so those of every profile but the last have
    // to be above 0.
    for (std::size_t i = 1; i < profiles.size(); ++i) {
        const MachineProfile &slower = profiles[i - 1], &faster = profiles[i];
        // The figures are listed by hand, so a new one is compared only once it is added here.
        for (auto figure : {&MachineProfile::videoByteWritten, &MachineProfile::videoByteRead,
                            &MachineProfile::biosVideoCall, &MachineProfile::biosKeyboardCall,
                            &MachineProfile::dosCall, &MachineProfile::consoleByte,
                            &MachineProfile::portAccess})
            EXPECT_LT(faster.*figure, slower.*figure) << faster.name << " after " << slower.name;
    }
    EXPECT_EQ(FindProfile("486")->videoByteWritten, 125u);
    EXPECT_FALSE(FindProfile("586").has_value());
    EXPECT_FALSE(FindProfile("").has_value());
}

TEST(MachineClock, InstantCostsNothing) {
    const MachineProfile instant = *FindProfile("instant");
    // 2000 cells fill the 80 by 25 screen. Video, DOS and port work are mixed, so a charge made
    // outside the profile's figures would show as well.
    EXPECT_EQ(CostOf(instant, [] {
                  Int10SetMode(3);
                  Int10WriteCharAttr('x', 7, 2000);
                  Int21Write(1, std::vector<std::uint8_t>(100, 'a'));
                  PortOut(DacWriteIndexPort, 0);
              }),
              0u);
}

TEST(MachineClock, TimeWhileTheScreenIsBlackIsUnseen) {
    // Port writes cost nothing under this profile, so blackening the colours does not move the
    // clock and each WriteVideo below adds exactly 1 ns.
    const MachineProfile video = Costing(&MachineProfile::videoByteWritten, 1);
    StartState start;
    start.profile = video;
    ResetMachine(start);
    WriteVideo(ColourSegment, 0, 'a');
    EXPECT_EQ(ShownNanoseconds(), 1u);
    // Black in all 16 colours the palette selects: nothing can be seen.
    for (int entry = 0; entry < 64; ++entry) {
        PortOut(DacWriteIndexPort, static_cast<std::uint8_t>(entry));
        // An entry takes three data writes: red, green and blue.
        for (int component = 0; component < 3; ++component) PortOut(DacDataPort, 0);
    }
    WriteVideo(ColourSegment, 0, 'b');
    IdleFor(5);
    // 1 ns seen, then 1 for the write and 5 idle in the dark: the clock runs on to 7 while the
    // shown time stays at 1.
    EXPECT_EQ(Pc.clock.nanoseconds, 7u);
    EXPECT_EQ(ShownNanoseconds(), 1u);
    // One colour back (entry 7, light grey): seen again.
    PortOut(DacWriteIndexPort, 7);
    // Only the red level is written; one level above 0 is enough for the colour to be seen.
    PortOut(DacDataPort, 42);
    WriteVideo(ColourSegment, 0, 'c');
    EXPECT_EQ(ShownNanoseconds(), 2u);
    // A colour the palette registers do not select stays unseen in text mode.
    ResetMachine(start);
    for (int entry = 0; entry < 64; ++entry) {
        PortOut(DacWriteIndexPort, static_cast<std::uint8_t>(entry));
        // Entry 6 is lit but not selected: after a reset to mode 3, colour 6 points at entry 14h.
        for (int component = 0; component < 3; ++component) PortOut(DacDataPort, entry == 6 ? 63 : 0);
    }
    WriteVideo(ColourSegment, 0, 'd');
    EXPECT_EQ(ShownNanoseconds(), 0u);
    // A mode set loads the colours: seen.
    Int10SetMode(3);
    // The mode set's own clearing is charged too, so the shown time is read after it and only the
    // next write is measured.
    const std::uint64_t before = ShownNanoseconds();
    WriteVideo(ColourSegment, 0, 'e');
    EXPECT_EQ(ShownNanoseconds(), before + 1);
}

TEST(MachineClock, ReportedInMicroseconds) {
    ResetMachine({});
    IdleFor(2'500'999);
    // 2,500,999 ns is 2500.999 microseconds: the fraction is cut off, where rounding would give
    // 2501.
    EXPECT_EQ(MachineMicroseconds(), 2500u);
}

}  // namespace
