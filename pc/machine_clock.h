// The machine's time. Everything a program does to the PC costs the time a
// period machine took for it: the platform charges it where the program
// touches the machine (video memory, the BIOS video and keyboard services,
// DOS, the console device, the I/O ports). What the costs are is a machine
// profile; the host picks one and keeps its own pace to the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

// What each kind of work costs on one machine, in nanoseconds.
struct MachineProfile {
    std::string_view name;
    std::string_view description;
    std::uint32_t videoByteWritten = 0;
    std::uint32_t videoByteRead = 0;
    std::uint32_t biosVideoCall = 0;     // one INT 10h service, besides the video memory it touches
    std::uint32_t biosKeyboardCall = 0;  // one INT 16h service
    std::uint32_t dosCall = 0;           // one INT 21h service, besides what its device does
    std::uint32_t consoleByte = 0;       // the console device's own work on one byte, besides its BIOS calls
    std::uint32_t portAccess = 0;        // one IN or OUT on the I/O bus
};

// Every profile, slow to fast, then "instant"; and the one a run gets unless told.
std::span<const MachineProfile> MachineProfiles();
const MachineProfile& DefaultProfile();
std::optional<MachineProfile> FindProfile(std::string_view name);

struct MachineClock {
    std::uint64_t nanoseconds = 0;        // since the machine was reset
    std::uint64_t unseenNanoseconds = 0;  // of those, spent while the screen showed only black
    MachineProfile profile = DefaultProfile();
};

// The machine's time in microseconds, as it is reported.
std::uint64_t MachineMicroseconds();
// The time the screen has shown something other than black: the part of the
// machine's time a person could watch.
std::uint64_t ShownNanoseconds();

// The platform's charges, one per kind of work.
void ChargeVideoWritten(std::size_t bytes);
void ChargeVideoRead(std::size_t bytes);
void ChargeBiosVideoCall();
void ChargeBiosVideoCalls(std::size_t calls);  // that many at once
void ChargeBiosKeyboardCall();
void ChargeDosCall();
void ChargeConsoleBytes(std::size_t bytes);
void ChargePortAccess();
// The machine waits (a key read with nothing typed): time passes at no work.
void IdleFor(std::uint64_t nanoseconds);

}  // namespace pc
