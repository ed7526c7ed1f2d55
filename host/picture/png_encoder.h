// A picture as the bytes of a PNG file, made for flat text art: the few
// colours of a text screen as a palette (1, 2, 4 or 8 bits a pixel), each
// row unfiltered, and our own deflate, whose matches reach the same glyph
// line in the cells before and the scan lines above. No library: the
// program and the web page write the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // red, green, blue, alpha per pixel, rows from the top
};

// Picture's pixels are opaque: alpha is not kept. A picture of more than 256
// colours cannot be indexed and gives nothing.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

// The zlib stream (RFC 1950) of `data`, compressed with dynamic Huffman
// blocks (RFC 1951); matches at `likelyDistances` are tried first.
std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, std::span<const int> likelyDistances = {});

}  // namespace host
