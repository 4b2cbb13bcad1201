// An effect expression program of 19 nodes — a polynomial of the age turning the velocity about
// the up axis, scaled by a block select on the age and added to the position — evaluated for
// 100,000 particle records, beside a plain function doing the same arithmetic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "gfx/effect/particle/effect_program.h"
#include "gfx/model/gfx_math.h"
#include "testing/effect_program_writer.h"

namespace {

// At 48 bytes a record the input takes 4.8 MB, and the results another 1.6 MB.
constexpr std::uint32_t kParticles = 100000;
// Particle record: age, lifetime, then position and velocity.
constexpr std::uint32_t kAge = 0;
// Offsets are in bytes from the start of the record and go into the program as they are, so they
// must follow the member order of BenchParticle.
constexpr std::uint32_t kLifetime = 4;
constexpr std::uint32_t kPosition = 16;
constexpr std::uint32_t kVelocity = 32;
constexpr std::uint32_t kRecordBytes = 48;
// Lowest power first. The program and benchPlain both read this array, so a change here reaches
// both sides.
constexpr float kCoefficients[4] = {0.25f, 1.5f, -0.75f, 0.125f};

struct BenchParticle {
    // The two pad floats bring position to byte 16 and velocity to byte 32.
    float age, lifetime, pad[2];
    Vector4 position, velocity;
};
// The evaluator is handed raw bytes and this size, so a Vector4 of another size must stop the
// build.
static_assert(sizeof(BenchParticle) == kRecordBytes);

std::vector<BenchParticle> benchParticles() {
    std::vector<BenchParticle> out(kParticles);
    for (std::uint32_t i = 0; i < kParticles; ++i) {
        const float f = static_cast<float>(i);
        // Ages run from 0 to 1.999 and repeat every 2000 particles. In each cycle 500 fall below
        // 0.5, 1000 between the two limits and 500 from 1.5 up, so all three cases of the select
        // are used.
        out[i].age = static_cast<float>(i % 2000) * 0.001f;
        // Lifetimes step from 1.0 to 2.5, so the square root never sees a negative value.
        out[i].lifetime = 1.0f + static_cast<float>(i % 7) * 0.25f;
        out[i].position = {f * 0.01f, 1.0f, -f * 0.02f, 1.0f};
        out[i].velocity = {1.0f, static_cast<float>(i % 5), 0.5f, 0.0f};
    }
    return out;
}

std::vector<std::uint32_t> benchProgram() {
    using namespace z64test;
    using S = ExprScalar;
    using V = ExprVector;
    // The leading 4 matches the number of coefficients pushed after the age; a longer array needs
    // both changed.
    std::vector<ExprArg> polynomial{exprWord(4), exprField(kAge)};
    for (float c : kCoefficients) polynomial.push_back(exprFloat(c));
    const ExprNode turn = exprVector(
        V::Rotate, {exprVector(V::Field, {exprWord(kVelocity)}), exprVectorConst(0, 1, 0, 0),
                    exprAngle(ExprAngle::Angle, {exprScalar(S::Polynomial, polynomial)})});
    // Each block entry pairs a limit with the value used below it, and the last argument covers
    // the remaining ages. Particle 500 has age 0.5 and lifetime 1.75: it is not below 0.5, so it
    // takes the second entry, 1 + 1.75 = 2.75.
    const ExprNode weight = exprScalar(
        S::Select,
        {exprField(kAge),
         exprBlock(
             {{exprFloat(0.5f), exprScalar(S::Multiply, {exprConst(2.0f), exprField(kLifetime)})},
              {exprFloat(1.5f), exprScalar(S::Add, {exprConst(1.0f), exprField(kLifetime)})}},
             exprScalar(S::Sqrt, {exprField(kLifetime)}))});
    return assembleExpr(exprVector(V::Add, {exprVector(V::Field, {exprWord(kPosition)}),
                                            exprVector(V::Scale, {turn, weight})}));
}

// The same arithmetic as the program, in the evaluator's order.
Vector4 benchPlain(const BenchParticle& p) {
    // At age 1 the angle is 0.25 + 1.5 - 0.75 + 0.125 = 1.125.
    const float x = p.age;
    const float x2 = x * x;
    const float x3 = x2 * x;
    float angle =
        kCoefficients[0] + kCoefficients[1] * x + kCoefficients[2] * x2 + kCoefficients[3] * x3;
    // For the ages used here the angle only climbs from 0.25 to just under 1.25, so this costs a
    // comparison and no fmod.
    if (std::fabs(angle) > mgfx::kFastTwoPi) angle = std::fmod(angle, mgfx::kFastTwoPi);
    float sine, cosine;
    fastSinCos(angle, &sine, &cosine);
    const Vector4& v = p.velocity;
    // About (0, 1, 0): cross(k, v) = (v.z, 0, -v.x), k (k . v) = (0, v.y, 0).
    const float d = v.y * (1.0f - cosine);
    // With sine 1 and cosine 0, (1, 2, 0.5, 0) turns into (0.5, 2, -1, 0): the y terms add back to
    // v.y, since the axis is y.
    const Vector4 r = {v.x * cosine + v.z * sine, v.y * cosine + d, v.z * cosine - v.x * sine, v.w};
    float w;
    // The limits are strict, so an age equal to one falls through to the next case.
    if (0.5f > x) {
        w = 2.0f * p.lifetime;
    } else if (1.5f > x) {
        w = 1.0f + p.lifetime;
    } else {
        w = std::sqrt(p.lifetime);
    }
    // The w parts are summed too; with position.w 1 and velocity.w 0 the result keeps w at 1.
    return {p.position.x + r.x * w, p.position.y + r.y * w, p.position.z + r.z * w,
            p.position.w + r.w * w};
}

void benchCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kParticles);
    // A rate inverted is seconds per evaluation: 20 iterations in one second are 2,000,000
    // evaluations, shown as 500 ns.
    state.counters["per_eval"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kParticles,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EffectProgram(benchmark::State& state) {
    const std::vector<BenchParticle> particles = benchParticles();
    const std::vector<std::uint32_t> program = benchProgram();
    // The program is checked once, before anything evaluates it, so the check is not part of the
    // timing.
    if (!mgfx::checkEffectProgram(program.data(), program.size(),
                                  mgfx::EffectExprSection::Vector)) {
        state.SkipWithError("program refused");
        return;
    }
    mgfx::beginProgram();
    std::vector<Vector4> out(kParticles);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kParticles; ++i) {
            const mgfx::S_EXPR_CONTEXT context{reinterpret_cast<const std::uint8_t*>(&particles[i]),
                                               kRecordBytes, nullptr};
            // A new cursor for each particle starts every evaluation at the first word of the
            // program.
            const std::uint32_t* cursor = program.data();
            // The result is read through the returned pointer, so it reaches out[i] even if that
            // pointer is not the buffer passed in.
            out[i] = *mgfx::evalVector(cursor, context, &out[i]);
        }
        benchmark::ClobberMemory();
    }
    benchCounters(state);
}

