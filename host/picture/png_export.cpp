/*
 * Runs the program headless with a scripted Esc, paints text cells from the result as RGBA pixels
 * and stores them as a PNG. ExportPng drives the steps and turns the first failure into a message
 * and a status. The colours come from the global machine state, so they can be read only after the
 * run has left them there.
 */
#include "host/picture/png_export.h"

#include <cstdio>
#include <memory>

#include "host/document_export.h"
#include "host/headless_run.h"
#include "host/picture/vga_raster.h"
#include "host/quoted.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr int ExportFailedStatus = 1;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<Picture> DrawProgramPicture(PngContent content) {
    SimSetup setup;
    setup.keys.push_back({pc::Keystroke(pc::ScanEsc, 0x1B)});
    const SimRun run = RunSimulation(setup);
    // Asked of both kinds of picture: DrawDocumentPicture reads the pages without checking their
    // length, and frames.front() needs a frame to exist.
    if (run.pages.size() < ExportBufferBytes || run.frames.size() < 2) return std::nullopt;
    // The browse screen's colours: the DAC and palette the program left set
    // (it blacks the DAC out only while it captures).
    const TextLook look{TextColoursOf(pc::Pc.vga), pc::Pc.vga.blinkEnabled, {}};
    Picture picture;
    picture.width = RasterWidth;
    if (content == PngContent::FirstScreen) {
        picture.height = RasterHeight;
        // DrawTextRows writes into the buffer but never grows it, so it gets its full size first:
        // 25 rows * 16 lines * 2880 bytes = 1,152,000.
        picture.pixels.resize(RasterBytes(TextRows));
        DrawTextRows(run.frames.front(), look, picture.pixels);
    } else {
        picture = DrawDocumentPicture(run.pages, look);
    }
    return picture;
}

Picture DrawDocumentPicture(std::span<const std::uint8_t> pages, const TextLook& look) {
    Picture picture;
    picture.width = RasterWidth;
    picture.height = ExportRows * CellHeight;
    picture.pixels.resize(RasterBytes(ExportRows));
    // The picture starts ExportFirstRow rows into the buffer; the span is built from a bare
    // pointer, so the caller must have made sure that enough rows follow.
    const std::span<const std::uint8_t> rows(pages.data() + ExportFirstRow * viewer::RowBytes,
                                             static_cast<std::size_t>(ExportRows) * viewer::RowBytes);
    DrawTextRows(rows, look, picture.pixels);
    return picture;
}

std::optional<std::string> WritePng(const std::string& path, const Picture& picture) {
    const std::vector<std::uint8_t> png = EncodePng(picture);
    if (png.empty()) return std::string("the picture has more colours than a palette holds");
    // Closes the file on every return below; a null pointer from a failed open never reaches
    // FileCloser.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return "cannot create " + Quoted(path);
    // The flush pushes buffered bytes out while a failure can still be reported, since FileCloser
    // drops the result of fclose.
    if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size() || std::fflush(file.get()) != 0)
        return "cannot write " + Quoted(path);
    return std::nullopt;
}

int ExportPng(const std::string& path, PngContent content) {
    const std::optional<Picture> picture = DrawProgramPicture(content);
    if (!picture) {
        std::fputs("korvandel: the program ended before its first screen\n", stderr);
        return ExportFailedStatus;
    }
    // A value here means failure: WritePng returns the reason, or nothing when it succeeded.
    if (const auto error = WritePng(path, *picture)) {
        std::fprintf(stderr, "korvandel: %s\n", error->c_str());
        return ExportFailedStatus;
    }
    return 0;
}

}  // namespace host
