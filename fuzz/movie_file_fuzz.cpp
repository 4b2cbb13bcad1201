// Fuzz target of the movie file reader of the DirectShow stand-in: the input is a whole movie
// file. A read movie has frames in file order inside the input, the last one ending at its end;
// its first frames are drawn with a pitch wider than a row and nothing is written past a row.
// The payload of a read movie is every frame's picture, B, G, R, A rows without padding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_decode.h"
#include "platform/dshow/movie_file.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_movie_file {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::uint64_t kMaxDrawnBytes = 1 << 22;
constexpr std::uint32_t kMaxDrawnFrames = 8;
constexpr std::uint8_t kFill = 0xA5;

using z64test::fuzzCheck;

void movieFileFuzzCheckFrames(const dshow::MovieFile& movie, std::size_t size) {
    fuzzCheck(movie.width >= 1 && movie.width <= dshow::kMovieMaxSide);
    fuzzCheck(movie.height >= 1 && movie.height <= dshow::kMovieMaxSide);
    fuzzCheck(movie.frameDuration >= 1 && movie.frameDuration <= dshow::kMovieMaxFrameDuration);
    fuzzCheck(!movie.frames.empty() && movie.frames.size() <= dshow::kMovieMaxFrames);
    const std::uint64_t raw = static_cast<std::uint64_t>(movie.width) * movie.height * 4;
    std::uint64_t next = dshow::kMovieHeaderSize + 1;
    for (const dshow::MovieFrame& f : movie.frames) {
        fuzzCheck(f.offset == next);
        next = f.offset + (f.kind == dshow::MovieFrameKind::Raw ? raw : 4) + 1;
    }
    fuzzCheck(next - 1 == size);
}

void movieFileFuzzDraw(const dshow::MovieFile& movie, const std::uint8_t* data) {
    const std::uint64_t row = static_cast<std::uint64_t>(movie.width) * 4;
    const std::uint32_t pitch = static_cast<std::uint32_t>(row) + 4;
    if (static_cast<std::uint64_t>(pitch) * movie.height > kMaxDrawnBytes) return;
    std::vector<std::uint8_t> dest(static_cast<std::size_t>(pitch) * movie.height);
    for (std::uint32_t f = 0; f < movie.frames.size() && f < kMaxDrawnFrames; ++f) {
        std::fill(dest.begin(), dest.end(), kFill);
        fuzzCheck(dshow::framePixels(movie, data, f, dest.data(), pitch));
        for (std::uint32_t y = 0; y < movie.height; ++y)
            for (std::uint32_t x = 0; x < 4; ++x)
                fuzzCheck(dest[static_cast<std::size_t>(y) * pitch + row + x] == kFill);
    }
    const auto count = static_cast<std::uint32_t>(movie.frames.size());
    fuzzCheck(!dshow::framePixels(movie, data, count, dest.data(), pitch));
    fuzzCheck(!dshow::framePixels(movie, data, 0, dest.data(), pitch - 5));
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(movie_file)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    dshow::MovieFile movie;
    if (!dshow::parseMovie(data, size, &movie)) {
        fuzzCheck(movie.frames.empty());
        return 0;
    }
    movieFileFuzzCheckFrames(movie, size);
    movieFileFuzzDraw(movie, data);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size > kMaxInput) return false;
    dshow::MovieFile movie;
    if (!dshow::parseMovie(data, size, &movie)) return false;
    movieFileFuzzCheckFrames(movie, size);
    const std::uint64_t picture = static_cast<std::uint64_t>(movie.width) * movie.height * 4;
    if (picture * movie.frames.size() > kMaxDrawnBytes) return false;
    const auto pitch = static_cast<std::uint32_t>(movie.width * 4);
    for (std::uint32_t f = 0; f < movie.frames.size(); ++f) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(picture));
        fuzzCheck(dshow::framePixels(movie, data, f, out.data() + at, pitch));
    }
    return true;
}

}  // namespace z64fuzz_movie_file
