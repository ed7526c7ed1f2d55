/*
 * Ties the machine's clock to the wall clock by one offset, set in StartPacing; the other
 * functions measure lead or lag against it, and TakeRefresh alone also moves the pacing state on.
 */
#include "host/monitor_pacing.h"

namespace host {

namespace {

// The wall time the machine's time `shown` stands for.
std::int64_t WallOf(const Pacing& pacing, std::uint64_t shown) {
    return pacing.wallAtZero + static_cast<std::int64_t>(shown);
}

}  // namespace

Pacing StartPacing(std::uint64_t shown, std::int64_t wall) {
    // With nextRefresh at `shown`, the first TakeRefresh is due at once.
    return {wall - static_cast<std::int64_t>(shown), shown};
}

std::int64_t TimeAhead(const Pacing& pacing, std::uint64_t shown, std::int64_t wall) {
    const std::int64_t ahead = WallOf(pacing, shown) - wall;
    return ahead > 0 ? ahead : 0;
}

bool TakeRefresh(Pacing& pacing, std::uint64_t shown, std::int64_t wall) {
    if (shown < pacing.nextRefresh) return false;
    // The next frame multiple strictly after `shown`, so several missed refreshes collapse into
    // one: 30,000,000 gives 3 * 14,285,714 = 42,857,142.
    pacing.nextRefresh = (shown / MonitorFrameNanoseconds + 1) * MonitorFrameNanoseconds;
    const std::int64_t behind = wall - WallOf(pacing, shown);
    return behind < static_cast<std::int64_t>(MonitorFrameNanoseconds);
}

std::uint64_t IdleTime(const Pacing& pacing, std::uint64_t shown, std::int64_t wall) {
    const std::int64_t idle = wall - WallOf(pacing, shown);
    return idle > 0 ? static_cast<std::uint64_t>(idle) : 0;
}

}  // namespace host
