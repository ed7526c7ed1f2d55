// The machine's reset: every part as the machine powers on with the start
// state's screen, whatever the run before left in it, the first reset of a
// process (which finds video memory as the program was loaded) and every
// later one alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/ansi_driver.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/machine_clock.h"
#include "pc/vga.h"

namespace {
using namespace pc;
}  // namespace

namespace {

constexpr std::size_t WindowBytes = 0x8000;
constexpr std::size_t MonoWindow = 0;         // B000:0000 in Pc.video
constexpr std::size_t ColourWindow = 0x8000;  // B800:0000 in Pc.video

// Everything a reset sets, as values that compare.
struct MachineSnapshot {
    std::vector<std::uint8_t> video;
    BiosVideoState bios;
    VgaState vga;
    KeyboardState keyboard;
    std::array<InterruptHandler, InterruptVectors> vectors;
    HandleTarget standardOutput;
    bool logsConsoleOutput;
    std::vector<std::uint8_t> standardOutputBytes, standardErrorBytes;
    std::uint32_t consoleWrites, failWriteAt, failWriteError, freeMemory, heapBytes, heapFilled;
    bool heapGranted, running;
    AnsiState ansi;
    std::uint64_t nanoseconds, unseenNanoseconds;
    std::string profile;

    bool operator==(const MachineSnapshot&) const = default;
};

MachineSnapshot TakeSnapshot() {
    const DosState& dos = Pc.dos;
    return {{Pc.video.begin(), Pc.video.end()},
            Pc.bios, Pc.vga, Pc.keyboard, Pc.vectors,
            dos.standardOutput, dos.logsConsoleOutput, dos.standardOutputBytes, dos.standardErrorBytes,
            dos.consoleWrites, dos.failWriteAt, dos.failWriteError, dos.freeMemory, dos.heapBytes, dos.heapFilled,
            dos.heap != nullptr, dos.running,
            Pc.ansi, Pc.clock.nanoseconds, Pc.clock.unseenNanoseconds, std::string(Pc.clock.profile.name)};
}

void SomeHandler() {}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A run that leaves its mark on every part of the machine.
void DirtyEveryPart() {
    std::fill(Pc.video.begin(), Pc.video.end(), 0x5A);
    Int10SetMode(7);
    Int10LoadFont8x8();
    Int10SetCursorPosition(9, 9);
    Int10SetCursorShape(0x20, 0x00);
    std::fill(Pc.video.begin(), Pc.video.end(), 0xA5);  // both windows, after the mode set too
    PortOut(DacWriteIndexPort, 200);
    PortOut(DacDataPort, 63);
    PortOut(DacReadIndexPort, 5);
    PortIn(DacDataPort);
    Pc.vga.blinkEnabled = false;
    TypeKeystroke(Keystroke(0x1E, 'a'));
    TypeKeystroke(Keystroke(0x30, 'b'));
    TakeKeystroke();
    Pc.vectors[0x10] = SomeHandler;
    Pc.vectors[CtrlCVector] = nullptr;
    ASSERT_TRUE(LoadProgram(1000, 1000, 5000));
    HeapBytes(0, 100);
    Int21Write(StandardOutputHandle, Bytes("x\x1b[1;31m\x1b[s\x1b[3"));  // a sequence left open
    Int21Write(StandardErrorHandle, Bytes("err"));
    Pc.ansi.wrap = false;
    Pc.dos.failWriteAt = 9;
    Pc.dos.failWriteError = 5;
    Pc.dos.standardOutput = HandleTarget::File;
    Pc.dos.logsConsoleOutput = false;
    Pc.dos.freeMemory = 1;
    IdleFor(12345);
}

bool AllAre(std::size_t from, std::size_t count, std::uint8_t value) {
    return std::all_of(Pc.video.begin() + static_cast<std::ptrdiff_t>(from),
                       Pc.video.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [value](std::uint8_t byte) { return byte == value; });
}

bool AllBlanks(std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; i += 2)
        if (Pc.video[i] != ' ' || Pc.video[i + 1] != 0x07) return false;
    return true;
}

