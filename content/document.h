// DocumentLines: the interview as ANSI-art lines, one ShortString slot of
// capacity 100 per line, numbered from 1. The table is built from
// content/document.ans (CP437 bytes, CR LF line ends) at build time.
#pragma once

#include <array>
#include <cstdint>

#include "screen/short_string.h"

namespace content {

inline constexpr int DocumentLineCapacity = 100;
inline constexpr int DocumentLineCount = 194;

using DocumentLine = screen::ShortString<DocumentLineCapacity>;
static_assert(sizeof(DocumentLine) == DocumentLineCapacity + 1, "a slot is 101 bytes");

extern const std::array<DocumentLine, DocumentLineCount> DocumentLines;

// Line `index` (1-based); any index outside 1..DocumentLineCount is the empty
// line, so the renderer's CR LF alone moves the cursor one row down.
const DocumentLine& DocumentLineAt(std::uint16_t index);

}  // namespace content
