// The sound library's SSE2 processing loops beside their scalar forms: one pass (8 channels x
// 480 frames of float) through the four-band parametric equaliser and through the level meter.
// Every run reports samples per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "bench_pairs.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_fx_biquad.h"
#include "sound/msnd/msnd_fx_level_meter.h"

namespace {

using namespace xaudio2;

// Times one in-place pass of 3840 samples through two effects, each with SSE2 enabled and again
// with a feature mask of 0, so the mask is the only difference within a pair. Locked<T> builds the
// effect and locks it for the pass format; equaliser() and meter() then drive it through pass() in
// the timed loop. The effect has to be locked before pass() is called. A run that cannot be set up
// is marked as an error, and its pair is then left out of the closing lines.
constexpr std::uint32_t kFrames = 480;
constexpr std::uint16_t kChannels = 8;
constexpr std::size_t kSamples = std::size_t{kFrames} * kChannels;

// An effect built in a block of its own size and locked for the pass format.
template <class T>
class Locked {
public:
    // Input and output are locked with the same format and frame count, since pass() works in
    // place. Eight channels of 4-byte float give blocks of 32 bytes and 1,536,000 bytes per
    // second. A failed lock only leaves locked false, so callers must test it first.
    explicit Locked(std::uint32_t features)
        : m_memory(::operator new (sizeof(T), std::align_val_t{alignof(T)})),
          fx(new (m_memory) T(features)) {
        m_format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        m_format.nChannels = kChannels;
        m_format.nSamplesPerSec = 48000;
        m_format.wBitsPerSample = 32;
        m_format.nBlockAlign = 4 * kChannels;
        m_format.nAvgBytesPerSec = m_format.nBlockAlign * 48000u;
        const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS lock{&m_format, kFrames};
        locked = fx->LockForProcess(1, &lock, 1, &lock) == win32::S_OK;
    }
    // Unlocks only what was locked, then releases the effect before the block it lives in is
    // freed.
    ~Locked() {
        if (locked) fx->UnlockForProcess();
        fx->Release();
        ::operator delete (m_memory, std::align_val_t{alignof(T)});
    }
    // A copy would release the effect and free the block a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    void pass(float* samples) {
        XAPO_PROCESS_BUFFER_PARAMETERS buffer{samples, XAPO_BUFFER_VALID, kFrames};
        fx->Process(1, &buffer, 1, &buffer, 1);
    }

private:
    // Declared before fx, because members are initialised in declaration order and fx is built
    // inside this block.
    void* m_memory;
    WAVEFORMATEX m_format{};

public:
    T* fx;
    bool locked = false;
};

// Deterministic noise at half scale.
std::vector<float> noise() {
    std::vector<float> s(kSamples);
    std::uint32_t x = 12345;
    for (float& v : s) {
        x = x * 1664525u + 1013904223u;
        // Reading x as signed and dividing by 2^32 lands within -0.5 to 0.5: 0x40000000 gives
        // 0.25, 0xC0000000 gives -0.25.
        v = static_cast<float>(static_cast<std::int32_t>(x)) / 4294967296.0f;
    }
    return s;
}

// The input is copied in before every pass (both forms alike) so the boosting bands never run
// the samples away.
void equaliser(benchmark::State& state, std::uint32_t features) {
    Locked<msnd::CMsndFXParamEQ> eq(features);
    msnd::SParamEQParams bands{};
    // Frequencies are passed as fractions of the 48 kHz rate, so 3000 Hz becomes 0.0625. The chain
    // stops at the first band that cannot be designed.
    const bool designed = msnd::designPeaking(bands.band[0], 100.0f / 48000, 0.7f, 1.5f) &&
                          msnd::designPeaking(bands.band[1], 800.0f / 48000, 1.0f, 0.7f) &&
                          msnd::designPeaking(bands.band[2], 3000.0f / 48000, 1.4f, 1.8f) &&
                          msnd::designPeaking(bands.band[3], 9000.0f / 48000, 0.7f, 0.6f);
    if (!eq.locked || !designed) {
        state.SkipWithError("the equaliser could not be set up");
        return;
    }
    eq.fx->SetParameters(&bands, sizeof(bands));
    const std::vector<float> input = noise();
    std::vector<float> work(kSamples);
    for (auto _ : state) {
        // These 15,360 bytes are copied inside the timing, which pulls the pair's ratio a little
        // towards 1.
        std::memcpy(work.data(), input.data(), kSamples * sizeof(float));
        eq.pass(work.data());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}

void meter(benchmark::State& state, std::uint32_t features) {
    Locked<msnd::CMsndFXLevelMeter> m(features);
    if (!m.locked) {
        state.SkipWithError("the meter could not be set up");
        return;
    }
    std::vector<float> samples = noise();
    for (auto _ : state) {
        m.pass(samples.data());
        benchmark::ClobberMemory();
    }
    msnd::SLevelMeterResults results{};
    m.fx->GetParameters(&results, sizeof(results));
    // Noise has to leave a peak above 0; if it did not, the passes measured nothing and their rate
    // is discarded as an error.
    if (results.channels != kChannels || results.peak[0] <= 0.0f) {
        state.SkipWithError("the meter measured nothing");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}

void BM_EqualizerSse2(benchmark::State& state) { equaliser(state, msnd::kFeatureSse2); }
void BM_EqualizerScalar(benchmark::State& state) { equaliser(state, 0); }
void BM_MeterSse2(benchmark::State& state) { meter(state, msnd::kFeatureSse2); }
void BM_MeterScalar(benchmark::State& state) { meter(state, 0); }

BENCHMARK(BM_EqualizerSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualizerScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeterSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeterScalar)->Unit(benchmark::kMicrosecond);
Z64_BENCH_PAIR("four-band equaliser pass, 8 channels: SSE2 vs scalar", "BM_EqualizerSse2",
               "BM_EqualizerScalar");
Z64_BENCH_PAIR("level meter pass, 8 channels: SSE2 vs scalar", "BM_MeterSse2", "BM_MeterScalar");

}  // namespace