// The machine a default start gives, from the platform's own figures: mode 3's
// window blank in light grey, the monochrome window as power-on left it, the
// EGA colours, the cursor home in its two-line shape, nothing typed, DOS's two
// handlers, the 386 at time 0.
void ExpectTheDefaultStart() {
    EXPECT_TRUE(AllAre(MonoWindow, WindowBytes, 0x00)) << "B000h";
    EXPECT_TRUE(AllBlanks(ColourWindow, WindowBytes)) << "B800h";
    EXPECT_EQ(Pc.bios, (BiosVideoState{.mode = 3, .columns = 80, .rows = 25, .charHeight = 16,
                                       .cursorColumn = 0, .cursorRow = 0, .cursorStart = 0x06,
                                       .cursorEnd = 0x07, .cursorPositionCalls = 1}));
    EXPECT_EQ(Pc.vga.dac[7], (std::array<std::uint8_t, 3>{42, 42, 42}));
    EXPECT_EQ(Pc.vga.dac[0x14], (std::array<std::uint8_t, 3>{42, 21, 0}));
    EXPECT_EQ(Pc.vga.dac[63], (std::array<std::uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(Pc.vga.dac[200], (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(Pc.vga.palette[6], 0x14);
    EXPECT_EQ(Pc.vga.palette[15], 0x3F);
    EXPECT_EQ(Pc.vga.dacWriteIndex, 0);
    EXPECT_EQ(Pc.vga.dacReadIndex, 0);
    EXPECT_EQ(Pc.vga.dacReadComponent, 0);
    EXPECT_TRUE(Pc.vga.blinkEnabled);
    EXPECT_FALSE(Pc.vga.showsOnlyBlack);
    EXPECT_EQ(Pc.keyboard, KeyboardState{});
    for (int vector = 0; vector < InterruptVectors; ++vector)
        EXPECT_EQ(Pc.vectors[vector] != nullptr, vector == CtrlBreakVector || vector == CtrlCVector) << vector;
    EXPECT_EQ(Pc.dos.standardOutput, HandleTarget::Console);
    EXPECT_TRUE(Pc.dos.logsConsoleOutput);
    EXPECT_TRUE(Pc.dos.standardOutputBytes.empty());
    EXPECT_TRUE(Pc.dos.standardErrorBytes.empty());
    EXPECT_EQ(Pc.dos.consoleWrites, 0u);
    EXPECT_EQ(Pc.dos.failWriteAt, 0u);
    EXPECT_EQ(Pc.dos.freeMemory, 600u * 1024);
    EXPECT_EQ(Pc.dos.heap, nullptr);
    EXPECT_FALSE(Pc.dos.running);
    EXPECT_EQ(Pc.ansi, AnsiState{});
    EXPECT_EQ(Pc.clock.nanoseconds, 0u);
    EXPECT_EQ(Pc.clock.unseenNanoseconds, 0u);
    EXPECT_EQ(Pc.clock.profile.name, "386");
}

TEST(Machine, ResetGivesThePowerOnMachineFirstAndAfterADirtyRun) {
    ResetMachine({});
    {
        SCOPED_TRACE("the first reset");
        ExpectTheDefaultStart();
    }
    DirtyEveryPart();
    ResetMachine({});
    SCOPED_TRACE("a reset after a dirty run");
    ExpectTheDefaultStart();
}

TEST(Machine, EachStartIsTheSameAfterADirtyRun) {
    StartState mono;
    mono.mode = 7;
    mono.cursorColumn = 5;
    mono.cursorRow = 3;
    mono.screen = {'A', 0x70, 'B', 0x0F};
    mono.typed = {Keystroke(0x1C, '\r')};
    StartState graphics;
    graphics.mode = 0x13;
    graphics.font8x8 = true;
    graphics.attribute = 0x1E;
    graphics.standardOutput = HandleTarget::File;
    graphics.logsConsoleOutput = false;
    graphics.freeMemory = 100000;
    graphics.profile = *FindProfile("486");
    StartState colour;
    colour.screen.assign(4000, 0x41);
    colour.typed = {Keystroke(0x01, 0x1B), Keystroke(0x50, 0)};
    struct Case {
        const char* name;
        StartState start;
    };
    const Case cases[] = {{"mode 3", {}}, {"mode 7", mono}, {"mode 13h, 8x8 font", graphics}, {"mode 3 with a screen", colour}};
    // The table runs in turn: each start follows one in another window.
    for (const Case& test : cases) {
        ResetMachine(test.start);
        const MachineSnapshot first = TakeSnapshot();
        DirtyEveryPart();
        ResetMachine(test.start);
        EXPECT_TRUE(TakeSnapshot() == first) << test.name;
    }
    // The monochrome start as its figures say: its screen at B000h, the colour window zero.
    ResetMachine(mono);
    EXPECT_EQ(Pc.video[MonoWindow], 'A');
    EXPECT_EQ(Pc.video[MonoWindow + 3], 0x0F);
    EXPECT_TRUE(AllBlanks(MonoWindow + 4, WindowBytes - 4));
    EXPECT_TRUE(AllAre(ColourWindow, WindowBytes, 0x00));
    EXPECT_EQ(Pc.bios.cursorStart, 0x0B);
    EXPECT_EQ(Pc.vga.palette[1], 0x08);
}

// DOS's log of handle 1 keeps what the console is sent unless the start
// says not to; a file's bytes, and standard error's, it keeps either way.
// The console draws the same whether it is logged or not.
TEST(Machine, TheLogOfStandardOutputKeepsWhatTheStartAsks) {
    struct Case {
        const char* name;
        HandleTarget target;
        bool logsConsoleOutput;
        std::string_view logged;
        std::uint8_t firstCell;  // the screen's first character after "ab" to handle 1 and "e" to handle 2
    };
    const Case cases[] = {
        {"console, logged", HandleTarget::Console, true, "ab", 'a'},
        {"console, not logged", HandleTarget::Console, false, "", 'a'},
        {"file, logged", HandleTarget::File, true, "ab", 'e'},
        {"file, not logged", HandleTarget::File, false, "ab", 'e'},
    };
    for (const Case& test : cases) {
        StartState start;
        start.standardOutput = test.target;
        start.logsConsoleOutput = test.logsConsoleOutput;
        ResetMachine(start);
        Int21Write(StandardOutputHandle, Bytes("ab"));
        Int21Write(StandardErrorHandle, Bytes("e"));
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(Pc.dos.standardOutputBytes.data()),
                                   Pc.dos.standardOutputBytes.size()),
                  test.logged)
            << test.name;
        EXPECT_EQ(Pc.dos.standardErrorBytes, (std::vector<std::uint8_t>{'e'})) << test.name;
        EXPECT_EQ(Pc.video[ColourWindow], test.firstCell) << test.name;
        EXPECT_EQ(Pc.dos.consoleWrites, 1u) << test.name;
    }
}

}  // namespace
