// The VGA picture as a PNG file: the document's 160 rows as the capture
// rendered them (720 pixels wide, 16 per row), or the first browse screen,
// drawn by the VGA raster. The program runs headless for it, so no terminal
// is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/picture/png_encoder.h"
#include "host/picture/vga_raster.h"

namespace host {

enum class PngContent { Document, FirstScreen };

// Runs the program up to its first screen and leaves it with Esc; the
// picture of what was asked for, or nothing if the program did not get that far.
[[gnu::cold]] std::optional<Picture> DrawProgramPicture(PngContent content);

// The document's 160 rows in `pages` (the page buffer after the capture, at
// least ExportBufferBytes long) in `look`'s colours.
Picture DrawDocumentPicture(std::span<const std::uint8_t> pages, const TextLook& look);

// Writes `picture` as an indexed-colour PNG (EncodePng); on failure the reason, one line.
std::optional<std::string> WritePng(const std::string& path, const Picture& picture);

// korvandel --png: DrawProgramPicture then WritePng; the exit status (0, or 1
// with a line on standard error).
[[gnu::cold]] int ExportPng(const std::string& path, PngContent content);

}  // namespace host
