// The boot's pictures and small binary files of the sample data.
#include "testing/gen/boot_picture_sample.h"

#include <array>

#include "testing/effect_base_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace {

using PictureBytes = std::vector<std::uint8_t>;
// Texel bytes in memory: blue, green, red, alpha.
using Texel = std::array<std::uint8_t, 4>;

constexpr std::uint32_t kPictureLog2 = 3;  // 8 x 8 texels, tiled over the screen
constexpr std::uint32_t kPictureEdge = 1u << kPictureLog2;

// An 8 x 8 texture: the border texels one colour, the inner ones another.
PictureBytes framedTexture(const Texel& border, const Texel& inner) {
    PictureBytes texels;
    for (std::uint32_t y = 0; y < kPictureEdge; ++y) {
        for (std::uint32_t x = 0; x < kPictureEdge; ++x) {
            const bool edge = x == 0 || y == 0 || x == kPictureEdge - 1 || y == kPictureEdge - 1;
            const Texel& t = edge ? border : inner;
            texels.insert(texels.end(), t.begin(), t.end());
        }
    }
    return v9tSingleTexture(kPictureLog2, kPictureLog2, texels);
}

// A 256 x 256 texture of one opaque colour, block-compressed (DXT1, library format 6): every
// 4 x 4 block has both end colours equal to the 5:6:5 colour and all indices 0.
PictureBytes solidBackground(std::uint16_t rgb565) {
    constexpr std::uint32_t kLog2 = 8;
    constexpr std::uint32_t kBlocks = (1u << kLog2) / 4 * ((1u << kLog2) / 4);
    V9tTexture texture;
    texture.format = 6;
    texture.log2Width = kLog2;
    texture.log2Height = kLog2;
    const auto low = static_cast<std::uint8_t>(rgb565 & 0xFF);
    const auto high = static_cast<std::uint8_t>(rgb565 >> 8);
    for (std::uint32_t b = 0; b < kBlocks; ++b)
        texture.data.insert(texture.data.end(), {low, high, low, high, 0, 0, 0, 0});
    V9tFile file;
    file.textures.push_back(texture);
    return v9tFile(file);
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bootPictureSampleFiles() {
    const Texel white{0xFF, 0xFF, 0xFF, 0xFF};
    const Texel clear{0, 0, 0, 0};
    return {
        // Picture 4, the second logo: a green field; picture 5, the first: a blue one.
        {"Data/Win32/Ipu/logo01.v9t",
         framedTexture({0x40, 0xA0, 0x40, 0xFF}, {0x30, 0x80, 0x30, 0xFF})},
        {"Data/Win32/Ipu/logo02.v9t",
         framedTexture({0xC0, 0x60, 0x20, 0xFF}, {0xA0, 0x40, 0x10, 0xFF})},
        // Picture 8, the screen-area frame: white lines over a see-through inside.
        {"Data/Win32/Ipu/frame.v9t", framedTexture(white, clear)},
        // Pictures 2 (the background behind it) and 3: plain black and white.
        {"Data/Win32/Ipu/bg_black.v9t", solidBackground(0x0000)},
        {"Data/Win32/Ipu/bg_white.v9t", solidBackground(0xFFFF)},
        // Picture 190, the picture show's middle picture: amber lines over a deep blue.
        {"Data/Win32/Ipu/pic190.v9t",
         framedTexture({0x20, 0xB0, 0xF0, 0xFF}, {0x60, 0x30, 0x18, 0xFF})},
        {"Saves/effectBase/effectBaseData.bin", effectBaseSampleTable()},
    };
}

}  // namespace z64test