void BM_EffectProgramPlain(benchmark::State& state) {
    const std::vector<BenchParticle> particles = benchParticles();
    std::vector<Vector4> out(kParticles);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kParticles; ++i) out[i] = benchPlain(particles[i]);
        benchmark::ClobberMemory();
    }
    benchCounters(state);
}

// Both sides answer the same vectors (to rounding of the polynomial's order).
void BM_EffectProgramAgreement(benchmark::State& state) {
    const std::vector<BenchParticle> particles = benchParticles();
    const std::vector<std::uint32_t> program = benchProgram();
    double worst = 0.0;
    for (auto _ : state) {
        // 97 shares no factor with 2000, 7 or 5, so the 1031 samples spread over the ages,
        // lifetimes and velocities instead of repeating a few.
        for (std::uint32_t i = 0; i < kParticles; i += 97) {
            const mgfx::S_EXPR_CONTEXT context{reinterpret_cast<const std::uint8_t*>(&particles[i]),
                                               kRecordBytes, nullptr};
            const std::uint32_t* cursor = program.data();
            Vector4 buffer = {};
            const Vector4 a = *mgfx::evalVector(cursor, context, &buffer);
            const Vector4 b = benchPlain(particles[i]);
            for (int k = 0; k < 4; ++k)
                worst = std::fmax(worst, std::fabs(static_cast<double>(a.data()[k] - b.data()[k])));
        }
    }
    // The difference is absolute, and z reaches about -2000, where neighbouring floats are already
    // about 0.00012 apart. The value is only reported; no limit is applied to it.
    state.counters["worst_difference"] = worst;
}

}  // namespace

BENCHMARK(BM_EffectProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectProgramPlain)->Unit(benchmark::kMillisecond);
// The inputs are fixed, so one pass is enough.
BENCHMARK(BM_EffectProgramAgreement)->Iterations(1);

// The names must equal the registered ones. Giving either benchmark a fixed iteration count would
// add a suffix to its name.
Z64_BENCH_PAIR("effect program of 19 nodes, 100,000 particles: evaluator vs plain function",
               "BM_EffectProgram", "BM_EffectProgramPlain");
