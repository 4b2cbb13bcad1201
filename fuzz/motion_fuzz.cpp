// Fuzz target of the motion file reader: an accepted file keeps every group, channel and curve
// inside its image, and every group samples, blends and masks into a fixed skeleton's pose at
// times before, inside and past the motion.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/model/model_data.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/pose.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_motion {

namespace {

// The fuzz entry loads a motion through one allocator kept for the whole process, derives the
// file's ranges again in checkInside, and only then samples it, so that bad offsets show up before
// the pose code follows them. Each group is played at seven times into one pose that carries over
// from call to call, on a skeleton whose node map has irregular entries. The replay decoder skips
// both the range test and the pose; it writes curve values as text and reads the curve layout
// itself to find the key times.
constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::size_t kMaxBlock = 4u << 20;
constexpr int kFuzzBones = 8;
constexpr int kFuzzNodes = 12;

using z64test::fuzzCheck;

// Refuses blocks above kMaxBlock, as a heap of that size would.
class MotionFuzzAllocator : public z64test::FailingAllocator {
public:
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override {
        return size > kMaxBlock ? nullptr : FailingAllocator::allocate(size, info);
    }
    // Overridden as well, because an aligned request would otherwise reach the base without the
    // size limit.
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const mgfx::S_ALLOCATION_INFO* info) override {
        return size > kMaxBlock ? nullptr
                                : FailingAllocator::allocateAligned(size, alignment, info);
    }
};

// Since it outlives a single input, each run must bring the live count back to 0, or the check of
// a later run would fail for it.
MotionFuzzAllocator& motionFuzzAllocator() {
    static MotionFuzzAllocator allocator;
    return allocator;
}

// Nodes 0..11 map to bones 0..7, some to -1 and one past the bones.
struct MotionFuzzSkeleton {
    // map has to stay directly behind head: only head's address is passed on, and the node map is
    // reached from there.
    mgfx::S_MODEL_SKELETON head{0, kFuzzBones, kFuzzNodes, 0, kFuzzBones};
    // Nodes 2 and 11 share bone 2, and node 10 names bone 9 although the last bone is 7.
    std::int16_t map[kFuzzNodes] = {0, 1, 2, -1, 3, 4, 5, 6, 7, -1, 9, 2};
};

std::uint32_t motionFuzzWord(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The image check restated: every reachable byte lies inside the image.
void checkInside(const mgfx::CMotionData& motion) {
    const std::uint64_t bytes = motion.imageBytes;
    const std::uint8_t* image = motion.image;
    for (std::uint32_t g = 0; g < mgfx::kMotionGroupCount; ++g) {
        // Group offsets count 16-byte units after a 32-byte header: a value of 3 starts at byte
        // 80, and with 2 channels the 4-byte head and the 8-byte entries end at 100.
        const std::uint64_t start = 32 + 16 * std::uint64_t{motion.header()->groups[g]};
        fuzzCheck(start + 4 + 8 * std::uint64_t{motion.channelCount(g)} <= bytes);
        for (std::uint32_t i = 0; i < motion.channelCount(g); ++i) {
            const auto* channel = static_cast<const std::uint8_t*>(motion.channel(g, i));
            fuzzCheck(channel >= image && channel + 4 <= image + bytes);
            const std::uint32_t curves = mgfx::motionChannelCurveCount(motion.channelKind(g, i));
            const std::uint64_t at = static_cast<std::uint64_t>(channel - image);
            fuzzCheck(at + 4 + 8 * std::uint64_t{curves} <= bytes);
            for (std::uint32_t c = 0; c < curves; ++c) {
                const std::uint64_t keys = motionFuzzWord(channel + 4 + 8 * c);
                // A curve's data offset counts 16-byte units from its channel, not from the image.
                // A key takes 20 bytes, 16 of curve data and 4 of time: with the channel at 96, an
                // offset of 2 and 3 keys, the data runs from 128 to 188. A curve without keys
                // fails the check.
                const std::uint64_t data =
                    at + 16 * std::uint64_t{motionFuzzWord(channel + 8 + 8 * c)};
                fuzzCheck(keys >= 1 && data + 20 * keys <= bytes);
            }
        }
    }
}

mgfx::CMotionData* motionFuzzLoad(const std::uint8_t* data, std::size_t size) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return mgfx::loadMotionData(&stream, &motionFuzzAllocator());
}

