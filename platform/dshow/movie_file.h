// Reader of our movie file format, the only content the DirectShow stand-in plays.
//
// Contract: a movie file is a 28-byte little-endian header ("Z64M", version 1, width and height
// 1..4096, frame count 1..100000, frame duration 1..100000000 in 100-ns units, flags with only
// bit 0 = has audio) followed by exactly frame-count frames, each a kind byte then either a
// 0xAARRGGBB colour (kind 0) or width x height pixels as B, G, R, A bytes, rows top to bottom
// (kind 1); nothing may follow the last frame. parseMovie checks every field, count and offset
// against the bytes it is given (64-bit arithmetic, no read outside the buffer) and fills the
// header and each frame's kind and byte offset; on refusal it answers false and leaves 'out'
// empty. framePixels writes one frame of a parsed movie as B, G, R, A rows into 'dest', 'pitch'
// bytes apart (pitch at least width x 4); the caller passes the same bytes that were parsed.
// Both are pure functions of their arguments and may run on any thread; the frame table takes
// its memory from the C runtime.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crt/crt_alloc.h"

namespace dshow {

constexpr std::uint32_t kMovieHeaderSize = 28;
constexpr std::uint32_t kMovieVersion = 1;
constexpr std::uint32_t kMovieMaxSide = 4096;
constexpr std::uint32_t kMovieMaxFrames = 100000;
constexpr std::uint32_t kMovieMaxFrameDuration = 100000000;
constexpr std::uint32_t kMovieFlagAudio = 1;

enum class MovieFrameKind : std::uint8_t { Colour = 0, Raw = 1 };

struct MovieFrame {
    MovieFrameKind kind = MovieFrameKind::Colour;
    // Offset of the frame's data (the byte after its kind byte) in the file.
    std::uint64_t offset = 0;
};

struct MovieFile {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // In 100-nanosecond units.
    std::uint32_t frameDuration = 0;
    bool hasAudio = false;
    platform::CrtVector<MovieFrame> frames;
};

bool parseMovie(const std::uint8_t* bytes, std::size_t size, MovieFile* out);

// False for a frame index past the movie, a null destination or a pitch below one row.
bool framePixels(const MovieFile& movie, const std::uint8_t* bytes, std::uint32_t frame,
                 std::uint8_t* dest, std::uint32_t pitch);

}  // namespace dshow
