// Affine inverse and scale-rotation-translation composition beside glm on the same inputs, and
// the fast sine and cosine beside the C library's sincosf.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "gfx/model/gfx_math.h"

namespace {

// Times affine inverse, pose-to-matrix composition and a fast sine and cosine, each beside a
// library version on identical input. Poses come from a fixed seed, the matrices are composed from
// those poses, and the angles are an even sweep; each set is built once on first use and then only
// read. The loops write to separate output arrays, so the input stays the same from one iteration
// to the next. The sine and cosine runs also report their largest error, so speed can be weighed
// against accuracy.
constexpr int kMathBenchCount = 1024;

// Scale, rotation quaternion and translation. The quaternion is stored x, y, z, w, with w last.
struct MathBenchPose {
    float s[3];
    float q[4];
    float t[3];
};

const std::vector<MathBenchPose>& mathBenchPoses() {
    static const std::vector<MathBenchPose> poses = [] {
        std::mt19937 rng(107);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.5f, 2.0f);
        std::vector<MathBenchPose> out(kMathBenchCount);
        for (MathBenchPose& p : out) {
            float n = 0;
            for (float& c : p.q) {
                c = unit(rng);
                // Sums the squares so that the quaternion can be scaled to length 1, which a pure
                // rotation needs. For example (0.3, 0, 0.4, 0) sums to 0.25, has length 0.5 and
                // becomes (0.6, 0, 0.8, 0).
                n += c * c;
            }
            n = std::sqrt(n);
            for (float& c : p.q) c /= n;
            // Scales from 0.5 to 2 stay away from zero, so every matrix built from these poses can
            // be inverted.
            for (float& c : p.s) c = scale(rng);
            for (float& c : p.t) c = 10.0f * unit(rng);
        }
        return out;
    }();
    return poses;
}

// Row-major, row-vector matrices; the same bytes read as glm's column-major column-vector form.
const std::vector<Matrix4>& mathBenchMatrices() {
    static const std::vector<Matrix4> matrices = [] {
        std::vector<Matrix4> out(kMathBenchCount);
        const auto& poses = mathBenchPoses();
        for (int i = 0; i < kMathBenchCount; ++i) {
            // The matrices come from the composition that is itself timed below, so a change to it
            // also changes the input of both inverse benchmarks.
            mgfx::composeScaleRotationTranslation(out[i].m, poses[i].s, poses[i].q, poses[i].t);
        }
        return out;
    }();
    return matrices;
}

void BM_MathInvertAffine(benchmark::State& state) {
    const auto& in = mathBenchMatrices();
    std::vector<Matrix4> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) mgfx::invertAffine(out[i].m, in[i].m);
        benchmark::DoNotOptimize(out.data());
        // Together with DoNotOptimize on the array, this makes the compiler treat the results as
        // read, so it cannot drop the writes or move them out of the loop.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_MathInvertAffine);

