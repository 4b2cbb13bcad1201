// One 1/60 s step of N particle effects in steady state (N = 1, 16, 256), each a point emitter
// of 200 particles a second feeding one sprite group that moves them under gravity and linear
// drag, fades their alpha along a linear curve of age over lifetime and lets them die at 2 s
// (about 400 live in each), beside a plain structure-of-arrays loop of the same arithmetic:
// separate arrays of position, velocity, age, lifetime and alpha, the same integration, curve,
// ageing and swap-remove kill, and the same emission carry and random generator.
//
// One thread only, as the effects run: the expression registers are process-wide, the random
// generator locks per draw and the effect steps use no OpenMP.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_effect.h"
#include "testing/effect_program_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_operator_records.h"

namespace {

constexpr float kStepDt = 1.0f / 60.0f;
constexpr float kRate = 200.0f;
constexpr float kLifetime = 2.0f;
constexpr float kMass = 1.0f;
constexpr float kDrag = 0.5f;
constexpr float kGravityY = -9.8f;
constexpr float kSpeed = 3.0f;
constexpr float kAgeTolerance = 1.0000119f;
constexpr int kWarmSteps = 240;  // past one lifetime: steady state

// The sprite particle: the sprite layout's fixed fields, then alpha, the seed index, the local
// position, the velocity, mass, drag and the emitter's node.
constexpr std::int32_t kBenchAlpha = 112;
constexpr std::int32_t kBenchSeed = 116;
constexpr std::int32_t kBenchLocal = 128;
constexpr std::int32_t kBenchVelocity = 144;
constexpr std::int32_t kBenchMass = 160;
constexpr std::int32_t kBenchDrag = 164;
constexpr std::int32_t kBenchNode = 168;
constexpr std::uint32_t kBenchParticleBytes = 176;

std::vector<std::uint8_t> benchEffectRecord() {
    using namespace z64test;
    ParticleBlockPlan plan;
    ParticleGroupPlan group;
    group.flags = 1u << 5;  // updates
    group.poolB = 512;
    group.drawFlags = 1;  // dies of age
    group.particleSize = kBenchParticleBytes;
    group.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    group.fields = {{3, kSpriteAgeOffset},  {4, kSpriteLifetimeOffset}, {6, kSpritePositionOffset},
                    {9, kBenchLocal},       {10, kBenchVelocity},       {28, kBenchMass},
                    {27, kBenchNode},       {29, kBenchDrag},           {39, kBenchAlpha},
                    {57, kBenchSeed}};
    // Alpha = 1 - clamp01(age / lifetime).
    group.modifiers = {operatorRecord(
        [] {
            OperatorRecord op =
                curveOperator(1, kBenchAlpha, kSpriteAgeOffset, 1.0f, -1.0f, 1.0f, 0.0f);
            op.life = kSpriteLifetimeOffset;
            return op;
        }())};
    AccelerationTermPlan gravity;
    gravity.kind = 0;
    gravity.values[1] = kGravityY;
    AccelerationTermPlan drag;
    drag.kind = 2;
    group.motion = physicsMotionRecord({accelerationTermRecord(gravity), accelerationTermRecord(drag)});
    plan.groups = {group};
    // Head, lifetime, mass, drag, the birth position (world and local) and the velocity.
    plan.commands = {std::vector<ParticleCommandPair>{{0, 0}, {5, 0}, {5, 1}, {5, 2}, {1, 1}, {2, 1}}};
    ParticleSpawnerEntry spawner;
    spawner.plan.valuePrograms[0] = constantScalarProgram(kMass);
    spawner.plan.valuePrograms[1] = constantScalarProgram(kLifetime);
    spawner.plan.valuePrograms[2] = constantScalarProgram(kDrag);
    EmissionShapeRecord sphere{.kind = 3};
    sphere.parameters = {kSpeed};
    spawner.plan.velocityShape = sphere;
    plan.spawners = {spawner};
    ParticleEmitterPlan emitter;
    emitter.initialRate = kRate;
    emitter.shape = EmissionShapeRecord{.kind = 10};
    emitter.links = {0};
    plan.emitters = {emitter};
    const std::vector<std::uint8_t> block = buildParticleBlock(plan).bytes;
    // Kind 1, a zero head matrix and timer, then the block.
    constexpr std::size_t kHead = 4 + 16 * 4 + 16;
    std::vector<std::uint8_t> record(kHead + block.size(), 0);
    record[0] = 1;
    std::copy(block.begin(), block.end(), record.begin() + kHead);
    return record;
}

void benchCounters(benchmark::State& state, double particlesPerStep) {
    state.SetItemsProcessed(static_cast<std::int64_t>(particlesPerStep) * state.iterations());
    state.counters["particles"] = particlesPerStep;
}

void BM_ParticleEffects(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> record = benchEffectRecord();
    z64test::FailingAllocator allocator;
    mgfx::effectRandomSeed(1);
    std::vector<mgfx::CParticleEffect*> effects;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* cursor = record.data() + 4;
        mgfx::CParticleEffect* e = mgfx::CParticleEffect::createFromMemory(
            &cursor, record.size() - 4, &allocator, nullptr, nullptr);
        if (e == nullptr) {
            state.SkipWithError("effect refused");
            for (mgfx::CParticleEffect* made : effects) made->release();
            return;
        }
        effects.push_back(e);
    }
    for (int step = 0; step < kWarmSteps; ++step)
        for (mgfx::CParticleEffect* e : effects) e->advance(kStepDt);
    for (auto _ : state) {
        for (mgfx::CParticleEffect* e : effects) e->advance(kStepDt);
    }
    std::int32_t live = 0, capacity = 0;
    for (mgfx::CParticleEffect* e : effects) e->countParticles(&live, &capacity);
    benchCounters(state, live);
    for (mgfx::CParticleEffect* e : effects) e->release();
}

