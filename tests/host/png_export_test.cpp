// korvandel --png: the file's size, and its pixels against the VGA raster of
// what a headless run of the program shows (the page buffer's document rows,
// or the first screen), decoded with libpng. No terminal takes part.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/headless_run.h"
#include "tests/host/shell.h"
#include "host/picture/vga_raster.h"
#include "pc/bios_keyboard.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {
using namespace pc;
using namespace host;
}  // namespace

namespace fs = std::filesystem;

namespace {

constexpr int Width = 720;
constexpr int DocumentRows = 160;
constexpr int FirstDocumentRow = 3;  // of the page buffer, counted from 0
constexpr int RowBytes = 160;

struct Decoded {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;
};

std::optional<Decoded> DecodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) return std::nullopt;
    return decoded;
}

int RunKorvandel(const std::string& arguments) {
    const std::string command = std::string(KORVANDEL_TERMINAL) + " " + arguments + " </dev/null >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the program shows, from a headless run, drawn with the text-mode palette.
struct Expected {
    std::vector<std::uint8_t> document;
    std::vector<std::uint8_t> firstScreen;
};

Expected ExpectedPictures() {
    SimSetup setup;
    setup.keys.push_back({Keystroke(ScanEsc, 0x1B)});
    const SimRun run = RunSimulation(setup);
    LoadDefaultPalette(3);
    const host::TextLook look{host::TextColoursOf(Pc.vga), true, {}};
    Expected expected{std::vector<std::uint8_t>(host::RasterBytes(DocumentRows)),
                      std::vector<std::uint8_t>(host::RasterBytes(25))};
    const std::span<const std::uint8_t> rows(run.pages.data() + FirstDocumentRow * RowBytes, DocumentRows * RowBytes);
    host::DrawTextRows(rows, look, expected.document);
    host::DrawTextRows(run.frames.at(0), look, expected.firstScreen);
    return expected;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("korvandel-png-" + std::to_string(getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(PngExport, DocumentIsItsRowsAt720By16Each) {
    TempDir dir;
    ASSERT_EQ(RunKorvandel("--png " + (dir.path / "document.png").string()), 0);
    const auto decoded = DecodePng(dir.path / "document.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, Width);
    EXPECT_EQ(decoded->height, 2560);
    const Expected expected = ExpectedPictures();
    ASSERT_EQ(decoded->rgba.size(), expected.document.size());
    EXPECT_TRUE(decoded->rgba == expected.document) << "the PNG differs from the raster of the page buffer";
}

TEST(PngExport, FrameIsTheFirstBrowseScreen) {
    TempDir dir;
    ASSERT_EQ(RunKorvandel("--png " + (dir.path / "frame.png").string() + " --frame"), 0);
    const auto decoded = DecodePng(dir.path / "frame.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, Width);
    EXPECT_EQ(decoded->height, 400);
    const Expected expected = ExpectedPictures();
    EXPECT_TRUE(decoded->rgba == expected.firstScreen) << "the PNG differs from the raster of the first frame";
    EXPECT_FALSE(decoded->rgba == std::vector<std::uint8_t>(expected.document.begin(),
                                                            expected.document.begin() + decoded->rgba.size()));
}

// The README shows docs/first-screen.png: it must stay the picture korvandel
// draws (after a change, `korvandel --png docs/first-screen.png --frame`).
TEST(PngExport, TheReadmesPictureIsTheFirstScreen) {
    const auto decoded = DecodePng(fs::path(KORVANDEL_SOURCE_DIR) / "docs" / "first-screen.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, Width);
    EXPECT_EQ(decoded->height, 400);
    EXPECT_TRUE(decoded->rgba == ExpectedPictures().firstScreen) << "docs/first-screen.png is out of date";
}

TEST(PngExport, UnwritableFileFailsWithStatusOne) {
    EXPECT_EQ(RunKorvandel("--png /nonexistent-dir/x.png"), 1);
    EXPECT_FALSE(fs::exists("/nonexistent-dir/x.png"));
    // The name in the message stays on its line.
    std::string error;
    EXPECT_EQ(Shell(std::string(KORVANDEL_TERMINAL) + " --png \"$(printf '/nonexistent-dir/a\\nb.png')\" 2>&1", &error), 1);
    EXPECT_EQ(error, "korvandel: cannot create \"/nonexistent-dir/a\\nb.png\"\n");
}

// A file that fills up (the file size limit, with SIGXFSZ ignored so that
// the write fails instead): at the first bytes, or only at the last flush.
// Either way status 1 and a message, never 0 with a picture cut short.
TEST(PngExport, AFileThatFillsUpFailsWithStatusOne) {
    const TempDir dir;
    const fs::path whole = dir.path / "whole.png";
    ASSERT_EQ(RunKorvandel("--png " + whole.string()), 0);
    constexpr std::uintmax_t BlockBytes = 512;  // ulimit -f counts these
    const std::uintmax_t size = fs::file_size(whole);
    ASSERT_GT(size, BlockBytes);
    for (const std::uintmax_t blocks : {std::uintmax_t{1}, (size - 1) / BlockBytes}) {
        const fs::path cut = dir.path / ("cut-" + std::to_string(blocks) + ".png");
        std::string error;
        const int status = Shell("ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; " + KORVANDEL_TERMINAL +
                                     " --png " + cut.string() + " </dev/null 2>&1",
                                 &error);
        EXPECT_EQ(status, 1) << blocks << " blocks";
        EXPECT_EQ(error, "korvandel: cannot write \"" + cut.string() + "\"\n") << blocks << " blocks";
        EXPECT_LT(fs::file_size(cut), size) << blocks << " blocks";
    }
}

}  // namespace
