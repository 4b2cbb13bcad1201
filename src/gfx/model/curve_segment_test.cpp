// The cubic curve sampler over a hand-built curve block: segment starts, ends and insides, the
// first segment's time, and channel selection.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/model/motion_data.h"

namespace {

struct CurveSegmentPlan {
    std::vector<float> coefficients;  // (a, b, c, d) per segment
    std::vector<float> ends;          // one end time per segment
};

// A curve block: a word the sampler does not read, one (segment count, offset in 16-byte units)
// pair per channel, then each channel's segments and end times at its offset. Channels are laid
// out in reverse order so that a sampler ignoring the offsets reads the wrong data.
std::vector<unsigned char> curveSegmentBlock(const std::vector<CurveSegmentPlan>& channels) {
    std::vector<unsigned char> block(4 + 8 * channels.size(), 0);
    const std::uint32_t unused = 0xDEADBEEFu;
    std::memcpy(block.data(), &unused, 4);
    for (std::size_t i = channels.size(); i-- > 0;) {
        const CurveSegmentPlan& channel = channels[i];
        block.resize((block.size() + 15) / 16 * 16, 0);
        const auto count = static_cast<std::uint32_t>(channel.ends.size());
        const auto offset = static_cast<std::uint32_t>(block.size() / 16);
        std::memcpy(block.data() + 4 + 8 * i, &count, 4);
        std::memcpy(block.data() + 8 + 8 * i, &offset, 4);
        for (float f : channel.coefficients) {
            unsigned char bytes[4];
            std::memcpy(bytes, &f, 4);
            block.insert(block.end(), bytes, bytes + 4);
        }
        for (float f : channel.ends) {
            unsigned char bytes[4];
            std::memcpy(bytes, &f, 4);
            block.insert(block.end(), bytes, bytes + 4);
        }
    }
    block.resize((block.size() + 15) / 16 * 16, 0);
    return block;
}

TEST(CurveSegment, ValuesAtStartsEndsAndInsides) {
    const std::vector<CurveSegmentPlan> channels = {
        // Channel 0, ends 2, 3, 5: t^3 + 10, then 4t + 20, then 2t^2 - 1.
        {{1, 0, 0, 10, 0, 0, 4, 20, 0, 2, 0, -1}, {2, 3, 5}},
        // Channel 1, ends 4, 8: 1 - 4t, then t^3 + t^2 + t + 1.
        {{0, 0, -4, 1, 1, 1, 1, 1}, {4, 8}},
    };
    const std::vector<unsigned char> block = curveSegmentBlock(channels);

    struct Case {
        std::uint32_t channel;
        float x;
        float expected;  // worked by hand from the segment and t
    };
    const Case cases[] = {
        {0, 0.0f, 10.0f},       // first start: t = 0
        {0, 1.0f, 10.125f},     // t = x / 2 = 0.5
        {0, 1.5f, 10.421875f},  // t = 0.75: 27/64 + 10
        {0, 2.0f, 20.0f},       // an end time starts the next segment (not 11)
        {0, 2.5f, 22.0f},       // t = 0.5
        {0, 3.0f, -1.0f},       // start of the last segment (not 24)
        {0, 4.0f, -0.5f},       // t = (4 - 3) / (5 - 3) = 0.5
        {0, 4.5f, 0.125f},      // t = 0.75
        {0, 5.0f, 1.0f},        // the last end: the last segment at t = 1
        {1, 0.0f, 1.0f},        // channel 1, first segment start
        {1, 1.0f, 0.0f},        // t = x / 4 = 0.25
        {1, 2.0f, -1.0f},       // t = 0.5
        {1, 4.0f, 1.0f},        // second segment start
        {1, 6.0f, 1.875f},      // t = 0.5: 1/8 + 1/4 + 1/2 + 1
        {1, 8.0f, 4.0f},        // the last end: t = 1
        {0, -1.0f, 9.875f},     // before 0 the first segment extends: t = -0.5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mgfx::evaluateCurveSegment(block.data(), c.channel, c.x), c.expected)
            << "channel " << c.channel << " x " << c.x;
    }

    // Just below an end time a segment reaches its own value at t = 1.
    struct End {
        std::uint32_t channel;
        float end;
        float expected;
    };
    const End ends[] = {{0, 2.0f, 11.0f}, {0, 3.0f, 24.0f}, {1, 4.0f, -3.0f}};
    for (const End& e : ends) {
        const float below = e.end - e.end * 1e-6f;
        EXPECT_NEAR(mgfx::evaluateCurveSegment(block.data(), e.channel, below), e.expected, 1e-3f)
            << "channel " << e.channel << " end " << e.end;
    }
}

TEST(CurveSegment, DegenerateChannelsStayFinite) {
    const std::vector<CurveSegmentPlan> channels = {
        {{}, {}},                            // no segment: 0
        {{0, 0, 1, 5, 0, 0, 1, 7}, {0, 0}},  // zero-length segments: t = 0
    };
    const std::vector<unsigned char> block = curveSegmentBlock(channels);
    EXPECT_EQ(mgfx::evaluateCurveSegment(block.data(), 0, 1.0f), 0.0f);
    EXPECT_EQ(mgfx::evaluateCurveSegment(block.data(), 1, 0.0f), 7.0f);
    EXPECT_EQ(mgfx::evaluateCurveSegment(block.data(), 1, -1.0f), 5.0f);
}

}  // namespace
