// Motion file loading: header handling, every refusal, allocation failures and the curve rule.
#include "gfx/model/motion_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/motion_file_writer.h"

namespace {

using z64test::MotionChannel;
using z64test::MotionFileLayout;
using z64test::MotionFilePlan;
using z64test::MotionGroup;

// Motion files are built in memory from a plan, some of them damaged afterwards, loaded through
// this helper and read back through the accessors, sampleChannel and evaluateCurveSegment. The
// byte array and the stream may be gone once the helper returns, so a loaded motion has to live
// wholly from its own block. The allocator passed in counts blocks and can fail a chosen request;
// it must outlive the motion, whose last release hands the block back. A live count of 0 after
// that release, or after a refused load, shows that nothing leaked.
mgfx::CMotionData* motionTestLoad(const std::vector<std::uint8_t>& bytes,
                                  mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return mgfx::loadMotionData(&stream, allocator);
}

// Two groups: group 0 with a kind-2 channel on node 3 and a kind-4 channel on node 1, group 1
// with one shape weight; the last channel has an unknown kind and no curves.
MotionFilePlan motionTestPlan() {
    MotionFilePlan plan;
    plan.version = 0x30303433;
    plan.duration = 3.0f;
    plan.byte14 = 0x5A;
    plan.word20 = 0x11223344;
    plan.word28 = 0x55667788;
    MotionGroup bones;
    // Kind 2 carries four rotation curves, so four constants are given, one per quaternion
    // component.
    bones.channels.push_back({3, 2, z64test::constantMotionCurves({0, 0, 0, 2}, 3.0f)});
    // Kind 4 needs seven constants: the quaternion in curves 0 to 3 and the translation 5, 6, 7 in
    // curves 4 to 6.
    bones.channels.push_back({1, 4, z64test::constantMotionCurves({0, 0, 0, 1, 5, 6, 7}, 3.0f)});
    MotionGroup weights;
    weights.channels.push_back({0, 401, {z64test::linearMotionCurve({0.0f, 1.0f, 0.5f}, 1.0f)}});
    // The loader has no curves to check for a kind it does not know, so this channel loads and can
    // still be listed by node and kind.
    weights.channels.push_back({9, 77, {}});
    plan.groups = {bones, weights};
    return plan;
}

TEST(MotionData, LoadsTheImageInOneBlockAndKeepsUnreadWords) {
    z64test::FailingAllocator allocator;
    const std::vector<std::uint8_t> bytes = z64test::motionFile(motionTestPlan());
    mgfx::CMotionData* motion = motionTestLoad(bytes, &allocator);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->getRefCount(), 1);
    EXPECT_EQ(allocator.live(), 1);
    // At least, not exactly, the file's size: the block also holds the CMotionData object.
    EXPECT_GE(allocator.getTagUsedSize(7), bytes.size());
    EXPECT_EQ(motion->imageBytes, bytes.size());
    // The object starts right behind the image, so one block serves both and freeing it ends both.
    // Code that moves either one must keep the pair together.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(motion), motion->image + bytes.size());
    const mgfx::S_MOTION_HEADER* head = motion->header();
    EXPECT_EQ(head->loaded, mgfx::kMotionLoadedMark);
    EXPECT_NE(head->loaded, 0u);
    EXPECT_EQ(head->byte14, 0x5A);
    EXPECT_EQ(head->word20, 0x11223344u);
    EXPECT_EQ(head->word28, 0x55667788u);
    // Exact comparison works because both sides do the same float subtraction. The duration and
    // the loaded mark change at load, which is why the byte comparison below starts behind the
    // 48-byte header.
    EXPECT_EQ(motion->duration(), 3.0f - mgfx::kMotionDurationBias);
    // Everything behind the header is the file's bytes.
    EXPECT_EQ(std::memcmp(motion->image + 48, bytes.data() + 48, bytes.size() - 48), 0);

