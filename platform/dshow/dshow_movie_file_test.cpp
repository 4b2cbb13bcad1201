// Tests of the movie file reader of the DirectShow stand-in, on files from the test writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dshow/movie_file.h"
#include "testing/movie_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives each pixel its own value and each byte its own formula, so swapped axes, rows or channels
// show up in a comparison. At (2, 1) the top byte is 2 * 16 + 1 = 0x21, then 3, 8 and 62 + 5 + 3 =
// 0x46, which makes 0x21030846. The sums must stay below 256 or they carry into the next byte; the
// largest picture here, 5 x 3, reaches 137.
std::uint32_t pattern(std::uint32_t x, std::uint32_t y) {
    return 0x01000000u * (x * 16 + y) + 0x00010000u * (x + 1) + 0x00000100u * (y + 7) +
           (x * 31 + y * 5 + 3);
}

// Two frames of 3 x 2: one colour, then raw.
z64test::MovieDesc goodMovie() {
    // The movie starts with one frame, and the raw one is appended without touching frameCount.
    // The written count follows the frame list unless a case sets that field itself.
    z64test::MovieDesc movie = z64test::solidColourMovie(3, 2, 1, 400000, false, {0x11223344u});
    movie.frames.push_back(z64test::rawMovieFrame(3, 2, pattern));
    return movie;
}

struct RefusalCase {
    const char* name;
    // Called without a check, so a case that leaves the description alone has to pass 'keep':
    // calling an empty std::function throws. 'cut' may be null because the loop tests it first.
    std::function<void(z64test::MovieDesc&)> change;
    // Applied to the written bytes, after the description's changes.
    std::function<void(Bytes&)> cut;
};

TEST(MovieFile, RefusesMalformedFiles) {
    using Desc = z64test::MovieDesc;
    const auto keep = [](Desc&) {};
    // Size fields change the raw frame's length: their cases keep only the colour frame, so
    // that nothing but the field itself is wrong.
    const std::vector<RefusalCase> cases = {
        {"empty", keep, [](Bytes& b) { b.clear(); }},
        {"header cut", keep, [](Bytes& b) { b.resize(27); }},
        {"magic", [](Desc& s) { s.magic = 0x4E36345Au; }, nullptr},  // "Z64N"
        {"version 0", [](Desc& s) { s.version = 0; }, nullptr},
        {"version 2", [](Desc& s) { s.version = 2; }, nullptr},
        {"width 0",
         [](Desc& s) {
             s.width = 0;
             s.frames.pop_back();
         },
         nullptr},
        {"width 4097",
         [](Desc& s) {
             // One above the largest width that HeaderLimitsAndFlagsReadBack accepts, so the two
             // tests together pin the limit from both sides. The height, count and duration cases
             // work the same way.
             s.width = 4097;
             s.frames.pop_back();
         },
         nullptr},
        {"height 0",
         [](Desc& s) {
             s.height = 0;
             s.frames.pop_back();
         },
         nullptr},
        {"height 4097",
         [](Desc& s) {
             s.height = 4097;
             s.frames.pop_back();
         },
         nullptr},
        {"count 0", [](Desc& s) { s.frameCount = 0; }, nullptr},
        {"count 100001, every frame present",
         [](Desc& s) {
             // All the frames really are in the file, so the limit on the count is the only reason
             // to refuse it.
             s.frames.assign(100001, z64test::MovieFrame{0, 0xFF0000FFu, {}});
         },
         nullptr},
        {"count past the frames", [](Desc& s) { s.frameCount = 3; }, nullptr},
        {"count short of the frames", [](Desc& s) { s.frameCount = 1; }, nullptr},
        {"duration 0", [](Desc& s) { s.duration = 0; }, nullptr},
        {"duration 100000001", [](Desc& s) { s.duration = 100000001; }, nullptr},
        {"flag bit 1", [](Desc& s) { s.flags = 3; }, nullptr},
        {"flag bit 31", [](Desc& s) { s.flags = 0x80000000u; }, nullptr},
        {"kind 2", [](Desc& s) { s.frames[0].kind = 2; }, nullptr},
        {"kind 255", [](Desc& s) { s.frames[1].kind = 255; }, nullptr},
        {"raw frame short", [](Desc& s) { s.frames[1].pixels.pop_back(); }, nullptr},
        {"colour frame short",
         [](Desc& s) {
             // With only the colour frame left, the byte cut from the end is the last byte of its
             // colour: 28 header bytes and a 5-byte frame give 33, and 32 remain.
             s.frames.pop_back();
             s.frameCount = 1;
         },
         [](Bytes& b) { b.pop_back(); }},
        {"one trailing byte", [](Desc& s) { s.trailing = {0}; }, nullptr},
        {"trailing frame-sized",
         [](Desc& s) {
             // These five bytes read as a complete colour frame, kind 0 and four colour bytes, but
             // the count does not cover them. The parser has to compare the end of the last
             // counted frame with the end of the file.
             s.trailing = {0, 1, 2, 3, 4};
         },
         nullptr},
        // Sizes whose products pass 32 bits: 4096 x 4096 x 4 bytes a frame, 100000 frames.
        {"largest raw frame missing",
         [](Desc& s) {
             // One such frame needs 67108864 bytes of pixels and the file holds 64.
             s.width = 4096;
             s.height = 4096;
             s.frames = {z64test::MovieFrame{1, 0, Bytes(64, 7)}};
         },
         nullptr},
        {"largest movie, one frame written",
         [](Desc& s) {
             s.width = 4096;
             s.height = 4096;
             s.frames = {z64test::MovieFrame{0, 0xFF00FF00u, {}}};
             // The count itself is within the limit, but 100000 colour frames need 500000 bytes
             // and only 5 follow the header.
             s.frameCount = 100000;
         },
         nullptr},
        {"count backed by four-byte frames",
         [](Desc& s) {
             // Four colour frames take 20 bytes and the cut below adds 4 more. A check that
             // counted only four bytes a frame would find room for 24 / 4 = 6 frames and accept
             // the count of 5, while five real frames need 25 bytes.
             s.frames.assign(4, z64test::MovieFrame{0, 1, {}});
             s.frameCount = 5;
         },
         [](Bytes& b) {
             b.insert(b.end(), {0, 0, 0, 0});
         }},
    };
    // A refused parse must not leave the previous movie in 'out'.
    const Bytes good = z64test::movieFile(goodMovie());
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        dshow::MovieFile movie;
        // Fills 'movie' with a width of 3 and two frames first; on a fresh object the checks for
        // an empty result would pass even if the parser left its output alone.
        ASSERT_TRUE(dshow::parseMovie(good.data(), good.size(), &movie));
        z64test::MovieDesc desc = goodMovie();
        c.change(desc);
        Bytes bytes = z64test::movieFile(desc);
        if (c.cut) c.cut(bytes);
        // An exact-size copy, so a read past the end is seen by the address sanitiser.
        const Bytes exact(bytes.begin(), bytes.end());
        // The "empty" case becomes a null pointer with size 0, so the parser must check the size
        // before it reads.
        EXPECT_FALSE(
            dshow::parseMovie(exact.empty() ? nullptr : exact.data(), exact.size(), &movie));
        EXPECT_EQ(movie.width, 0u);
        EXPECT_TRUE(movie.frames.empty());
    }
}

