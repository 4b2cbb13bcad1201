// Writer of our movie file format.
#include "testing/movie_writer.h"

#include "testing/byte_writer.h"

namespace z64test {

// Turns a movie description into file bytes: seven header words, the frames back to back, then the
// trailing bytes. Overrides replace single header words and leave the frames alone, so a header
// can contradict its contents. The other two functions build a one-colour description and give the
// pixels that a reader's output can be compared with.
std::vector<std::uint8_t> movieFile(const MovieDesc& movie) {
    std::vector<std::uint8_t> out;
    out.reserve(28);
    // "Z64M" as a little-endian word.
    appendWord(out, movie.magic.value_or(0x4D34365Au));
    appendWord(out, movie.version.value_or(1));
    appendWord(out, movie.width);
    appendWord(out, movie.height);
    appendWord(out, movie.frameCount.value_or(static_cast<std::uint32_t>(movie.frames.size())));
    appendWord(out, movie.duration);
    appendWord(out, movie.flags.value_or(movie.audio ? 1u : 0u));
    for (const MovieFrame& frame : movie.frames) {
        out.push_back(frame.kind);
        // An unknown kind takes the colour path, so a frame of kind 7 is its kind byte plus four
        // colour bytes.
        if (frame.kind == 1)
            out.insert(out.end(), frame.pixels.begin(), frame.pixels.end());
        else
            appendWord(out, frame.colour);
    }
    out.insert(out.end(), movie.trailing.begin(), movie.trailing.end());
    return out;
}

MovieDesc solidColourMovie(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                           std::uint32_t duration, bool audio,
                           const std::vector<std::uint32_t>& colours) {
    MovieDesc movie;
    movie.width = width;
    movie.height = height;
    movie.duration = duration;
    movie.audio = audio;
    for (std::uint32_t i = 0; i < frames; ++i) {
        MovieFrame frame;
        // The empty check also avoids a modulo by zero. With two colours, frame 3 gets colours[1].
        frame.colour = colours.empty() ? 0u : colours[i % colours.size()];
        movie.frames.push_back(frame);
    }
    return movie;
}

std::vector<std::uint8_t> movieFramePicture(const MovieDesc& movie, std::size_t frame) {
    // An index past the last frame throws std::out_of_range.
    const MovieFrame& f = movie.frames.at(frame);
    if (f.kind == 1) return f.pixels;
    std::vector<std::uint8_t> out;
    // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits.
    const std::size_t pixels = static_cast<std::size_t>(movie.width) * movie.height;
    out.reserve(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(f.colour >> shift));
    return out;
}

}  // namespace z64test
