// raster_frames: korvandel-sim's frames (4000 bytes of B800:0000 each) as the
// VGA showed them in the text-mode palette, one 720x400 RGBA picture per
// frame, for the web page's tests to compare the canvas with.
//
//   raster_frames <frames.bin> <pictures.rgba>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "host/picture/vga_raster.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

namespace {

constexpr int ExitUsageOrIo = 2;
constexpr std::uint8_t TextMode = 3;

}  // namespace

int WriteRasterFrames(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: raster_frames <frames.bin> <pictures.rgba>\n", stderr);
        return ExitUsageOrIo;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "raster_frames: cannot read %s\n", argv[1]);
        return ExitUsageOrIo;
    }
    const std::vector<std::uint8_t> frames((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (frames.empty() || frames.size() % host::TextScreenBytes != 0) {
        std::fprintf(stderr, "raster_frames: %s is no whole number of frames\n", argv[1]);
        return ExitUsageOrIo;
    }
    pc::LoadDefaultPalette(TextMode);
    const host::TextLook look{host::TextColoursOf(pc::Pc.vga), true, {}};
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> pixels(host::RasterBytes(host::TextRows));
    for (std::size_t at = 0; at < frames.size(); at += host::TextScreenBytes) {
        host::DrawTextRows(std::span(frames).subspan(at, host::TextScreenBytes), look, pixels);
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    if (!out.flush()) {
        std::fprintf(stderr, "raster_frames: cannot write %s\n", argv[2]);
        return ExitUsageOrIo;
    }
    return 0;
}

}  // namespace host

int main(int argc, char** argv) { return host::WriteRasterFrames(argc, argv); }