    EXPECT_EQ(motion->channelCount(0), 2u);
    EXPECT_EQ(motion->channelCount(1), 2u);
    // The plan has no group 2, yet it reads as an empty group.
    EXPECT_EQ(motion->channelCount(2), 0u);
    EXPECT_EQ(motion->entries(0)[0].node, 3u);
    EXPECT_EQ(motion->entries(1)[1].node, 9u);
    EXPECT_EQ(motion->channelKind(0, 1), 4u);
    EXPECT_EQ(motion->channelKind(1, 0), 401u);
    EXPECT_EQ(motion->channelKind(1, 1), 77u);
    // Curve 5 of kind 4 is the second translation curve (4 + 1), whose constant is 6.
    EXPECT_EQ(mgfx::evaluateCurveSegment(motion->channel(0, 1), 5, 1.0f), 6.0f);

    EXPECT_EQ(motion->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

TEST(MotionData, EveryVersionLoads) {
    // The version is four ASCII digits with the last one in the lowest byte, so adding 1 steps
    // from "0042" through "0045".
    for (std::uint32_t version = 0x30303432; version <= 0x30303435; ++version) {
        z64test::FailingAllocator allocator;
        MotionFilePlan plan = motionTestPlan();
        plan.version = version;
        mgfx::CMotionData* motion = motionTestLoad(z64test::motionFile(plan), &allocator);
        ASSERT_NE(motion, nullptr) << std::hex << version;
        motion->release();
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(MotionData, DurationIsAdjustedAndNeverNegative) {
    struct Case {
        float file;
        bool loads;
        // Compared only when the file loads.
        float adjusted;
    };
    const float bias = 1.1920928955078125e-05f;
    // The limit is the bias itself: a duration equal to it loads as 0, while half of it would fall
    // below zero and is refused. The expected values repeat the float subtraction because it can
    // round: near 30 floats lie 2^-19 apart, so the bias of 100 x 2^-23 takes off six such steps,
    // 96 x 2^-23.
    const Case cases[] = {
        {bias, true, 0.0f},
        {0.0f, false, 0.0f},
        {bias / 2, false, 0.0f},
        {-1.0f, false, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
        {1.0f, true, 1.0f - bias},
        {30.0f, true, 30.0f - bias},
    };
    for (const Case& c : cases) {
        z64test::FailingAllocator allocator;
        MotionFilePlan plan;
        // The plan has no groups, so a motion without any channel is accepted too and the duration
        // alone decides the outcome.
        plan.duration = c.file;
        mgfx::CMotionData* motion = motionTestLoad(z64test::motionFile(plan), &allocator);
        EXPECT_EQ(motion != nullptr, c.loads) << c.file;
        if (motion) {
            EXPECT_EQ(motion->duration(), c.adjusted) << c.file;
            motion->release();
        }
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(MotionData, RefusesMalformedFiles) {
    using Bytes = std::vector<std::uint8_t>;
    // A row can do its damage at two points: plan changes what the writer is told, bytes edits the
    // finished file at places taken from the layout.
    struct Case {
        const char* what;
        std::function<void(MotionFilePlan&)> plan;
        std::function<void(Bytes&, const MotionFileLayout&)> bytes;
    };
    // Rows that need only one hook fill the other with a function that does nothing, because
    // calling an empty std::function throws.
    auto keep = [](MotionFilePlan&) {};
    auto asIs = [](Bytes&, const MotionFileLayout&) {};
    // Sizes count 16-byte units. Size 2 is 32 bytes, less than the header; size 3 is the 48-byte
    // header alone, so the groups fall outside. 0x10000004 units are 0x100000040 bytes, which cut
    // to 32 bits would pass as 64.
    const Case cases[] = {
        {"tag", [](MotionFilePlan& p) { p.tag = 0x5639414D; }, asIs},
        {"version 0041", [](MotionFilePlan& p) { p.version = 0x30303431; }, asIs},
        {"version 0046", [](MotionFilePlan& p) { p.version = 0x30303436; }, asIs},
        {"short header", keep, [](Bytes& b, const MotionFileLayout&) { b.resize(47); }},
        {"no bytes", keep, [](Bytes& b, const MotionFileLayout&) { b.clear(); }},
        {"short body", keep, [](Bytes& b, const MotionFileLayout&) { b.pop_back(); }},
        {"size 0", [](MotionFilePlan& p) { p.size16 = 0; }, asIs},
        {"size 2", [](MotionFilePlan& p) { p.size16 = 2; }, asIs},
        {"size wraps", [](MotionFilePlan& p) { p.size16 = 0x10000004u; }, asIs},
        {"size max", [](MotionFilePlan& p) { p.size16 = 0xFFFFFFFFu; }, asIs},
        {"size 3 cuts the groups", [](MotionFilePlan& p) { p.size16 = 3; }, asIs},
        {"group offset past the image", keep,
         [](Bytes& b, const MotionFileLayout&) {
             // Group 3 is made to start exactly at the end of the image, the smallest offset that
             // must fail: 32 + 16 x (size / 16 - 2) = size.
             z64test::putMotionWord(b, z64test::kMotionGroupsField + 12,
                                    static_cast<std::uint32_t>(b.size() / 16 - 2));
         }},
        {"group offset wraps", keep,
         [](Bytes& b, const MotionFileLayout&) {
             // In 32-bit arithmetic 32 + 16 x 0xFFFFFFFF comes to 16, a place inside the header,
             // so the range check must not let the sum wrap.
             z64test::putMotionWord(b, z64test::kMotionGroupsField + 8, 0xFFFFFFFFu);
         }},
        {"channel count past the image", keep,
         [](Bytes& b, const MotionFileLayout& l) { b[l.groupStart[0]] = 200; }},
        {"channel offset past the image", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // The second word of an entry is its offset, counted from the group start. An offset
             // of the whole file size from there must end past the image.
             z64test::putMotionWord(b, l.entryAt[1][1] + 4,
                                    static_cast<std::uint32_t>(b.size() / 16));
         }},
        {"channel offset wraps", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // Times 16 in 32 bits this offset is 0xFFFFFFF0, which would step back to 16 bytes
             // before the group start.
             z64test::putMotionWord(b, l.entryAt[0][0] + 4, 0xFFFFFFFFu);
         }},
        {"curve pairs past the image", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // The unknown kind becomes kind 6, which claims ten curves. Their pairs take 80 bytes
             // behind the kind word, and this last channel has no such room.
             z64test::putMotionWord(b, l.channelAt[1][1], 6);
         }},
        {"key count 0", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // The pair of curve c lies at byte 4 + 8 x c of the channel, key count first. Curve 6
             // is the last of kind 4, so a check that stops early would miss this zero.
             z64test::putMotionWord(b, l.channelAt[0][1] + 4 + 8 * 6, 0);
         }},
        {"key count past the image", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // The only curve of the weight channel claims 1000 keys, far more than the small file
             // holds.
             z64test::putMotionWord(b, l.channelAt[1][0] + 4, 1000);
         }},
        {"key count huge", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // Byte 12 is the key count of curve 1. With the largest 32-bit count, the byte size
             // of the keys no longer fits 32 bits.
             z64test::putMotionWord(b, l.channelAt[0][0] + 12, 0xFFFFFFFFu);
         }},
        {"coefficient offset past the image", keep,
         [](Bytes& b, const MotionFileLayout& l) {
             // Byte 8 is the second word of curve 0's pair, its coefficient offset. The key count
             // stays valid, so the offset needs a check of its own.
             z64test::putMotionWord(b, l.channelAt[0][0] + 8, 0x00FFFFFFu);
         }},
    };
    for (const Case& c : cases) {
        MotionFilePlan plan = motionTestPlan();
        c.plan(plan);
        MotionFileLayout layout;
        // The layout is filled while the file is written, so the bytes hook can run only after
        // this call.
        Bytes bytes = z64test::motionFile(plan, &layout);
        c.bytes(bytes, layout);
        z64test::FailingAllocator allocator;
        mgfx::CMotionData* motion = motionTestLoad(bytes, &allocator);
        EXPECT_EQ(motion, nullptr) << c.what;
        if (motion) motion->release();
        EXPECT_EQ(allocator.live(), 0) << c.what;
    }
    // The unchanged plan loads, so each case fails by its own fault.
    z64test::FailingAllocator allocator;
    mgfx::CMotionData* motion = motionTestLoad(z64test::motionFile(motionTestPlan()), &allocator);
    ASSERT_NE(motion, nullptr);
    motion->release();
}

TEST(MotionData, AFailingAllocationLeavesNothing) {
    const std::vector<std::uint8_t> bytes = z64test::motionFile(motionTestPlan());
    // The first load succeeds and only counts the allocator's requests; the loop then fails each
    // of them in turn.
    z64test::FailingAllocator counting;
    mgfx::CMotionData* motion = motionTestLoad(bytes, &counting);
    ASSERT_NE(motion, nullptr);
    motion->release();
    // With no requests the loop below would run zero times and prove nothing.
    ASSERT_GT(counting.requests(), 0);
    for (long n = 0; n < counting.requests(); ++n) {
        z64test::FailingAllocator allocator(n);
        EXPECT_EQ(motionTestLoad(bytes, &allocator), nullptr) << n;
        EXPECT_EQ(allocator.live(), 0) << n;
    }
    EXPECT_EQ(mgfx::loadMotionData(nullptr, &counting), nullptr);
}

TEST(MotionData, CurveSegmentsFollowTheKeyTimes) {
    // Keys at 1, 2, 3; block j = (j + 1, 0, 10, 100 j).
    z64test::MotionCurve curve;
    // Three keys give three segments: up to 1, from 1 to 2, and from 2 onward. The constant 100 j
    // shows which block was used: at x = 1 segment 0 would give 1 + 10 = 11, while segment 1 gives
    // 100.
    curve.times = {1.0f, 2.0f, 3.0f};
    for (int j = 0; j < 3; ++j)
        curve.blocks.push_back(
            {static_cast<float>(j + 1), 0.0f, 10.0f, 100.0f * static_cast<float>(j)});
    MotionFilePlan plan;
    plan.duration = 3.0f;
    plan.groups = {MotionGroup{{MotionChannel{0, 401, {curve}}}}};
    z64test::FailingAllocator allocator;
    mgfx::CMotionData* motion = motionTestLoad(z64test::motionFile(plan), &allocator);
    ASSERT_NE(motion, nullptr);
    const void* channel = motion->channel(0, 0);
    struct Case {
        float x;
        float expected;  // ((a t + 0) t + 10) t + d
    };
    // t is the distance from the segment's start divided by its length and is not limited to 1: x
    // = 4 in the segment from 2 to 3 gives t = 2.
    const Case cases[] = {
        {0.0f, 0.0f},                        // segment 0, t = 0
        {0.5f, 0.125f + 5.0f},               // segment 0, t = x / T[0]
        {1.0f, 100.0f},                      // first key: segment 1, t = 0
        {1.5f, 2 * 0.125f + 5.0f + 100.0f},  // segment 1, t = 0.5
        {2.0f, 200.0f},                      // second key: segment 2, t = 0
        {2.5f, 3 * 0.125f + 5.0f + 200.0f},  // segment 2, t = 0.5
        {3.0f, 3.0f + 10.0f + 200.0f},       // last key: the last segment at t = 1
        {4.0f, 3 * 8.0f + 20.0f + 200.0f},   // past it, continued
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(mgfx::evaluateCurveSegment(channel, 0, c.x), c.expected) << c.x;
        // This check is exact, so the evaluator has to round just as the reference function does,
        // beyond the tolerance of the line above.
        EXPECT_EQ(mgfx::evaluateCurveSegment(channel, 0, c.x),
                  z64test::motionCurveValue(curve, c.x))
            << c.x;
    }
    motion->release();
}

TEST(MotionData, CurveCountsByKind) {
    // Each count is a sum of parts: 3 for scale, 3 or 4 for rotation, 3 for translation. Kind 6
    // has all three with a quaternion: 3 + 4 + 3 = 10.
    const std::uint32_t expected[9] = {0, 3, 4, 6, 7, 9, 10, 6, 7};
    for (std::uint32_t kind = 0; kind < 9; ++kind)
        EXPECT_EQ(mgfx::motionChannelCurveCount(kind), expected[kind]);
    EXPECT_EQ(mgfx::motionChannelCurveCount(401), 1u);
    // 9 and 400 lie right beside the known kinds, so a range test that is off by one shows here.
    EXPECT_EQ(mgfx::motionChannelCurveCount(9), 0u);
    EXPECT_EQ(mgfx::motionChannelCurveCount(400), 0u);
}

TEST(MotionData, CorpusFilesLoadOrAreRefused) {
    for (const z64test::MotionCorpusFile& f : z64test::motionFileCorpus()) {
        z64test::FailingAllocator allocator;
        mgfx::CMotionData* motion = motionTestLoad(f.bytes, &allocator);
        EXPECT_EQ(motion != nullptr, f.valid) << f.name;
        if (motion) motion->release();
        EXPECT_EQ(allocator.live(), 0) << f.name;
    }
}

TEST(MotionData, TimeModeIsTheLowNibbleOfTheFlags) {
    // The expected modes are 0, 3 and 15; the quaternion bit 0x20 and the other high bits must not
    // reach the result.
    for (const std::uint8_t flags : {std::uint8_t{0x20}, std::uint8_t{0x23}, std::uint8_t{0xFF}}) {
        MotionFilePlan plan = motionTestPlan();
        plan.flags = flags;
        z64test::FailingAllocator allocator;
        mgfx::CMotionData* motion = motionTestLoad(z64test::motionFile(plan), &allocator);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->timeMode(), flags & 0xFu) << int{flags};
        motion->release();
    }
}

