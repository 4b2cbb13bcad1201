// Parsing and frame decoding of our movie file format.
#include "platform/dshow/movie_file.h"

#include <cstring>
#include <utility>

namespace dshow {

namespace {

// Builds the value from single bytes, so neither alignment nor the host's byte order matters: 10
// 27 00 00 in hex gives 10,000. The caller makes sure four bytes are there.
std::uint32_t readWord(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Walks the frames one after another, as each offset follows from the length of the frame before.
// Two colour frames must end at exactly 28 + 5 + 5 = 38 bytes.
bool parseFrames(const std::uint8_t* bytes, std::uint64_t size, std::uint32_t count,
                 std::uint64_t rawSize, MovieFile* out) {
    out->frames.reserve(count);
    std::uint64_t at = kMovieHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at >= size) return false;
        const std::uint8_t kind = bytes[at];
        const std::uint64_t data = at + 1;
        std::uint64_t length = 0;
        if (kind == static_cast<std::uint8_t>(MovieFrameKind::Colour))
            length = 4;
        else if (kind == static_cast<std::uint8_t>(MovieFrameKind::Raw))
            length = rawSize;
        else
            return false;
        // Since at is below size, data is at most size and the subtraction cannot wrap.
        if (length > size - data) return false;
        out->frames.push_back(MovieFrame{static_cast<MovieFrameKind>(kind), data});
        at = data + length;
    }
    return at == size;
}

}  // namespace

bool parseMovie(const std::uint8_t* bytes, std::size_t size, MovieFile* out) {
    if (out == nullptr) return false;
    *out = MovieFile{};
    if (bytes == nullptr || size < kMovieHeaderSize) return false;
    if (std::memcmp(bytes, "Z64M", 4) != 0) return false;
    if (readWord(bytes + 4) != kMovieVersion) return false;
    const std::uint32_t width = readWord(bytes + 8);
    const std::uint32_t height = readWord(bytes + 12);
    const std::uint32_t count = readWord(bytes + 16);
    const std::uint32_t duration = readWord(bytes + 20);
    const std::uint32_t flags = readWord(bytes + 24);
    if (width < 1 || width > kMovieMaxSide || height < 1 || height > kMovieMaxSide) return false;
    if (count < 1 || count > kMovieMaxFrames) return false;
    if (duration < 1 || duration > kMovieMaxFrameDuration) return false;
    if ((flags & ~kMovieFlagAudio) != 0) return false;
    // Every frame takes at least five bytes: refuse a count the bytes cannot back before
    // reserving the table.
    const std::uint64_t total = size;
    // Three frames need at least 15 bytes after the header, so a file below 43 bytes is refused
    // here.
    if (static_cast<std::uint64_t>(count) * 5 > total - kMovieHeaderSize) return false;
    // Widened before multiplying; the largest frame, 4096 by 4096, takes 67,108,864 bytes.
    const std::uint64_t rawSize = static_cast<std::uint64_t>(width) * height * 4;
    // Filled apart from out, so a failure halfway through the frames leaves no partial table with
    // the caller.
    MovieFile movie;
    movie.width = width;
    movie.height = height;
    movie.frameDuration = duration;
    movie.hasAudio = (flags & kMovieFlagAudio) != 0;
    if (!parseFrames(bytes, total, count, rawSize, &movie)) return false;
    *out = std::move(movie);
    return true;
}

// The length of bytes is not passed, so the stored offsets hold only for the buffer parseMovie
// checked. The size of dest cannot be checked either: it must take height rows at the given pitch.
bool framePixels(const MovieFile& movie, const std::uint8_t* bytes, std::uint32_t frame,
                 std::uint8_t* dest, std::uint32_t pitch) {
    if (bytes == nullptr || dest == nullptr || frame >= movie.frames.size()) return false;
    const std::uint64_t row = static_cast<std::uint64_t>(movie.width) * 4;
    if (pitch < row) return false;
    const MovieFrame& f = movie.frames[frame];
    const std::uint8_t* src = bytes + f.offset;
    if (f.kind == MovieFrameKind::Colour) {
        const std::uint32_t colour = readWord(src);
        // Low byte first: colour 0xFF102030 is written as 30 20 10 FF, that is B, G, R, A.
        const std::uint8_t pixel[4] = {
            static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
        for (std::uint32_t y = 0; y < movie.height; ++y) {
            std::uint8_t* line = dest + static_cast<std::uint64_t>(y) * pitch;
            for (std::uint32_t x = 0; x < movie.width; ++x) std::memcpy(line + x * 4, pixel, 4);
        }
        return true;
    }
    // Copied row by row because pitch may exceed the row size; with width 2 and pitch 256, eight
    // bytes are written per row and the padding is left alone.
    for (std::uint32_t y = 0; y < movie.height; ++y)
        std::memcpy(dest + static_cast<std::uint64_t>(y) * pitch, src + y * row, row);
    return true;
}

}  // namespace dshow
