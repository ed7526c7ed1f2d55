// The PNG encoder, read back by libpng and zlib: every picture decodes to
// its own pixels; a text screen's few colours become a palette of the
// fewest bits a pixel; the zlib stream inflates to its input whatever the
// input's repeats, lengths and distances.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "host/picture/png_encoder.h"
#include "host/picture/vga_raster.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {
using namespace host;

struct Decoded {
    int width;
    int height;
    int bitDepth;
    int colourType;
    std::vector<std::uint8_t> rgba;
};

std::optional<Decoded> DecodePng(const std::vector<std::uint8_t>& file) {
    if (file.size() < 26) return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), file[24], file[25],
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) return std::nullopt;
    return decoded;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& stream, std::size_t size) {
    std::vector<std::uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) return {};
    out.resize(length);
    return out;
}

Picture Solid(int width, int height, std::uint32_t colours, std::uint32_t seed) {
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::mt19937 random(seed);
    for (std::size_t at = 0; at < picture.pixels.size(); at += 4) {
        const std::uint32_t colour = random() % colours;
        picture.pixels[at] = static_cast<std::uint8_t>(colour * 37);
        picture.pixels[at + 1] = static_cast<std::uint8_t>(colour * 11);
        picture.pixels[at + 2] = static_cast<std::uint8_t>(colour >> 2);
        picture.pixels[at + 3] = 0xFF;
    }
    return picture;
}

// Pixels of each count of colours in a width that ends inside a byte.
TEST(PngEncoder, DecodesToItsPixelsAtTheFewestBitsAPixel) {
    struct Case {
        std::uint32_t colours;
        int width;
        int bitDepth;
    };
    constexpr Case cases[] = {{1, 7, 1}, {2, 13, 1}, {3, 5, 2}, {4, 720, 2}, {5, 721, 4}, {16, 9, 4}, {17, 3, 8}, {256, 300, 8}};
    for (const Case& c : cases) {
        const Picture picture = Solid(c.width, 40, c.colours, c.colours);
        const auto decoded = DecodePng(EncodePng(picture));
        ASSERT_TRUE(decoded) << c.colours << " colours";
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, 40);
        EXPECT_EQ(decoded->colourType, 3) << "indexed colour";
        EXPECT_EQ(decoded->bitDepth, c.bitDepth) << c.colours << " colours";
        EXPECT_TRUE(decoded->rgba == picture.pixels) << c.colours << " colours";
    }
}

TEST(PngEncoder, MoreColoursThanAPaletteGiveNothing) {
    EXPECT_TRUE(EncodePng(Solid(40, 40, 1000, 1)).empty());
}

// A text screen: the VGA raster of every byte in six colours.
TEST(PngEncoder, TextScreenIsItsPictureInFourBitsAndSmall) {
    std::vector<std::uint8_t> cells(TextScreenBytes);
    for (int i = 0; i < TextScreenBytes / CellBytes; ++i) {
        cells[i * CellBytes] = static_cast<std::uint8_t>(i);
        cells[i * CellBytes + 1] = static_cast<std::uint8_t>(i % 11 == 0 ? 0x4F : i % 7 == 0 ? 0x1E : 0x07);
    }
    pc::LoadDefaultPalette(3);
    const TextLook look{TextColoursOf(pc::Pc.vga), true, {}};
    Picture picture{RasterWidth, RasterHeight, std::vector<std::uint8_t>(RasterBytes(TextRows))};
    DrawTextRows(cells, look, picture.pixels);
    const std::vector<std::uint8_t> file = EncodePng(picture);
    const auto decoded = DecodePng(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitDepth, 4);
    EXPECT_TRUE(decoded->rgba == picture.pixels);
    // 720x400 at 4 bits is 144,400 bytes of rows; the glyphs repeat 7 to 8 times.
    EXPECT_LT(file.size(), 25000u);
}

// Inputs that reach every length and distance code, the window's edge,
// matches that overlap themselves, long runs and none at all.
TEST(PngEncoder, ZlibStreamInflatesToItsInput) {
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({42});
    inputs.push_back(std::vector<std::uint8_t>(100000, 0));                 // one run, overlapping matches
    std::vector<std::uint8_t> noise(70000);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    inputs.push_back(noise);                                                 // nothing repeats
    std::vector<std::uint8_t> repeats;
    while (repeats.size() < 400000) {
        const std::size_t length = 3 + random() % 300, distance = 1 + random() % 40000;
        if (repeats.size() > distance && random() % 4 != 0)
            for (std::size_t k = 0; k < length; ++k) repeats.push_back(repeats[repeats.size() - distance]);
        else
            for (std::size_t k = 0; k < length; ++k) repeats.push_back(static_cast<std::uint8_t>(random() % 5));
    }
    inputs.push_back(repeats);
    std::vector<std::uint8_t> rows;                                          // rows repeating at 361 and 16 rows
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 361; ++x) rows.push_back(static_cast<std::uint8_t>((x * 7 + (y % 16) * 3) % 11));
    inputs.push_back(rows);
    const std::array<int, 2> likely = {361, 361 * 16};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(Inflate(ZlibCompress(inputs[i]), inputs[i].size()), inputs[i]) << "input " << i;
        EXPECT_EQ(Inflate(ZlibCompress(inputs[i], likely), inputs[i].size()), inputs[i]) << "input " << i;
    }
    EXPECT_LT(ZlibCompress(inputs[2]).size(), 300u) << "a run of zeros";
}

}  // namespace