TEST(MotionData, SampleChannelReadsShapeWeightsAtTheClampedFrame) {
    // Group 0: a weight through 0, 1, 3 at frames 0, 1, 2; a node channel; a second weight.
    MotionFilePlan plan;
    plan.kind = mgfx::kMotionKindShapeWeight;
    plan.duration = 2.0f;
    MotionGroup weights;
    weights.channels.push_back({0, 401, {z64test::linearMotionCurve({0.0f, 1.0f, 3.0f}, 1.0f)}});
    // A node channel between the two weights: it answers 0 but still takes index 1, so the second
    // weight stays at index 2.
    weights.channels.push_back({1, 2, z64test::constantMotionCurves({0, 0, 0, 1}, 2.0f)});
    weights.channels.push_back({2, 401, z64test::constantMotionCurves({0.25f}, 2.0f)});
    plan.groups = {weights};
    z64test::FailingAllocator allocator;
    mgfx::CMotionData* face = motionTestLoad(z64test::motionFile(plan), &allocator);
    ASSERT_NE(face, nullptr);
    struct Case {
        std::uint32_t channel;
        float frame;
        float value;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f},
        {0, 1.0f, 1.0f},
        {0, 0.5f, 0.5f},
        {0, 1.5f, 2.0f},
        {0, -3.0f, 0.0f},
        {0, 9.0f, 3.0f},  // clamped to the adjusted duration
        {0, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {1, 1.0f, 0.0f},  // not a weight channel
        {2, 1.0f, 0.25f},
        {3, 1.0f, 0.0f},  // past the channel count
    };
    for (const Case& c : cases) {
        // The tolerance covers the shortened duration: frame 9 is clamped to just under 2, where
        // the slope of 2 gives about 2.99998 instead of 3.
        EXPECT_NEAR(face->sampleChannel(c.channel, c.frame), c.value, 1e-4f)
            << c.channel << " at " << c.frame;
    }

    plan.kind = 0;  // the same channels in a body motion answer nothing
    mgfx::CMotionData* body = motionTestLoad(z64test::motionFile(plan), &allocator);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->sampleChannel(0, 1.0f), 0.0f);
    EXPECT_EQ(body->sampleChannel(2, 1.0f), 0.0f);
    face->release();
    body->release();
}

}  // namespace
