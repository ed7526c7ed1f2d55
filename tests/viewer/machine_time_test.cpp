// The program on the machine's clock: what End, Page Down and one row cost
// on the default machine, what the monitor shows while End runs, and a key
// arriving part-way through, all in machine time as korvandel-sim counts it.
#include <string>
#include <vector>

#include "pc/machine_clock.h"
#include "viewer_fixture.h"

namespace {

constexpr std::uint64_t Millisecond = 1'000'000;

SimRun RunOn(const std::string& speed, const std::string& keys) {
    StartState start;
    start.profile = *FindProfile(speed);
    return RunKeys(keys, start);
}

// The machine time from taking the key before the last Esc to the Esc.
std::uint64_t CostOfLastKey(const SimRun& run) {
    const std::size_t esc = run.clockAtKeys.size() - 1;
    return run.clockAtKeys[esc] - run.clockAtKeys[esc - 1];
}

TEST(MachineTime, EndPageDownAndOneRowCostInProportionToTheirSteps) {
    // From the top: End takes 139 steps and its closing redraw, Page Down 21
    // and its closing redraw, Down one redraw.
    const std::uint64_t end = CostOfLastKey(RunKeys("End Esc"));
    const std::uint64_t pageDown = CostOfLastKey(RunKeys("PgDn Esc"));
    const std::uint64_t down = CostOfLastKey(RunKeys("Down Esc"));
    EXPECT_GE(end, 400 * Millisecond);
    EXPECT_LE(end, 700 * Millisecond);
    EXPECT_NEAR(static_cast<double>(end) / down, 140.0, 140.0 * 0.03);
    EXPECT_NEAR(static_cast<double>(pageDown) / down, 22.0, 22.0 * 0.03);
    EXPECT_NEAR(static_cast<double>(pageDown) / end, 1.0 / 6, 0.02);  // about a sixth
    // Home back from the bottom takes as long as End.
    const std::uint64_t home = CostOfLastKey(RunKeys("End Home Esc"));
    EXPECT_NEAR(static_cast<double>(home) / end, 1.0, 0.03);
}

TEST(MachineTime, SlowerMachinesScrollSlower) {
    std::vector<std::uint64_t> ends;
    for (const char* speed : {"286", "386", "486"}) ends.push_back(CostOfLastKey(RunOn(speed, "End Esc")));
    EXPECT_GT(ends[0], ends[1]);
    EXPECT_GT(ends[1], ends[2]);
    EXPECT_GT(ends[2], 0u);
}

TEST(MachineTime, InstantCostsNothing) {
    const SimRun run = RunOn("instant", "End PgUp Down Home PgDn Up Esc");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(Pc.clock.nanoseconds, 0u);
    for (std::uint64_t at : run.clockAtKeys) EXPECT_EQ(at, 0u);
}

TEST(MachineTime, KeysArriveAfterTheKeyBeforeInMachineTime) {
    // Nothing costs time on the instant machine: only the waits for keys do.
    struct Case {
        std::string keys;
        std::uint64_t clock;
    };
    const Case cases[] = {
        {"Down Down@+1000", 1000 * Millisecond},
        {"Down@+100 Down@+200", 300 * Millisecond},  // the first counts from the first wait
        {"Down Down@+0 Down@+40", 40 * Millisecond},
        {"Down Down", 0},
    };
    for (const Case& test : cases) {
        RunOn("instant", test.keys);
        EXPECT_EQ(Pc.clock.nanoseconds, test.clock) << test.keys;
    }
}

TEST(MachineTime, ScriptKeysParse) {
    struct Case {
        std::string word;
        bool valid;
        long at;
        long after;
    };
    const Case cases[] = {
        {"Up@+150", true, -1, 150}, {"Up@+0", true, -1, 0},  {"Up@7", true, 7, -1},
        {"Up", true, -1, -1},       {"@", true, -1, -1},     {"Up@+", false, 0, 0},
        {"Up@++1", false, 0, 0},    {"Up@+-1", false, 0, 0}, {"Up@+1x", false, 0, 0},
        {"Up@-1", false, 0, 0},     {"Up@+ 1", false, 0, 0}, {"Up@", false, 0, 0},
    };
    for (const Case& test : cases) {
        const auto key = ParseScriptKey(test.word);
        ASSERT_EQ(key.has_value(), test.valid) << test.word;
        if (!key) continue;
        EXPECT_EQ(key->at, test.at) << test.word;
        EXPECT_EQ(key->after, test.after) << test.word;
    }
}

TEST(MachineTime, MonitorFramesDuringEndStepThroughTheDocumentInOrder) {
    // Esc a second after End: the monitor shows the end of the scroll while the program waits.
    const SimRun run = RunKeys("End Esc@+1000");
    std::vector<int> tops;
    for (const Frame& frame : run.monitorFrames)
        if (ReadBar(frame).wellFormed) tops.push_back(WindowTop(frame, run.pages));
    // The first screen, then End at 70 frames a second of its half second.
    ASSERT_GE(tops.size(), 25u);
    ASSERT_LE(tops.size(), 45u);
    EXPECT_EQ(tops.front(), 1);
    EXPECT_EQ(tops.back(), 140);
    for (std::size_t i = 1; i < tops.size(); ++i) {
        EXPECT_GT(tops[i], tops[i - 1]) << i;       // onward, and no frame written twice
        EXPECT_LE(tops[i] - tops[i - 1], 5) << i;  // 1/70 s is four steps and a bit
    }
    // The screen before the program and the restored one after it bracket them.
    EXPECT_FALSE(ReadBar(run.monitorFrames.front()).wellFormed);
    EXPECT_EQ(run.monitorFrames.back(), run.frames.back());
}

TEST(MachineTime, UpDuringEndStopsItWhereTheStepTimePredicts) {
    // One step is one redraw; what Down costs is that, and its key's reading.
    const std::uint64_t step = CostOfLastKey(RunKeys("Down Esc"));
    const SimRun run = RunKeys("End Up@+150 Esc");
    ASSERT_EQ(run.frames.size(), 4u);  // End taken, Up taken, Esc taken, the end
    const int stopped = WindowTop(run.frames[1], run.pages);
    const int after = WindowTop(run.frames[2], run.pages);
    // Before each step End checks the keyboard: the Up is seen at the first
    // check at or after 150 ms, having made 150 ms / step steps, rounded up.
    const int predicted = 1 + static_cast<int>((150 * Millisecond + step - 1) / step);
    EXPECT_NEAR(stopped, predicted, 1);
    EXPECT_GT(stopped, 30);  // part-way, well clear of both ends
    EXPECT_LT(stopped, 60);
    EXPECT_EQ(after, stopped - 1);
    // The Up came while the program still scrolled: no waiting for it.
    EXPECT_LT(run.clockAtKeys[1] - run.clockAtKeys[0], 150 * Millisecond + 2 * step);
}

}  // namespace
