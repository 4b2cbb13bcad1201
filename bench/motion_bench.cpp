// Sampling a 100-channel motion into a 100-bone pose and blending a second one over it, beside
// the same per-channel work (cubic curves, slerp, normalise) done with glm.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "bench_pairs.h"
#include "gfx/model/model_data.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/pose.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/motion_file_writer.h"

namespace {

// Measures sampling one motion into a pose and blending a second over it at weight 0.3, once
// through the engine's calls and once through plain glm code. MotionBench supplies both sides: the
// engine side uses the motions loaded from serialised plans, the glm side copies the curves out of
// the same plans. Both advance the sample time identically, so they evaluate the same curves at
// the same times. One item is one bone, sampled twice and blended once.
constexpr std::uint32_t kBenchBones = 100;
constexpr int kBenchKeys = 24;

// Ten curves per channel (scale, quaternion, translation) with kBenchKeys cubic segments.
z64test::MotionFilePlan motionBenchPlan(float phase) {
    z64test::MotionFilePlan plan;
    plan.duration = static_cast<float>(kBenchKeys);
    z64test::MotionGroup group;
    for (std::uint32_t b = 0; b < kBenchBones; ++b) {
        z64test::MotionChannel channel{b, 6, {}};
        for (int c = 0; c < 10; ++c) {
            z64test::MotionCurve curve;
            for (int j = 0; j < kBenchKeys; ++j) {
                // The modulo varies the value between neighbouring bones, curves and keys: bone 1,
                // curve 2, key 3 gives (7 + 6 + 3) % 13 = 3, so v is 0.03 plus the phase.
                const float v = 0.01f * static_cast<float>(
                                            (b * 7 + static_cast<std::uint32_t>(c) * 3 + j) % 13) +
                                phase;
                // Coefficients run from the cubic term down to the constant, the order
                // GlmCurve::at reads. Curve 6 is the quaternion's w; the added 1 keeps its length
                // well away from zero, so it can be normalised.
                curve.blocks.push_back({0.02f * v, -0.01f, 0.1f, v + (c == 6 ? 1.0f : 0.0f)});
                // A time marks the end of its segment. Segment 0 starts at 0 implicitly, and the
                // last one ends at 24, the plan's duration.
                curve.times.push_back(static_cast<float>(j + 1));
            }
            channel.curves.push_back(curve);
        }
        group.channels.push_back(channel);
    }
    plan.groups = {group};
    return plan;
}

struct MotionBenchSkeleton {
    mgfx::S_MODEL_SKELETON head{0, kBenchBones, kBenchBones, 0, kBenchBones};
    std::int16_t map[kBenchBones];
};

struct MotionBench {
    MotionBench() {
        for (std::uint32_t b = 0; b < kBenchBones; ++b) {
            skeleton.map[b] = static_cast<std::int16_t>(b);
            // Each bone hangs on the one before it, and bone 0 gets parent -1: a single chain.
            bones[b] = {{1, 1, 1}, static_cast<std::int32_t>(b) - 1, {0, 0, 0, 1}, {0, 1, 0}, 1};
        }
        group.skeleton = &skeleton.head;
        group.bones = bones.data();
        pose = bones;
        for (int m = 0; m < 2; ++m) {
            // The phases 0 and 0.05 make the two motions differ, so the blend mixes unequal poses.
            plans[m] = motionBenchPlan(0.05f * static_cast<float>(m));
            // This buffer lives for one pass of the loop only, so a loaded motion must not depend
            // on it afterwards.
            const std::vector<std::uint8_t> bytes = z64test::motionFile(plans[m]);
            mgfx::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
            motions[m] = mgfx::loadMotionData(&stream, &allocator);
        }
    }
    ~MotionBench() {
        for (mgfx::CMotionData* m : motions)
            if (m) m->release();
    }
    // The motions are loaded with this allocator. The destructor body releases them before any
    // member is destroyed, so it is still alive at that point.
    z64test::FailingAllocator allocator;
    MotionBenchSkeleton skeleton;
    std::array<mgfx::S_MODEL_BONE, kBenchBones> bones;
    std::array<mgfx::S_MODEL_BONE, kBenchBones> pose;
    mgfx::S_MODEL_MESH_GROUP group{};
    z64test::MotionFilePlan plans[2];
    mgfx::CMotionData* motions[2] = {};
};

void BM_MotionSampleBlend(benchmark::State& state) {
    MotionBench bench;
    if (!bench.motions[0] || !bench.motions[1]) {
        state.SkipWithError("motion did not load");
        return;
    }
    float x = 0.0f;
    for (auto _ : state) {
        mgfx::samplePose(&bench.group, bench.pose.data(), 0, bench.motions[0], x);
        mgfx::blendPose(&bench.group, bench.pose.data(), 0, bench.motions[1], x, 0.3f);
        benchmark::DoNotOptimize(bench.pose.data());
        // The step moves through the segments instead of staying in one. The wrap, for example
        // 23.31 to 0.31, keeps x at or below 23, inside the 24-unit duration.
        x += 0.37f;
        if (x > 23.0f) x -= 23.0f;
    }
    state.SetItemsProcessed(state.iterations() * kBenchBones);
}
BENCHMARK(BM_MotionSampleBlend);

// The same curves in plain arrays: bisection, cubic, glm quaternions.
struct GlmCurve {
    std::vector<glm::vec4> blocks;
    std::vector<float> times;

