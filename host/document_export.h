// The document as text: the rows the capture rendered into the page buffer,
// as UTF-8 lines with SGR colours (or none), for a pager, grep or a screen
// reader. korvandel --print and korvandel-sim --export both write this.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "viewer/viewer.h"

namespace host {

// The document's rows in the page buffer, counted from 0: every row the
// window can show, from its top (rows 3..23 with the scroll at 1) to its
// bottom (rows 142..162).
inline constexpr int ExportFirstRow = 3;
inline constexpr int ExportRows = 160;
inline constexpr std::size_t ExportBufferBytes = static_cast<std::size_t>(ExportFirstRow + ExportRows) * viewer::RowBytes;

enum class ExportStyle { Coloured, Plain };

// One row of 80 cells (character, attribute) as a line ending in LF: no
// trailing blanks; coloured, every line starts and ends in the terminal's
// default colours, which stand for light grey on black.
[[gnu::cold]] std::string ExportRow(std::span<const std::uint8_t, viewer::RowBytes> cells, ExportStyle style);

// The 160 document rows of `pages` (at least ExportBufferBytes long).
std::string ExportDocument(std::span<const std::uint8_t> pages, ExportStyle style);

// The program run headless until its capture is done and left with Esc: the
// document's text, or nothing when the run captured no pages.
[[gnu::cold]] std::optional<std::string> CaptureDocumentText(ExportStyle style);

}  // namespace host
