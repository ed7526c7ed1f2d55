// Keeping the machine to the wall clock, for any front end: how long to wait
// before the program may go on, when the monitor's next refresh is due, and
// how long the machine idled while it waited for a key. Times are
// nanoseconds; the machine's is the part of its clock that could be seen
// (pc::ShownNanoseconds), so that what happens on a black screen runs at
// full speed. No clock is read here: the front end passes its wall time in.
#pragma once

#include <cstdint>

namespace host {

// The VGA's text modes refresh 70 times a second.
inline constexpr int MonitorRefreshesPerSecond = 70;
inline constexpr std::uint64_t MonitorFrameNanoseconds = 1'000'000'000 / MonitorRefreshesPerSecond;

struct Pacing {
    std::int64_t wallAtZero = 0;  // the wall time the machine's shown time 0 stands for
    std::uint64_t nextRefresh = 0;  // the machine's shown time at which the monitor refreshes next
};

// The run starts: the machine's time `shown` stands for the wall time `wall`.
Pacing StartPacing(std::uint64_t shown, std::int64_t wall);

// How far the machine is ahead of the wall clock: the time to wait before the
// program may go on (0 when it is on time or behind).
std::int64_t TimeAhead(const Pacing& pacing, std::uint64_t shown, std::int64_t wall);

// Whether to show video memory now. A refresh is due once the machine's time
// has passed the next 1/70 s; it is skipped, never kept for later, when the
// front end is a refresh or more behind the machine (a terminal slower than
// the scroll), so that the scroll ends on time. The refresh after the one
// due is set either way.
bool TakeRefresh(Pacing& pacing, std::uint64_t shown, std::int64_t wall);

// The program waited for a key from the machine's time `shown` until the
// wall time `wall`: how long the machine idled (pc::IdleFor), 0 if the key
// came while the machine was ahead.
std::uint64_t IdleTime(const Pacing& pacing, std::uint64_t shown, std::int64_t wall);

}  // namespace host
