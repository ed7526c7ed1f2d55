// The front ends' pacing: waits while the machine is ahead of the wall, a
// refresh at each 1/70 s of machine time, skipped (never queued) when the
// front end falls behind, and the machine's idle time while a key is awaited.
#include "host/monitor_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/headless_run.h"

namespace {

constexpr std::int64_t Millisecond = 1'000'000;
constexpr std::uint64_t Refresh = 14'285'714;  // 1/70 s

TEST(MonitorPacing, WaitsOnlyWhileTheMachineIsAhead) {
    const host::Pacing pacing = host::StartPacing(5 * Millisecond, 1000 * Millisecond);
    struct Case {
        std::uint64_t shown;
        std::int64_t wall;
        std::int64_t wait;
    };
    const Case cases[] = {
        {5 * Millisecond, 1000 * Millisecond, 0},               // the start: on time
        {8 * Millisecond, 1000 * Millisecond, 3 * Millisecond},  // three ms of machine time done at once
        {8 * Millisecond, 1002 * Millisecond, 1 * Millisecond},
        {8 * Millisecond, 1003 * Millisecond, 0},
        {8 * Millisecond, 1500 * Millisecond, 0},  // behind: no wait
    };
    for (const Case& test : cases)
        EXPECT_EQ(host::TimeAhead(pacing, test.shown, test.wall), test.wait) << test.shown << " " << test.wall;
}

TEST(MonitorPacing, RefreshesAtEach70thOfASecondOfMachineTime) {
    // A scroll of 139 steps of 3.5 ms, the front end keeping exact pace.
    host::Pacing pacing = host::StartPacing(0, 0);
    constexpr std::uint64_t Step = 3'500'000;
    std::vector<std::uint64_t> shownAt;
    for (std::uint64_t shown = Step; shown <= 139 * Step; shown += Step)
        if (host::TakeRefresh(pacing, shown, static_cast<std::int64_t>(shown))) shownAt.push_back(shown);
    // 486.5 ms: the refreshes at 0 and each 1/70 s up to 34/70 s, each at the first step past it.
    ASSERT_EQ(shownAt.size(), 35u);
    for (std::size_t i = 0; i < shownAt.size(); ++i) {
        EXPECT_GE(shownAt[i], i * Refresh) << i;
        EXPECT_LE(shownAt[i], i * Refresh + Step) << i;
    }
}

TEST(MonitorPacing, AFrontEndBehindSkipsRefreshesAndNeverQueuesThem) {
    host::Pacing pacing = host::StartPacing(0, 0);
    EXPECT_TRUE(host::TakeRefresh(pacing, 1 * Millisecond, 1 * Millisecond));
    // The terminal took 100 ms for that frame: the machine, at 20 ms, is far behind.
    EXPECT_FALSE(host::TakeRefresh(pacing, 20 * Millisecond, 101 * Millisecond));
    EXPECT_FALSE(host::TakeRefresh(pacing, 40 * Millisecond, 102 * Millisecond));
    EXPECT_FALSE(host::TakeRefresh(pacing, 45 * Millisecond, 103 * Millisecond));  // not due: 3/70 s is 42.9 ms
    EXPECT_FALSE(host::TakeRefresh(pacing, 60 * Millisecond, 104 * Millisecond));
    // Caught up to within a refresh: the next one due is shown, and only one.
    EXPECT_TRUE(host::TakeRefresh(pacing, 100 * Millisecond, 105 * Millisecond));
    EXPECT_FALSE(host::TakeRefresh(pacing, 101 * Millisecond, 106 * Millisecond));
    EXPECT_FALSE(host::TakeRefresh(pacing, 114 * Millisecond, 114 * Millisecond));
    EXPECT_TRUE(host::TakeRefresh(pacing, 115 * Millisecond, 115 * Millisecond));  // 8/70 s is 114.3 ms
}

TEST(MonitorPacing, TheMachineIdlesUntilTheKeyCame) {
    const host::Pacing pacing = host::StartPacing(10 * Millisecond, 50 * Millisecond);
    EXPECT_EQ(host::IdleTime(pacing, 10 * Millisecond, 1050 * Millisecond), 1000u * Millisecond);
    EXPECT_EQ(host::IdleTime(pacing, 400 * Millisecond, 1050 * Millisecond), 610u * Millisecond);
    EXPECT_EQ(host::IdleTime(pacing, 1100 * Millisecond, 1050 * Millisecond), 0u);  // the machine was ahead
}

// What the capture does on its black screen is not waited for: at the first
// key read only the visible part of the start (the mode sets, the frame and
// the first window) counts, while the machine's clock holds the whole
// capture. A front end pacing from the start therefore owes the wall at
// most that visible part when the first screen is shown.
TEST(MonitorPacing, TheCaptureOnItsBlackScreenIsNeverWaitedFor) {
    host::SimSetup setup;
    setup.keys = *host::ParseScript("Esc");
    const host::SimRun run = host::RunSimulation(setup);
    ASSERT_FALSE(run.clockAtKeys.empty());
    EXPECT_GT(run.clockAtKeys[0], 2000u * Millisecond);  // the capture: over 2 s on the default 386
    EXPECT_LT(run.shownAtKeys[0], 40u * Millisecond);
    const host::Pacing pacing = host::StartPacing(0, 0);
    EXPECT_LT(host::TimeAhead(pacing, run.shownAtKeys[0], 0), 40 * Millisecond);
    EXPECT_EQ(run.keyboardChecks[0], 0u);  // and no poll before it, where a wait could happen
}

}  // namespace
