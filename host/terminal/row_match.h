// Which rows of the screen as it is now are, byte for byte, rows of the
// screen the last frame was made from: a row the window scrolled by one,
// or one that stayed, need not have its cells made again, nor its key.
// Bytes alone decide, so the caller holds its looks as they were.
#pragma once

#include "host/terminal/painter.h"
#include "host/terminal/row_fit.h"

namespace host {

// For each row the terminal shows (the screen's rows but those in
// `leftOut`, one under the other), the shown row of `before` whose bytes
// it has, at its place or one row off, or NoSameRow. Rows that come from
// below and rows that come from above are not mixed (where both are found,
// those from above are left out), so that the rows can be moved in place:
// from the top down, or where any comes from above, from the bottom up.
SameRows FindSameRows(ScreenView before, ScreenView now, const ScreenRowSet& leftOut);

}  // namespace host
