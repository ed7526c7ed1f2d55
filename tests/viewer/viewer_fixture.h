// Running the whole program on the model and reading its screens back: the
// window's position, the bar, the frame's cells.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/frame.h"
#include "host/headless_run.h"
#include "pc/machine.h"
#include "viewer/viewer.h"

namespace {
using namespace pc;
using namespace screen;
using namespace viewer;
using namespace host;
using namespace content;
}  // namespace

inline SimRun RunKeys(const std::string& keys, StartState start = {}) {
    SimSetup setup;
    setup.start = std::move(start);
    const auto script = ParseScript(keys);
    EXPECT_TRUE(script.has_value()) << keys;
    if (script) setup.keys = *script;
    return RunSimulation(setup);
}

// "Down Down ..." n times.
inline std::string Repeat(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key + " ";
    return keys;
}

// Keys that bring the window from the top to `top`.
inline std::string ScrollTo(int top) { return Repeat("Down", top - 1); }

inline constexpr int WindowStart = 320;  // screen rows 3..23
inline constexpr int WindowEnd = 3680;

// The scroll position whose buffer rows the frame's window shows; 0 if none.
inline int WindowTop(const Frame& frame, const std::vector<std::uint8_t>& pages) {
    int found = 0;
    for (int top = 1; top <= ContentRows - WindowRows; ++top) {
        if (std::equal(frame.begin() + WindowStart, frame.begin() + WindowEnd,
                       pages.begin() + top * RowBytes + WindowStart)) {
            if (found != 0) return 0;  // not unique: this frame cannot tell
            found = top;
        }
    }
    return found;
}

// The bar as drawn: full cells, then whether a half cell follows; every bar
// cell must be a block or a blank in 7Fh.
struct Bar {
    int full = 0;
    bool half = false;
    bool wellFormed = true;
};

inline Bar ReadBar(const Frame& frame) {
    Bar bar;
    bool ended = false;
    for (int cell = 0; cell < BarCells; ++cell) {
        const int at = (BarColumn - 1 + cell) * 2;
        const std::uint8_t glyph = frame[at], attribute = frame[at + 1];
        if (attribute != 0x7F) bar.wellFormed = false;
        if (glyph == BarFullCell && !ended) {
            ++bar.full;
        } else if (glyph == BarHalfCell && !ended) {
            bar.half = true;
            ended = true;
        } else if (glyph == ' ') {
            ended = true;
        } else {
            bar.wellFormed = false;
        }
    }
    return bar;
}

// Every cell the frame screen keeps for itself while browsing: row 1 but the
// bar, and rows 2, 24 and 25.
inline bool KeepsFrameCells(const Frame& frame) {
    for (int i = 0; i < ScreenBytes; ++i) {
        const int row = i / RowBytes + 1, column = i % RowBytes / 2 + 1;
        const bool kept = (row == 1 && (column < BarColumn || column >= BarColumn + BarCells)) || row == 2 ||
                          row == 24 || row == 25;
        if (kept && frame[i] != FrameScreen.cells[i]) return false;
    }
    return true;
}