// The same emission, motion, curve and death over separate arrays, one set per effect.
struct BenchPlainSystem {
    std::vector<float> px, py, pz, pw, vx, vy, vz, vw, age, life, alpha;
    float carry = 0.0f;

    std::size_t size() const { return age.size(); }
    void emit(float dt) {
        const float total = kRate * dt + carry;
        const float whole = std::trunc(total);
        carry = total - whole;
        for (int k = 0; k < static_cast<int>(whole); ++k) {
            // A direction on the sphere, as a surface sample draws it: two draws.
            const float z = mgfx::effectRandomSigned();
            const float a = mgfx::effectRandomUnit() * 6.2831855f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            px.push_back(0.0f);
            py.push_back(0.0f);
            pz.push_back(0.0f);
            pw.push_back(1.0f);
            vx.push_back(kSpeed * r * std::cos(a));
            vy.push_back(kSpeed * r * std::sin(a));
            vz.push_back(kSpeed * z);
            vw.push_back(0.0f);
            age.push_back(0.0f);
            life.push_back(kLifetime);
            alpha.push_back(1.0f);
        }
    }
    void kill(std::size_t i) {
        for (std::vector<float>* a : {&px, &py, &pz, &pw, &vx, &vy, &vz, &vw, &age, &life, &alpha}) {
            (*a)[i] = a->back();
            a->pop_back();
        }
    }
    void step(float dt) {
        for (std::size_t i = 0; i < size();) {
            age[i] += dt;
            if (age[i] * kAgeTolerance >= life[i]) {
                kill(i);
                continue;
            }
            alpha[i] = 1.0f - std::clamp(age[i] * (1.0f / life[i]), 0.0f, 1.0f);
            // Gravity times mass, minus velocity times drag; then the velocity, then the position.
            const float s = dt / kMass;
            vx[i] += (0.0f - vx[i] * kDrag) * s;
            vy[i] += (kGravityY * kMass - vy[i] * kDrag) * s;
            vz[i] += (0.0f - vz[i] * kDrag) * s;
            vw[i] += (0.0f - vw[i] * kDrag) * s;
            px[i] += vx[i] * dt;
            py[i] += vy[i] * dt;
            pz[i] += vz[i] * dt;
            pw[i] += vw[i] * dt;
            ++i;
        }
        emit(dt);
    }
};

void BM_ParticlePlain(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    mgfx::effectRandomSeed(1);
    std::vector<BenchPlainSystem> systems(n);
    for (int step = 0; step < kWarmSteps; ++step)
        for (BenchPlainSystem& s : systems) s.step(kStepDt);
    for (auto _ : state) {
        for (BenchPlainSystem& s : systems) s.step(kStepDt);
        benchmark::ClobberMemory();
    }
    std::size_t live = 0;
    for (const BenchPlainSystem& s : systems) live += s.size();
    benchCounters(state, static_cast<double>(live));
}

BENCHMARK(BM_ParticleEffects)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlePlain)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

Z64_BENCH_PAIR("particle step, 1 effect", "BM_ParticleEffects/1", "BM_ParticlePlain/1");
Z64_BENCH_PAIR("particle step, 16 effects", "BM_ParticleEffects/16", "BM_ParticlePlain/16");
Z64_BENCH_PAIR("particle step, 256 effects", "BM_ParticleEffects/256", "BM_ParticlePlain/256");

}  // namespace
