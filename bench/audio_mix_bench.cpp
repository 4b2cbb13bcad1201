// One mixing pass of the audio stand-in (N looping mono voices through an 8-channel submix folded
// down to stereo) beside SDL2's SDL_MixAudioFormat and a plain float loop summing the same
// samples with the same gains. Every run reports voice-frames per second.
#include <SDL2/SDL_audio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "bench_pairs.h"
#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"

namespace {

using namespace xaudio2;

constexpr UINT32 kFrames = PASS_FRAMES;
constexpr UINT32 kBusChannels = 8;
constexpr UINT32 kBusStage = 0x0F000000;
constexpr float kSide = 0.707f;

// Stereo fold-down of the bus (FL FR FC LFE BL BR SL SR): [output channel * 8 + bus channel].
constexpr float kFold[2 * kBusChannels] = {
    1.0f, 0.0f, kSide, 0.0f, kSide, 0.0f,  kSide, 0.0f,   // left
    0.0f, 1.0f, kSide, 0.0f, 0.0f,  kSide, 0.0f,  kSide,  // right
};

// The voices of a run: samples, volume, the bus channel each feeds and its matrix entry. The
// amplitude keeps every sum below full scale, so SDL's clamp never bites.
struct Voices {
    std::vector<std::vector<std::int16_t>> pcm;
    std::vector<std::vector<float>> samples;  // pcm / 32768, as the engine reads it
    std::vector<float> volume, level;
    std::vector<UINT32> channel;

    explicit Voices(int count) {
        const double amplitude = 0.5 / count * 32767.0;
        for (int i = 0; i < count; ++i) {
            std::vector<std::int16_t> p(kFrames);
            std::vector<float> s(kFrames);
            const double cycles = 1 + i % 7;
            for (UINT32 f = 0; f < kFrames; ++f) {
                p[f] = static_cast<std::int16_t>(std::lround(
                    amplitude * std::sin(2.0 * std::numbers::pi * cycles * f / kFrames)));
                s[f] = static_cast<float>(p[f]) / 32768.0f;
            }
            pcm.push_back(std::move(p));
            samples.push_back(std::move(s));
            volume.push_back(0.25f + 0.125f * static_cast<float>(i % 6));
            level.push_back(1.0f - 0.0625f * static_cast<float>(i % 5));
            channel.push_back(static_cast<UINT32>(i) % kBusChannels);
        }
    }
    std::size_t count() const { return pcm.size(); }
};

// The plain form, through the 8-channel bus as the engine does it: each voice adds
// sample x (volume x matrix entry) into its bus channel (planar), then the bus folds to
// interleaved stereo with the same fold-down matrix.
void plainPass(const Voices& v, std::vector<float>& bus, std::vector<float>& out) {
    std::fill(bus.begin(), bus.end(), 0.0f);
    for (std::size_t i = 0; i < v.count(); ++i) {
        const float gain = v.volume[i] * v.level[i];
        const float* s = v.samples[i].data();
        float* b = bus.data() + v.channel[i] * kFrames;
        for (UINT32 f = 0; f < kFrames; ++f) b[f] += s[f] * gain;
    }
    for (UINT32 f = 0; f < kFrames; ++f) {
        float left = 0.0f, right = 0.0f;
        for (UINT32 c = 0; c < kBusChannels; ++c) {
            left += kFold[c] * bus[c * kFrames + f];
            right += kFold[kBusChannels + c] * bus[c * kFrames + f];
        }
        out[2 * f] = left;
        out[2 * f + 1] = right;
    }
}

// The stand-in's graph for the voices: stereo mastering voice, the bus at its stage with the
// fold-down, one started looping source voice per entry. Null on any failure.
IXAudio2* buildGraph(const Voices& v) {
    void* object = nullptr;
    if (win32::CoCreateInstance(CLSID_XAudio2, nullptr, win32::CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                &object) != win32::S_OK) {
        return nullptr;
    }
    auto* engine = static_cast<IXAudio2*>(object);
    IXAudio2MasteringVoice* master = nullptr;
    IXAudio2SubmixVoice* bus = nullptr;
    bool ok = engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR) == win32::S_OK &&
              engine->CreateMasteringVoice(&master, 2, ENGINE_SAMPLE_RATE) == win32::S_OK &&
              engine->CreateSubmixVoice(&bus, kBusChannels, ENGINE_SAMPLE_RATE, 0, kBusStage) ==
                  win32::S_OK &&
              bus->SetOutputMatrix(master, kBusChannels, 2, kFold) == win32::S_OK;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = ENGINE_SAMPLE_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 2 * ENGINE_SAMPLE_RATE;
    XAUDIO2_SEND_DESCRIPTOR send{0, bus};
    const XAUDIO2_VOICE_SENDS sends{1, &send};
    for (std::size_t i = 0; ok && i < v.count(); ++i) {
        IXAudio2SourceVoice* voice = nullptr;
        float matrix[kBusChannels] = {};
        matrix[v.channel[i]] = v.level[i];
        XAUDIO2_BUFFER buffer{};
        buffer.AudioBytes = kFrames * 2;
        buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(v.pcm[i].data());
        buffer.LoopCount = XAUDIO2_LOOP_INFINITE;
        ok = engine->CreateSourceVoice(&voice, &format, 0, XAUDIO2_DEFAULT_FREQ_RATIO, nullptr,
                                       &sends) == win32::S_OK &&
             voice->SetVolume(v.volume[i]) == win32::S_OK &&
             voice->SetOutputMatrix(bus, 1, kBusChannels, matrix) == win32::S_OK &&
             voice->SubmitSourceBuffer(&buffer) == win32::S_OK && voice->Start() == win32::S_OK;
    }
    if (ok) ok = engine->StartEngine() == win32::S_OK;
    if (!ok) {
        engine->Release();
        return nullptr;
    }
    hooks::setCapturePasses(engine, 1);
    return engine;
}

