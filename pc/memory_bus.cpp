/*
 * Charges the clock for video memory accesses, then performs them; block moves pay only for bytes
 * inside Pc.video.
 */
#include "pc/memory_bus.h"

#include <cstring>
#include <functional>

#include "pc/machine.h"
#include "pc/machine_clock.h"

namespace pc {

namespace {

// How many of the `count` bytes from `start` on lie in video memory.
std::size_t VideoBytesIn(const std::uint8_t* start, std::size_t count) {
    const std::uint8_t* videoStart = Pc.video.data();
    const std::uint8_t* videoEnd = videoStart + Pc.video.size();
    const std::uint8_t* end = start + count;
    // std::less orders pointers even into different arrays, where a bare < has no specified
    // result.
    const std::less<const std::uint8_t*> before;
    const std::uint8_t* from = before(start, videoStart) ? videoStart : start;
    const std::uint8_t* to = before(videoEnd, end) ? videoEnd : end;
    // Ranges that miss video memory give 0; 100 bytes starting 40 before its end give 40.
    return before(from, to) ? static_cast<std::size_t>(to - from) : 0;
}

}  // namespace

std::uint8_t ReadVideo(std::uint16_t segment, std::uint16_t offset) {
    ChargeVideoRead(1);
    return VideoByte(segment, offset);
}

void WriteVideo(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    ChargeVideoWritten(1);
    VideoByte(segment, offset) = value;
}

// A copy within video memory pays for both reading and writing.
void MoveBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
    ChargeVideoRead(VideoBytesIn(from, count));
    ChargeVideoWritten(VideoBytesIn(to, count));
    std::memmove(to, from, count);
}

}  // namespace pc