    // Bisects for the first end time greater than x, then evaluates that segment's cubic by
    // Horner's rule. With ends 1, 2, 3 and x = 2.5, it picks segment 2 and t = 0.5; x = 2 exactly
    // starts segment 2 at t = 0. At or past the last end the final segment is used with t of 1 or
    // more. The curve needs at least one segment.
    float at(float x) const {
        std::size_t lo = 0;
        std::size_t hi = times.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (times[mid] > x) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        const std::size_t s = lo < times.size() ? lo : times.size() - 1;
        const float previous = s == 0 ? 0.0f : times[s - 1];
        const float t = (x - previous) / (times[s] - previous);
        const glm::vec4& c = blocks[s];
        return ((c.x * t + c.y) * t + c.z) * t + c.w;
    }
};

struct GlmBone {
    glm::vec3 scale;
    glm::quat rotation;
    glm::vec4 translation;
};

void glmSample(const std::vector<std::array<GlmCurve, 10>>& motion, float x, GlmBone& out,
               std::size_t b) {
    const auto& c = motion[b];
    out.scale = {c[0].at(x), c[1].at(x), c[2].at(x)};
    // The four components come from independent curves, so the result is not of unit length until
    // normalised. Curve 6 goes first because glm expects w first.
    out.rotation = glm::normalize(glm::quat(c[6].at(x), c[3].at(x), c[4].at(x), c[5].at(x)));
    out.translation = {c[7].at(x), c[8].at(x), c[9].at(x), 1.0f};
}

void BM_MotionSampleBlendGlm(benchmark::State& state) {
    // Only the plans are read here; the curves are copied into plain arrays before timing starts.
    MotionBench bench;
    std::vector<std::array<GlmCurve, 10>> motions[2];
    for (int m = 0; m < 2; ++m) {
        for (const z64test::MotionChannel& channel : bench.plans[m].groups[0].channels) {
            std::array<GlmCurve, 10> curves;
            for (int c = 0; c < 10; ++c) {
                for (const auto& block : channel.curves[c].blocks)
                    curves[c].blocks.emplace_back(block[0], block[1], block[2], block[3]);
                curves[c].times = channel.curves[c].times;
            }
            motions[m].push_back(curves);
        }
    }
    std::vector<GlmBone> pose(kBenchBones);
    float x = 0.0f;
    for (auto _ : state) {
        for (std::size_t b = 0; b < kBenchBones; ++b) {
            GlmBone& p = pose[b];
            glmSample(motions[0], x, p, b);
            GlmBone s;
            glmSample(motions[1], x, s, b);
            p.scale = glm::mix(p.scale, s.scale, 0.3f);
            p.translation = glm::mix(p.translation, s.translation, 0.3f);
            p.rotation = glm::normalize(glm::slerp(p.rotation, s.rotation, 0.3f));
        }
        benchmark::DoNotOptimize(pose.data());
        x += 0.37f;
        if (x > 23.0f) x -= 23.0f;
    }
    state.SetItemsProcessed(state.iterations() * kBenchBones);
}
BENCHMARK(BM_MotionSampleBlendGlm);

Z64_BENCH_PAIR("sample + blend a 100-channel motion, ours vs glm", "BM_MotionSampleBlend",
               "BM_MotionSampleBlendGlm");

}  // namespace