void BM_MixEngine(benchmark::State& state) {
    const Voices v(static_cast<int>(state.range(0)));
    win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED);
    IXAudio2* engine = buildGraph(v);
    if (engine == nullptr) {
        state.SkipWithError("the stand-in's graph could not be built");
    } else {
        // One pass checked against the plain sums before timing.
        renderPasses(engine, 1);
        std::vector<float> bus(kBusChannels * kFrames), want(2 * kFrames);
        plainPass(v, bus, want);
        const std::vector<float> got = hooks::capture(engine);
        bool same = got.size() == want.size();
        for (std::size_t i = 0; same && i < got.size(); ++i) {
            same = std::fabs(got[i] - want[i]) <= 1e-6f;
        }
        if (!same) state.SkipWithError("the stand-in's pass differs from the plain sums");
        for (auto _ : state) benchmark::DoNotOptimize(renderPasses(engine, 1));
        engine->Release();
    }
    win32::CoUninitialize();
    state.SetItemsProcessed(state.iterations() * state.range(0) * kFrames);
}

// Each voice pre-panned to interleaved stereo float (matrix entry x fold-down, outside the
// timing); SDL applies the voice's volume at the nearest step of 128.
void BM_MixSdl(benchmark::State& state) {
    const Voices v(static_cast<int>(state.range(0)));
    std::vector<std::vector<float>> stereo;
    std::vector<int> volume;
    for (std::size_t i = 0; i < v.count(); ++i) {
        const float left = v.level[i] * kFold[v.channel[i]];
        const float right = v.level[i] * kFold[kBusChannels + v.channel[i]];
        std::vector<float> s(2 * kFrames);
        for (UINT32 f = 0; f < kFrames; ++f) {
            s[2 * f] = v.samples[i][f] * left;
            s[2 * f + 1] = v.samples[i][f] * right;
        }
        stereo.push_back(std::move(s));
        volume.push_back(static_cast<int>(std::lround(v.volume[i] * SDL_MIX_MAXVOLUME)));
    }
    std::vector<float> out(2 * kFrames);
    const auto bytes = static_cast<Uint32>(out.size() * sizeof(float));
    for (auto _ : state) {
        std::memset(out.data(), 0, bytes);
        for (std::size_t i = 0; i < stereo.size(); ++i) {
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(stereo[i].data()), AUDIO_F32SYS,
                               bytes, volume[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kFrames);
}

void BM_MixPlain(benchmark::State& state) {
    const Voices v(static_cast<int>(state.range(0)));
    std::vector<float> bus(kBusChannels * kFrames), out(2 * kFrames);
    for (auto _ : state) {
        plainPass(v, bus, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kFrames);
}

BENCHMARK(BM_MixEngine)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixSdl)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixPlain)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
Z64_BENCH_PAIR("audio stand-in pass of 8 voices vs SDL_MixAudioFormat", "BM_MixEngine/8",
               "BM_MixSdl/8");
Z64_BENCH_PAIR("audio stand-in pass of 8 voices vs plain float loop", "BM_MixEngine/8",
               "BM_MixPlain/8");
Z64_BENCH_PAIR("audio stand-in pass of 32 voices vs SDL_MixAudioFormat", "BM_MixEngine/32",
               "BM_MixSdl/32");
Z64_BENCH_PAIR("audio stand-in pass of 32 voices vs plain float loop", "BM_MixEngine/32",
               "BM_MixPlain/32");
Z64_BENCH_PAIR("audio stand-in pass of 128 voices vs SDL_MixAudioFormat", "BM_MixEngine/128",
               "BM_MixSdl/128");
Z64_BENCH_PAIR("audio stand-in pass of 128 voices vs plain float loop", "BM_MixEngine/128",
               "BM_MixPlain/128");

}  // namespace
