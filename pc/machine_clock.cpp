#include "pc/machine_clock.h"

#include <array>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::uint64_t NanosecondsPerMicrosecond = 1000;

// The cost table: what the work the platform charges for took on period
// machines. Each figure is a rough period measurement, in nanoseconds.
constexpr std::array<MachineProfile, 4> Profiles = {{
    {
        .name = "286",
        .description = "286 at 12 MHz, 8-bit ISA VGA",
        .videoByteWritten = 2000,  // an 8-bit card in an AT slot: text memory at about 0.5 MB/s
        .videoByteRead = 2500,     // reads wait for the card every time: about 0.4 MB/s
        .biosVideoCall = 60000,    // INT 10h dispatch and its work, run from the card's 8-bit ROM
        .biosKeyboardCall = 20000, // INT 16h: a short routine, still the interrupt's entry and exit
        .dosCall = 150000,         // INT 21h: DOS's dispatch, its stack switch and handle lookup
        .consoleByte = 60000,      // DOS's character path and the ANSI driver's parse of one byte
        .portAccess = 1500,        // an 8-bit ISA I/O cycle with its wait states
    },
    {
        .name = "386",
        .description = "386DX at 33 MHz, 16-bit ISA VGA",
        .videoByteWritten = 770,   // 16-bit ISA VGA: text memory at about 1.3 MB/s
        .videoByteRead = 1000,     // reads are never buffered by the card: about 1 MB/s
        .biosVideoCall = 25000,    // INT 10h, copied to shadow RAM but still tens of microseconds
        .biosKeyboardCall = 8000,  // INT 16h status or read
        .dosCall = 50000,          // INT 21h dispatch and handle lookup
        .consoleByte = 20000,      // the console device and its ANSI driver on one byte
        .portAccess = 1000,        // one ISA I/O cycle
    },
    {
        .name = "486",
        .description = "486DX2 at 66 MHz, VESA local-bus VGA",
        .videoByteWritten = 125,  // local-bus VGA: text memory at about 8 MB/s
        .videoByteRead = 200,     // about 5 MB/s
        .biosVideoCall = 8000,    // INT 10h from shadow RAM on a fast CPU
        .biosKeyboardCall = 3000, // INT 16h
        .dosCall = 15000,         // INT 21h
        .consoleByte = 6000,      // the console device and its ANSI driver on one byte
        .portAccess = 600,        // the card's ports without ISA wait states
    },
    {
        .name = "instant",
        .description = "no cost at all: everything at once",
        .videoByteWritten = 0,
        .videoByteRead = 0,
        .biosVideoCall = 0,
        .biosKeyboardCall = 0,
        .dosCall = 0,
        .consoleByte = 0,
        .portAccess = 0,
    },
}};

// End from the top takes about half a second on it, as the program was made for.
constexpr std::size_t DefaultProfileIndex = 1;

void Charge(std::uint64_t nanoseconds) {
    Pc.clock.nanoseconds += nanoseconds;
    if (Pc.vga.showsOnlyBlack) Pc.clock.unseenNanoseconds += nanoseconds;
}

}  // namespace

std::span<const MachineProfile> MachineProfiles() { return Profiles; }

const MachineProfile& DefaultProfile() { return Profiles[DefaultProfileIndex]; }

std::optional<MachineProfile> FindProfile(std::string_view name) {
    for (const MachineProfile& profile : Profiles)
        if (profile.name == name) return profile;
    return std::nullopt;
}

std::uint64_t MachineMicroseconds() { return Pc.clock.nanoseconds / NanosecondsPerMicrosecond; }

std::uint64_t ShownNanoseconds() { return Pc.clock.nanoseconds - Pc.clock.unseenNanoseconds; }

void ChargeVideoWritten(std::size_t bytes) { Charge(std::uint64_t{Pc.clock.profile.videoByteWritten} * bytes); }
void ChargeVideoRead(std::size_t bytes) { Charge(std::uint64_t{Pc.clock.profile.videoByteRead} * bytes); }
void ChargeBiosVideoCall() { Charge(Pc.clock.profile.biosVideoCall); }
void ChargeBiosVideoCalls(std::size_t calls) { Charge(std::uint64_t{Pc.clock.profile.biosVideoCall} * calls); }
void ChargeBiosKeyboardCall() { Charge(Pc.clock.profile.biosKeyboardCall); }
void ChargeDosCall() { Charge(Pc.clock.profile.dosCall); }
void ChargeConsoleBytes(std::size_t bytes) { Charge(std::uint64_t{Pc.clock.profile.consoleByte} * bytes); }
void ChargePortAccess() { Charge(Pc.clock.profile.portAccess); }
void IdleFor(std::uint64_t nanoseconds) { Charge(nanoseconds); }

}  // namespace pc