TEST(MovieFile, ColourAndRawFramesRoundTripWithAWidePitch) {
    z64test::MovieDesc desc =
        z64test::solidColourMovie(5, 3, 4, 333667, true, {0x80FF2010u, 0x00000000u});
    // The raw frame goes between colour frames so that the offsets after it depend on its size as
    // well.
    desc.frames[1] = z64test::rawMovieFrame(5, 3, pattern);
    desc.frames.push_back(z64test::rawMovieFrame(
        5, 3, [](std::uint32_t x, std::uint32_t y) { return x == y ? 0xFFFFFFFFu : 0x7F000001u; }));
    const Bytes bytes = z64test::movieFile(desc);
    dshow::MovieFile movie;
    ASSERT_TRUE(dshow::parseMovie(bytes.data(), bytes.size(), &movie));
    EXPECT_EQ(movie.width, 5u);
    EXPECT_EQ(movie.height, 3u);
    EXPECT_EQ(movie.frameDuration, 333667u);
    EXPECT_TRUE(movie.hasAudio);
    ASSERT_EQ(movie.frames.size(), 5u);
    const dshow::MovieFrameKind kinds[] = {
        dshow::MovieFrameKind::Colour, dshow::MovieFrameKind::Raw, dshow::MovieFrameKind::Colour,
        dshow::MovieFrameKind::Colour, dshow::MovieFrameKind::Raw};
    // An offset points past the kind byte. The header takes 28 bytes, so the first is 29; a colour
    // frame adds 4 + 1, giving 34, and the raw frame 5 * 3 * 4 + 1 = 61, giving 95.
    const std::uint64_t offsets[] = {29, 34, 95, 100, 105};
    for (std::size_t f = 0; f < 5; ++f) {
        EXPECT_EQ(movie.frames[f].kind, kinds[f]) << f;
        EXPECT_EQ(movie.frames[f].offset, offsets[f]) << f;
    }

    // A row has 20 bytes of pixels and 12 of padding. The fill of 0xCD shows whether the copy
    // writes into the padding, the last row's included.
    constexpr std::uint32_t kPitch = 5 * 4 + 12;
    for (std::uint32_t f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        Bytes dest(kPitch * 3, 0xCD);
        ASSERT_TRUE(dshow::framePixels(movie, bytes.data(), f, dest.data(), kPitch));
        const Bytes picture = z64test::movieFramePicture(desc, f);
        for (std::uint32_t y = 0; y < 3; ++y) {
            EXPECT_EQ(Bytes(dest.begin() + y * kPitch, dest.begin() + y * kPitch + 20),
                      Bytes(picture.begin() + y * 20, picture.begin() + y * 20 + 20));
            EXPECT_EQ(Bytes(dest.begin() + y * kPitch + 20, dest.begin() + (y + 1) * kPitch),
                      Bytes(12, 0xCD));
        }
    }
    // Colour 0x80FF2010 is stored B, G, R, A.
    Bytes dest(20 * 3, 0);
    // A pitch equal to the row size is the smallest one accepted. The first and last pixels
    // together show that the colour fills the whole picture.
    ASSERT_TRUE(dshow::framePixels(movie, bytes.data(), 0, dest.data(), 20));
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 4), (Bytes{0x10, 0x20, 0xFF, 0x80}));
    EXPECT_EQ(Bytes(dest.end() - 4, dest.end()), (Bytes{0x10, 0x20, 0xFF, 0x80}));
}