void motionFuzzLine(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

std::string motionFuzzBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16];
    // Bits instead of decimals keep apart values that would print alike once rounded: 1.0f gives "
    // 3f800000".
    std::snprintf(text, sizeof text, " %08x", bits);
    return text;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(motion)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    mgfx::CMotionData* motion = motionFuzzLoad(data, size);
    if (motion == nullptr) {
        fuzzCheck(motionFuzzAllocator().live() == 0);
        return 0;
    }
    // A NaN duration fails too, as it compares false with 0.
    fuzzCheck(motion->header()->loaded != 0 && motion->duration() >= 0.0f);
    checkInside(*motion);

    MotionFuzzSkeleton skeleton;
    mgfx::S_MODEL_BONE bones[kFuzzBones];
    for (int b = 0; b < kFuzzBones; ++b) {
        bones[b] = {{1.0f, 1.0f, 1.0f},
                    b - 1,
                    {0.0f, 0.0f, 0.0f, 1.0f},
                    {0.0f, static_cast<float>(b), 0.0f},
                    1.0f};
    }
    mgfx::S_MODEL_MESH_GROUP group{};
    group.skeleton = &skeleton.head;
    group.bones = bones;
    std::vector<mgfx::S_MODEL_BONE> pose(bones, bones + kFuzzBones);
    std::uint8_t mask[kFuzzNodes];
    for (int n = 0; n < kFuzzNodes; ++n) mask[n] = static_cast<std::uint8_t>(n % 4);

    const float d = motion->duration();
    const float times[] = {
        -1.0f, 0.0f, 0.37f, d * 0.5f, d, d + 5.0f, std::numeric_limits<float>::quiet_NaN()};
    for (std::uint32_t g = 0; g < mgfx::kMotionGroupCount; ++g) {
        for (float x : times) {
            // The three calls share one pose that isn't reset, so each starts from what the
            // previous one left, even after the NaN time of the group before.
            mgfx::samplePose(&group, pose.data(), g, motion, x);
            mgfx::blendPose(&group, pose.data(), g, motion, x, 0.3f);
            mgfx::samplePoseMasked(&group, pose.data(), g, mask, motion, x, 0.6f);
            for (std::uint32_t i = 0; i < motion->channelCount(g); ++i) {
                if (motion->channelKind(g, i) == mgfx::kMotionChannelWeight) {
                    static_cast<void>(mgfx::evaluateCurveSegment(
                        motion->channel(g, i), 0, mgfx::clampMotionTime(*motion, x)));
                }
            }
        }
    }
    fuzzCheck(motion->release() == 0);
    fuzzCheck(motionFuzzAllocator().live() == 0);
    return 0;
}

// The loaded motion as text lines: the adjusted duration's bits; per group its channel count;
// per channel its node and kind and, for the kinds with curves, each curve's value at 0 and at
// every key time but the last.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    mgfx::CMotionData* motion = motionFuzzLoad(data, size);
    if (motion == nullptr) return false;
    out.clear();
    motionFuzzLine(out, "duration" + motionFuzzBits(motion->duration()).replace(0, 1, " "));
    for (std::uint32_t g = 0; g < mgfx::kMotionGroupCount; ++g) {
        const std::uint32_t count = motion->channelCount(g);
        motionFuzzLine(out, "group " + std::to_string(g) + " " + std::to_string(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t kind = motion->channelKind(g, i);
            motionFuzzLine(out, "channel " + std::to_string(motion->entries(g)[i].node) + " " +
                                    std::to_string(kind));
            const auto* channel = static_cast<const std::uint8_t*>(motion->channel(g, i));
            for (std::uint32_t c = 0; c < mgfx::motionChannelCurveCount(kind); ++c) {
                const std::uint32_t keys = motionFuzzWord(channel + 4 + 8 * c);
                // Key times stand behind 16 bytes of data for each key: an offset word of 2 and 3
                // keys put them 32 + 48 = 80 bytes from the channel.
                const std::uint8_t* times = channel +
                                            16 * std::size_t{motionFuzzWord(channel + 8 + 8 * c)} +
                                            16 * std::size_t{keys};
                std::string line = "curve " + std::to_string(c) +
                                   motionFuzzBits(mgfx::evaluateCurveSegment(channel, c, 0.0f));
                // Written as j + 1 < keys, this stops before the last key without subtracting from
                // an unsigned count: 3 keys give times 0 and 1, a single key gives none.
                for (std::uint32_t j = 0; j + 1 < keys; ++j) {
                    float t;
                    std::memcpy(&t, times + 4 * std::size_t{j}, sizeof t);
                    line += motionFuzzBits(mgfx::evaluateCurveSegment(channel, c, t));
                }
                motionFuzzLine(out, line);
            }
        }
    }
    motion->release();
    return true;
}

}  // namespace z64fuzz_motion