void BM_GlmAffineInverse(benchmark::State& state) {
    const auto& src = mathBenchMatrices();
    std::vector<glm::mat4> in(src.size());
    // A raw copy works only while Matrix4 and glm::mat4 have the same size, 16 floats, since the
    // target was sized in glm::mat4 elements. It is done before the loop and not timed.
    std::memcpy(in.data(), src.data(), src.size() * sizeof(Matrix4));
    std::vector<glm::mat4> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = glm::affineInverse(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_GlmAffineInverse);

void BM_MathComposeScaleRotationTranslation(benchmark::State& state) {
    const auto& poses = mathBenchPoses();
    std::vector<Matrix4> out(poses.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < poses.size(); ++i) {
            mgfx::composeScaleRotationTranslation(out[i].m, poses[i].s, poses[i].q, poses[i].t);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(poses.size()));
}
BENCHMARK(BM_MathComposeScaleRotationTranslation);

// glm's quaternion-to-matrix, its first three columns scaled and the fourth set.
void BM_GlmComposeScaleRotationTranslation(benchmark::State& state) {
    const auto& poses = mathBenchPoses();
    std::vector<glm::mat4> out(poses.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < poses.size(); ++i) {
            const MathBenchPose& p = poses[i];
            // The glm constructor takes w first, while the pose keeps it last, hence the index
            // order 3, 0, 1, 2. The pose (0, 0, 0, 1) becomes quat(1, 0, 0, 0), the identity.
            glm::mat4 m = glm::mat4_cast(glm::quat(p.q[3], p.q[0], p.q[1], p.q[2]));
            // Scaling the columns of the rotation is the same as multiplying by the scale on the
            // right, so a column vector is scaled first and rotated after.
            m[0] *= p.s[0];
            m[1] *= p.s[1];
            m[2] *= p.s[2];
            m[3] = glm::vec4(p.t[0], p.t[1], p.t[2], 1.0f);
            out[i] = m;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(poses.size()));
}
BENCHMARK(BM_GlmComposeScaleRotationTranslation);

// A sweep of angles over [-10, 10] radians.
const std::vector<float>& mathBenchAngles() {
    static const std::vector<float> angles = [] {
        std::vector<float> out(4096);
        // Dividing by size - 1 makes the sweep reach both ends: index 0 gives -10 and index 4095
        // gives 10, with steps of about 0.0049.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = -10.0f + 20.0f * static_cast<float>(i) / static_cast<float>(out.size() - 1);
        return out;
    }();
    return angles;
}

// The largest error of either output against double-precision sine and cosine over the sweep.
template <class SinCos>
double mathBenchWorstError(SinCos sinCos) {
    double worst = 0.0;
    for (float x : mathBenchAngles()) {
        float s;
        float c;
        sinCos(x, &s, &c);
        // The reference is taken at exactly the float angle that was passed in, widened to double,
        // so rounding of the angle itself does not count as error.
        const double xd = x;
        worst = std::fmax(worst, std::fabs(s - std::sin(xd)));
        worst = std::fmax(worst, std::fabs(c - std::cos(xd)));
    }
    return worst;
}

// Shared loop for both sine and cosine versions. The function is a template parameter rather than
// a function pointer, so each version gets its own copy of the loop and the call can be inlined.
template <class SinCos>
void mathBenchSinCosRun(benchmark::State& state, SinCos sinCos) {
    const auto& angles = mathBenchAngles();
    std::vector<float> sines(angles.size());
    std::vector<float> cosines(angles.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < angles.size(); ++i) sinCos(angles[i], &sines[i], &cosines[i]);
        benchmark::DoNotOptimize(sines.data());
        benchmark::DoNotOptimize(cosines.data());
        benchmark::ClobberMemory();
    }
    // One item is one angle, which means a sine and a cosine together.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(angles.size()));
    // Computed after the timed loop has ended, so the double-precision reference work does not
    // affect the measured time.
    state.counters["max_error"] = mathBenchWorstError(sinCos);
}

void BM_MathFastSinCos(benchmark::State& state) {
    mathBenchSinCosRun(state, [](float x, float* s, float* c) { fastSinCos(x, s, c); });
}
BENCHMARK(BM_MathFastSinCos);

void BM_LibcSinCosf(benchmark::State& state) {
    // sincosf is a GNU extension and not standard C++, so this benchmark needs a C library that
    // provides it.
    mathBenchSinCosRun(state, [](float x, float* s, float* c) { ::sincosf(x, s, c); });
}
BENCHMARK(BM_LibcSinCosf);

}  // namespace

// These benchmarks are registered without arguments, so the plain function names are their full
// names.
Z64_BENCH_PAIR("sine and cosine, 4096 angles in [-10, 10]", "BM_MathFastSinCos", "BM_LibcSinCosf");
Z64_BENCH_PAIR("affine inverse, 1024 matrices", "BM_MathInvertAffine", "BM_GlmAffineInverse");
Z64_BENCH_PAIR("scale-rotation-translation, 1024 poses", "BM_MathComposeScaleRotationTranslation",
               "BM_GlmComposeScaleRotationTranslation");