TEST(MovieFile, HeaderLimitsAndFlagsReadBack) {
    struct Case {
        std::uint32_t width, height, frames, duration;
        bool audio;
    };
    const Case cases[] = {
        {1, 1, 1, 1, false},
        {4096, 1, 2, 100000000, true},
        {1, 4096, 100000, 166833, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const Bytes bytes = z64test::movieFile(z64test::solidColourMovie(
            c.width, c.height, c.frames, c.duration, c.audio, {0xFF0000FFu, 0xFF00FF00u}));
        dshow::MovieFile movie;
        ASSERT_TRUE(dshow::parseMovie(bytes.data(), bytes.size(), &movie));
        EXPECT_EQ(movie.width, c.width);
        EXPECT_EQ(movie.height, c.height);
        EXPECT_EQ(movie.frameDuration, c.duration);
        EXPECT_EQ(movie.hasAudio, c.audio);
        ASSERT_EQ(movie.frames.size(), c.frames);
        // The last frame is a colour frame, so its data is the final four bytes. For 100000 frames
        // the file has 28 + 500000 bytes and the offset is 500024.
        EXPECT_EQ(movie.frames.back().offset, bytes.size() - 4);
    }
}

TEST(MovieFile, FramePixelsRefusesBadRequests) {
    const z64test::MovieDesc desc = goodMovie();
    const Bytes bytes = z64test::movieFile(desc);
    dshow::MovieFile movie;
    ASSERT_TRUE(dshow::parseMovie(bytes.data(), bytes.size(), &movie));
    Bytes dest(64, 0xCD);
    EXPECT_FALSE(dshow::framePixels(movie, bytes.data(), 2, dest.data(), 12));
    // The largest index would wrap to 0 if the bounds check added one to it before comparing.
    EXPECT_FALSE(dshow::framePixels(movie, bytes.data(), 0xFFFFFFFFu, dest.data(), 12));
    // A row of three pixels needs 12 bytes, so 11 is the first pitch too small.
    EXPECT_FALSE(dshow::framePixels(movie, bytes.data(), 1, dest.data(), 11));
    EXPECT_FALSE(dshow::framePixels(movie, bytes.data(), 1, nullptr, 12));
    // A refused request must leave the destination as it was, with no row half copied.
    EXPECT_EQ(dest, Bytes(64, 0xCD));
    EXPECT_FALSE(dshow::framePixels(dshow::MovieFile{}, bytes.data(), 0, dest.data(), 12));
    // The pixels of a raw frame come from its own offset, not the first frame's.
    ASSERT_TRUE(dshow::framePixels(movie, bytes.data(), 1, dest.data(), 12));
    // Two rows of 12 bytes. Frame 1 has its pixels at offset 34, while the colour of frame 0 is at
    // 29.
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 24), z64test::movieFramePicture(desc, 1));
}

}  // namespace
