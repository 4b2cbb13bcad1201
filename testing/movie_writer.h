// Writer of our movie file format (the content the DirectShow stand-in plays), for tests, fuzz
// corpora and sample data. Written on its own, apart from the stand-in's reader.
// A file is a 28-byte little-endian header ("Z64M", version, width, height, frame count, frame
// duration in 100-ns units, flags with bit 0 = audio) and then each frame as a kind byte and
// either a 0xAARRGGBB colour (kind 0) or the pixels as B, G, R, A bytes, rows top to bottom
// (kind 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

struct MovieFrame {
    // 0 one colour, 1 raw pixels; any other value is written as given.
    std::uint8_t kind = 0;
    std::uint32_t colour = 0;
    // Raw frames: written as given (B, G, R, A per pixel), so a short list makes a short frame.
    std::vector<std::uint8_t> pixels;
};

struct MovieDesc {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t duration = 333333;
    bool audio = false;
    std::vector<MovieFrame> frames;
    // Overrides that make broken files.
    std::optional<std::uint32_t> magic;       // in place of "Z64M" read as a little-endian word
    std::optional<std::uint32_t> version;     // in place of 1
    std::optional<std::uint32_t> frameCount;  // in place of frames.size()
    std::optional<std::uint32_t> flags;       // in place of the audio bit
    std::vector<std::uint8_t> trailing;       // after the last frame
};

std::vector<std::uint8_t> movieFile(const MovieDesc& movie);

// A movie of one-colour frames: frame i has colours[i % colours.size()] (black without colours).
MovieDesc solidColourMovie(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                           std::uint32_t duration, bool audio,
                           const std::vector<std::uint32_t>& colours);

// A raw frame whose pixel (x, y) has the colour colourAt(x, y) as 0xAARRGGBB.
template <class ColourAt>
MovieFrame rawMovieFrame(std::uint32_t width, std::uint32_t height, ColourAt colourAt) {
    MovieFrame frame;
    frame.kind = 1;
    frame.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colourAt(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                frame.pixels.push_back(static_cast<std::uint8_t>(c >> shift));
        }
    return frame;
}

// The picture a frame of the movie shows: width x height pixels as B, G, R, A, rows top to bottom
// without padding.
std::vector<std::uint8_t> movieFramePicture(const MovieDesc& movie, std::size_t frame);

}  // namespace z64test
