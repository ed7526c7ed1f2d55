#include "host/picture/png_export.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "host/document_export.h"
#include "host/headless_run.h"
#include "host/picture/vga_raster.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr int ExportFailedStatus = 1;
constexpr int RgbBytes = 3;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<Picture> DrawProgramPicture(PngContent content) {
    SimSetup setup;
    setup.keys.push_back({pc::Keystroke(pc::ScanEsc, 0x1B)});
    const SimRun run = RunSimulation(setup);
    if (run.pages.size() < ExportBufferBytes || run.frames.size() < 2) return std::nullopt;
    // The browse screen's colours: the DAC and palette the program left set
    // (it blacks the DAC out only while it captures).
    const TextLook look{TextColoursOf(pc::Pc.vga), pc::Pc.vga.blinkEnabled, {}};
    Picture picture;
    picture.width = RasterWidth;
    if (content == PngContent::FirstScreen) {
        picture.height = RasterHeight;
        picture.pixels.resize(RasterBytes(TextRows));
        DrawTextRows(run.frames.front(), look, picture.pixels);
    } else {
        picture.height = ExportRows * CellHeight;
        picture.pixels.resize(RasterBytes(ExportRows));
        const std::span<const std::uint8_t> rows(run.pages.data() + ExportFirstRow * viewer::RowBytes,
                                                 static_cast<std::size_t>(ExportRows) * viewer::RowBytes);
        DrawTextRows(rows, look, picture.pixels);
    }
    return picture;
}

std::optional<std::string> WritePng(const std::string& path, const Picture& picture) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return "cannot create " + path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::string("out of memory");
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(picture.width) * RgbBytes);
    // libpng reports its errors by longjmp; nothing here needs unwinding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "cannot write " + path;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * PixelBytes;
        for (int x = 0; x < picture.width; ++x)
            for (int channel = 0; channel < RgbBytes; ++channel) line[x * RgbBytes + channel] = source[x * PixelBytes + channel];
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) return "cannot write " + path;
    return std::nullopt;
}

int ExportPng(const std::string& path, PngContent content) {
    const std::optional<Picture> picture = DrawProgramPicture(content);
    if (!picture) {
        std::fputs("korvandel: the program ended before its first screen\n", stderr);
        return ExportFailedStatus;
    }
    if (const auto error = WritePng(path, *picture)) {
        std::fprintf(stderr, "korvandel: %s\n", error->c_str());
        return ExportFailedStatus;
    }
    return 0;
}

}  // namespace host
