// Generates the sample sounds the program plays on the sample data: the three sound-effect
// banks, the stream sound-effect list, the title's two music tracks, the first field map's day
// and night music and its two ambient loops, the four battle tracks by level difference, the
// rain's and the storm's loops, and voice series 11 and 12 in both voice folders, all
// synthesised here from notes and noise. The output is the same every run.
//
// usage: z64_soundgen <Sound folder>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "sound/calls/sound_content.h"
#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_zvs.h"
#include "testing/packed_list_writer.h"
#include "testing/sound_bank_writer.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBankRate = 22050;
constexpr std::uint32_t kMusicRate = 48000;
constexpr std::uint32_t kShortRate = 24000;  // voices and stream sound effects
constexpr double kMusicSeconds = 4.0;        // one loop: eight beats at 120 a minute
constexpr std::uint32_t kSeriesEntries = 1000;
// The first field map's music by day and by night, and the environment rows of its ambient
// loops by day and by night (its sound-effect ids 796 and 797); the weather's loops in rain and
// in a thunder storm (ids 798 and 809).
constexpr std::int32_t kFieldDayMusic = 20;
constexpr std::int32_t kFieldNightMusic = vantor::kWorldMapNightMusic;
// The battle music by the leader's level less the strongest monster's: 5 or more, 0 to 4, -3 to
// -1, below -3.
constexpr std::int32_t kBattleEasyMusic = 45;
constexpr std::int32_t kBattleEvenMusic = 46;
constexpr std::int32_t kBattleStrongMusic = 47;
constexpr std::int32_t kBattleDireMusic = 48;
constexpr std::int32_t kFieldDayAmbient = 12;
constexpr std::int32_t kFieldNightAmbient = 13;
constexpr std::int32_t kRainLoop = 14;
constexpr std::int32_t kStormLoop = 25;
// The field's cues: bank_se03 holds sounds 256..383 as its cues 0..127, bank_se02 128..255.
constexpr int kFootstepCue = 273 - 256;
constexpr int kJumpCue = 287 - 256;
constexpr int kSwingCue = 289 - 256;
constexpr int kSplashCue = 378 - 256;
constexpr int kRunRustleCue = 220 - 128;
// Map 20's placed sounds: the point row's 222, a spring's trickle that loops (cue 94), and the
// line row's 221, a brook's babble that loops (cue 93).
constexpr int kLineBabbleCue = 221 - 128;
constexpr int kPointSpringCue = 222 - 128;
// The environment's thunder: a near storm's crack and roll (376) and a thunder cloud's distant
// rumble (377).
constexpr int kStormThunderCue = 376 - 256;
constexpr int kCloudThunderCue = 377 - 256;
// The gimmicks' cues: a chest's opening (270), the pick-up at a gathering point (293) and a step
// in map 20's footstep area beside the entry (274).
constexpr int kChestOpenCue = 270 - 256;
constexpr int kAreaStepCue = 274 - 256;
constexpr int kPickUpCue = 293 - 256;
// Voice series 11's phrases: the wand swing (846, 847), the jump (852..857) and the long idle
// (916, 917); its other entries are empty.
constexpr int kSeriesElevenPhrases[] = {846, 847, 852, 853, 854, 855, 856, 857, 916, 917};

// A mono mix in floats, full scale 1.0.
class Mix {
public:
    Mix(std::uint32_t rate, double seconds)
        : m_rate(rate), m_samples(static_cast<std::size_t>(std::lround(rate * seconds)), 0.0f) {}

    std::uint32_t rate() const { return m_rate; }
    std::size_t frames() const { return m_samples.size(); }
    float& at(std::size_t i) { return m_samples[i]; }

    // A note of harmonics (weights per harmonic) under an envelope of attack, a hold at the
    // given level and a release, all inside [start, start + length).
    void note(double start, double length, double frequency, float level,
              const std::vector<float>& harmonics, double attack = 0.01, double release = 0.08) {
        const std::size_t first = static_cast<std::size_t>(std::lround(start * m_rate));
        const std::uint32_t count = static_cast<std::uint32_t>(std::lround(length * m_rate));
        for (std::size_t h = 0; h < harmonics.size(); ++h) {
            // The writers' sine as the partial, scaled to the harmonic's weight.
            const std::vector<std::int16_t> sine =
                z64test::sineTone(count, m_rate, frequency * static_cast<double>(h + 1), 32767);
            for (std::uint32_t i = 0; i < count && first + i < m_samples.size(); ++i) {
                const double t = static_cast<double>(i) / m_rate;
                const double e = envelope(t, length, attack, release);
                m_samples[first + i] +=
                    static_cast<float>(sine[i] / 32767.0 * e) * level * harmonics[h];
            }
        }
    }

    // Seeded noise shaped by a rise and fall, smoothed by a one-pole low-pass.
    void noise(double start, double length, float level, std::uint32_t seed, float smooth) {
        const std::size_t first = static_cast<std::size_t>(std::lround(start * m_rate));
        const std::uint32_t count = static_cast<std::uint32_t>(std::lround(length * m_rate));
        const std::vector<std::int16_t> raw = z64test::seededNoise(count, seed, 32767);
        float y = 0.0f;
        for (std::uint32_t i = 0; i < count && first + i < m_samples.size(); ++i) {
            y += (raw[i] / 32767.0f - y) * smooth;
            const double t = static_cast<double>(i) / count;
            m_samples[first + i] += y * level * static_cast<float>(std::sin(std::numbers::pi * t));
        }
    }

    std::vector<std::int16_t> pcm() const {
        std::vector<std::int16_t> out(m_samples.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(m_samples[i], -1.0f, 1.0f) * 32767.0f));
        return out;
    }

private:
    static double envelope(double t, double length, double attack, double release) {
        double e = 1.0;
        if (t < attack) e = t / attack;
        const double left = length - t;
        if (left < release) e = std::min(e, std::max(0.0, left / release));
        return e;
    }

    std::uint32_t m_rate;
    std::vector<float> m_samples;
};

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Frequency rounded so that a whole number of periods fits the loop: a tone that lasts the
// whole loop then joins its own start without a step.
double loopFrequency(int note) { return std::round(midi(note) * kMusicSeconds) / kMusicSeconds; }

// Written beside the file and renamed over it, so that a build running the generator while
// another build's tests read the folder never shows them a part-written file.
bool save(const fs::path& path, const Bytes& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    fs::path temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "z64_soundgen: cannot write %s\n", temporary.c_str());
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) std::fprintf(stderr, "z64_soundgen: cannot write %s\n", path.c_str());
    return !error;
}

bool saveList(const z64test::PackedListFiles& files, const fs::path& base) {
    return save(fs::path(base).concat(".fp"), files.data) &&
           save(fs::path(base).concat(".fpl"), files.index);
}

// A ".zvs" of the interleaved samples; looping ones loop from their first frame.
Bytes zvsOf(std::vector<std::int16_t> samples, std::uint32_t channels, std::uint32_t rate,
            bool loop, int serial) {
    z64test::VorbisTone tone;
    tone.channels = channels;
    tone.rate = rate;
    tone.samples = std::move(samples);
    tone.quality = 0.3f;
    tone.serial = serial;
    z64test::ZvsFile file;
    file.payload = z64test::vorbisStream(tone);
    if (file.payload.empty()) return {};
    file.flags = loop ? 0u : std::uint32_t{msnd::zvs::FLAG_NO_LOOP};
    return z64test::zvsFile(file);
}

// ---- loops ----

// Samples that loop without a step: the caller makes them longer than the loop, and over as
// many frames at the start the loop fades in while what follows its end fades out.
std::vector<float> joinLoop(const std::vector<float>& longer, std::size_t loopFrames) {
    const std::size_t fade = longer.size() - loopFrames;
    std::vector<float> out(longer.begin(),
                           longer.begin() + static_cast<std::ptrdiff_t>(loopFrames));
    for (std::size_t i = 0; i < fade; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(fade);
        out[i] = longer[i] * t + longer[loopFrames + i] * (1.0f - t);
    }
    return out;
}

// Seeded noise through a one-pole low-pass (smooth near 1: bright; small: dull).
std::vector<float> filteredNoise(std::size_t frames, std::uint32_t seed, float smooth) {
    const std::vector<std::int16_t> raw =
        z64test::seededNoise(static_cast<std::uint32_t>(frames), seed, 32767);
    std::vector<float> out(frames);
    float y = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        y += (raw[i] / 32767.0f - y) * smooth;
        out[i] = y;
    }
    return out;
}

// ---- sound-effect banks ----

// One cue of one entry: the mix at the bank's rate.
z64test::SoundBankCue monoCue(const Mix& mix) {
    z64test::SoundBankEntry entry;
    entry.sampleRate = kBankRate;
    entry.samples = mix.pcm();
    z64test::SoundBankCue cue;
    cue.entries = {entry};
    return cue;
}

z64test::SoundBankCue toneCue(const std::vector<int>& notes, double noteSeconds,
                              const std::vector<float>& harmonics, double release) {
    const double length = noteSeconds * static_cast<double>(notes.size()) + release;
    Mix mix(kBankRate, length);
    for (std::size_t i = 0; i < notes.size(); ++i)
        mix.note(noteSeconds * static_cast<double>(i), noteSeconds + release, midi(notes[i]), 0.5f,
                 harmonics, 0.004, release);
    return monoCue(mix);
}

// A burst of seeded noise: a step, a swish or a splash by its length and brightness.
z64test::SoundBankCue noiseCue(double seconds, float level, std::uint32_t seed, float smooth) {
    Mix mix(kBankRate, seconds);
    mix.noise(0.0, seconds, level, seed, smooth);
    return monoCue(mix);
}

// A chest's lid: a dull creak that falls as the lid turns back on its hinge, then the knock of
// the lid against its stop.
z64test::SoundBankCue chestOpenCue() {
    Mix mix(kBankRate, 0.5);
    mix.noise(0.0, 0.36, 0.3f, 0x43480001u, 0.06f);
    for (int k = 0; k < 6; ++k)
        mix.note(0.05 * k, 0.07, midi(52 - k), 0.12f, {1.0f, 0.0f, 0.4f, 0.0f, 0.25f}, 0.01, 0.03);
    mix.note(0.34, 0.14, midi(43), 0.45f, {1.0f, 0.6f, 0.2f}, 0.002, 0.11);
    mix.noise(0.34, 0.06, 0.4f, 0x43480002u, 0.4f);
    return monoCue(mix);
}

// The pick-up: a rustle of leaves and a small rising chime.
z64test::SoundBankCue pickUpCue() {
    Mix mix(kBankRate, 0.32);
    mix.noise(0.0, 0.14, 0.3f, 0x50550001u, 0.35f);
    mix.note(0.1, 0.1, midi(84), 0.35f, {1.0f, 0.25f}, 0.004, 0.06);
    mix.note(0.17, 0.15, midi(91), 0.3f, {1.0f, 0.25f}, 0.004, 0.12);
    return monoCue(mix);
}

// Thunder: a bright crack, then the roll of low noise under a deep tone, all fading; the near
// storm's starts with the crack and rolls longer and louder than the distant cloud's rumble.
z64test::SoundBankCue thunderCue(bool near) {
    const double length = near ? 0.95 : 0.8;
    Mix mix(kBankRate, length);
    if (near) {
        mix.noise(0.0, 0.1, 0.9f, 0x54480001u, 0.7f);
        mix.noise(0.03, 0.9, 0.9f, 0x54480002u, 0.04f);
        mix.note(0.05, 0.85, 48.0, 0.35f, {1.0f, 0.5f, 0.2f}, 0.02, 0.6);
    } else {
        mix.noise(0.0, 0.8, 0.7f, 0x54480003u, 0.015f);
        mix.note(0.1, 0.7, 38.0, 0.25f, {1.0f, 0.3f}, 0.15, 0.45);
    }
    return monoCue(mix);
}

z64test::SoundBankCue loopingCue(const std::vector<float>& samples) {
    z64test::SoundBankEntry entry;
    entry.sampleRate = kBankRate;
    entry.flags = msnd::SE_ENTRY_LOOP;
    entry.loopStart = 0;
    entry.samples.reserve(samples.size());
    for (float v : samples)
        entry.samples.push_back(
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    z64test::SoundBankCue cue;
    cue.flags = msnd::SE_CUE_LOOP;
    cue.entries = {entry};
    return cue;
}

// A brook's babble that loops without a step: a soft bed of water noise whose level ripples,
// and small high bubbles here and there.
z64test::SoundBankCue babbleCue() {
    const std::size_t loop = kBankRate * 4 / 5;  // 0.8 s
    const std::size_t fade = kBankRate / 10;
    std::vector<float> bed = filteredNoise(loop + fade, 0x42520001u, 0.25f);
    Mix bubbles(kBankRate, static_cast<double>(loop + fade) / kBankRate);
    constexpr double kBubbles[][2] = {
        {0.06, 1250.0}, {0.25, 1600.0}, {0.41, 1100.0}, {0.58, 1450.0}, {0.72, 1800.0}};
    for (const auto& [start, frequency] : kBubbles)
        bubbles.note(start, 0.05, frequency, 0.06f, {1.0f}, 0.005, 0.035);
    for (std::size_t i = 0; i < bed.size(); ++i) {
        const double t = static_cast<double>(i) / kBankRate;
        const double ripple = 0.75 + 0.25 * std::sin(2.0 * std::numbers::pi * 2.5 * t);
        bed[i] = bed[i] * 0.35f * static_cast<float>(ripple) + bubbles.at(i);
    }
    return loopingCue(joinLoop(bed, loop));
}

// A spring's trickle that loops without a step: a brighter, busier bed than the brook's, with
// quick drips.
z64test::SoundBankCue springCue() {
    const std::size_t loop = kBankRate * 3 / 5;  // 0.6 s
    const std::size_t fade = kBankRate / 10;
    std::vector<float> bed = filteredNoise(loop + fade, 0x53500002u, 0.5f);
    Mix drips(kBankRate, static_cast<double>(loop + fade) / kBankRate);
    constexpr double kDrips[][2] = {
        {0.03, 2100.0}, {0.17, 2500.0}, {0.29, 1900.0}, {0.44, 2300.0}, {0.52, 2700.0}};
    for (const auto& [start, frequency] : kDrips)
        drips.note(start, 0.03, frequency, 0.07f, {1.0f}, 0.002, 0.02);
    for (std::size_t i = 0; i < bed.size(); ++i) {
        const double t = static_cast<double>(i) / kBankRate;
        const double ripple = 0.8 + 0.2 * std::sin(2.0 * std::numbers::pi * 5.0 * t);
        bed[i] = bed[i] * 0.3f * static_cast<float>(ripple) + drips.at(i);
    }
    return loopingCue(joinLoop(bed, loop));
}

// A bank of numbered cues; the cues not given are absent.
z64test::SoundBank bankOf(const std::vector<std::pair<int, z64test::SoundBankCue>>& cues) {
    z64test::SoundBank bank;
    int last = 0;
    for (const auto& c : cues) last = std::max(last, c.first);
    bank.cues.resize(static_cast<std::size_t>(last) + 1);
    for (z64test::SoundBankCue& c : bank.cues) c.present = false;
    for (const auto& [index, cue] : cues) {
        bank.cues[static_cast<std::size_t>(index)] = cue;
        bank.cues[static_cast<std::size_t>(index)].name = "cue" + std::to_string(index);
    }
    return bank;
}

bool saveBank(const fs::path& folder, const char* name, const z64test::SoundBank& bank) {
    const z64test::SoundBankPayloads payloads = z64test::soundBankPayloads(bank);
    return save(folder / (std::string(name) + ".wh2"),
                z64test::frameBankFile("_HBW", payloads.header)) &&
           save(folder / (std::string(name) + ".wb2"),
                z64test::frameBankFile("_DBW", payloads.data));
}

bool writeBanks(const fs::path& se) {
    const std::vector<float> pure = {1.0f, 0.2f};
    const std::vector<float> bright = {1.0f, 0.5f, 0.3f, 0.15f};
    const std::vector<float> hollow = {1.0f, 0.0f, 0.35f, 0.0f, 0.2f};
    bool ok = saveBank(se, "bank_se", bankOf({{0, toneCue({72, 76}, 0.06, pure, 0.05)}}));
    // Cue 92 (sound 220) is the rustle the leader's run row plays as its motion passes frame 10;
    // cue 93 (221) map 20's line sound's babble and cue 94 (222) its point sound's trickle, both
    // looping.
    ok &= saveBank(se, "bank_se02",
                   bankOf({{0, toneCue({67, 60}, 0.08, hollow, 0.06)},
                           {kRunRustleCue, noiseCue(0.12, 0.25f, 0x52550001u, 0.5f)},
                           {kLineBabbleCue, babbleCue()},
                           {kPointSpringCue, springCue()}}));
    // The cues the program reaches: 0, 1, 2 and 5 (sounds 256, 257, 258 and 261 of the pad
    // cursor and the title), 15 (the title's sound 271), 81 (the money sound, 337), and on the
    // field 14 (a chest's opening, 270), 17 (map 20's footsteps and landing, 273), 18 (a step in
    // its footstep area, 274), 31 (the jump, 287), 33 (the wand's swing, 289), 37 (the pick-up
    // at a gathering point, 293), 120 and 121 (the thunder of a storm and of a thunder cloud,
    // 376 and 377) and 122 (the splash of a step in the rain, 378).
    ok &= saveBank(se, "bank_se03",
                   bankOf({{0, toneCue({88}, 0.045, pure, 0.02)},
                           {1, toneCue({81, 88}, 0.06, bright, 0.05)},
                           {2, toneCue({76, 69}, 0.07, hollow, 0.05)},
                           {5, toneCue({72, 76, 79, 84}, 0.07, bright, 0.15)},
                           {kChestOpenCue, chestOpenCue()},
                           {15, toneCue({79, 86, 91}, 0.09, pure, 0.3)},
                           {kFootstepCue, noiseCue(0.09, 0.6f, 0x53540001u, 0.15f)},
                           {kAreaStepCue, noiseCue(0.11, 0.5f, 0x53540002u, 0.55f)},
                           {kJumpCue, toneCue({62, 69, 76}, 0.04, pure, 0.05)},
                           {kSwingCue, noiseCue(0.25, 0.45f, 0x53570001u, 0.3f)},
                           {kPickUpCue, pickUpCue()},
                           {81, toneCue({83, 88}, 0.07, bright, 0.2)},
                           {kStormThunderCue, thunderCue(true)},
                           {kCloudThunderCue, thunderCue(false)},
                           {kSplashCue, noiseCue(0.15, 0.35f, 0x53500001u, 0.75f)}}));
    return ok;
}

// ---- stream sound effects ----

bool writeStreamList(const fs::path& stream) {
    Mix whoosh(kShortRate, 0.6);
    whoosh.noise(0.0, 0.6, 0.5f, 0x5EED0001u, 0.08f);
    Mix bell(kShortRate, 1.0);
    // Partials of a small bell, a little off the harmonic series.
    bell.note(0.0, 1.0, 880.0, 0.35f, {1.0f}, 0.002, 0.9);
    bell.note(0.0, 0.7, 880.0 * 2.76, 0.15f, {1.0f}, 0.002, 0.6);
    bell.note(0.0, 0.5, 880.0 * 5.40, 0.08f, {1.0f}, 0.002, 0.45);
    const Bytes a = zvsOf(whoosh.pcm(), 1, kShortRate, false, 0x53450001);
    const Bytes b = zvsOf(bell.pcm(), 1, kShortRate, false, 0x53450002);
    if (a.empty() || b.empty()) return false;
    return saveList(z64test::packedList({{a}, {b}}), stream / "sse");
}

// ---- music ----

struct Tune {
    std::vector<int> melody;                         // eight beats of notes, 0 a rest
    std::vector<int> bass;                           // eight beats
    std::vector<int> pad;                            // held through the loop
    std::vector<float> voice = {1.0f, 0.3f, 0.12f};  // the melody's harmonics
    double melodyRelease = 0.05;
    int notesPerBeat = 2;  // eighth notes; 4 for sixteenths
};

std::vector<std::int16_t> tuneSamples(const Tune& tune) {
    const double beat = kMusicSeconds / 8.0;
    const double step = beat / tune.notesPerBeat;
    Mix left(kMusicRate, kMusicSeconds), right(kMusicRate, kMusicSeconds);
    Mix melody(kMusicRate, kMusicSeconds), bass(kMusicRate, kMusicSeconds);
    for (std::size_t i = 0; i < tune.melody.size(); ++i)
        if (tune.melody[i] != 0)
            melody.note(step * static_cast<double>(i), step, midi(tune.melody[i]), 0.2f, tune.voice,
                        0.01, tune.melodyRelease);
    for (std::size_t i = 0; i < tune.bass.size(); ++i)
        bass.note(beat * static_cast<double>(i), beat, midi(tune.bass[i]), 0.2f,
                  {1.0f, 0.45f, 0.1f}, 0.02, 0.04);
    // The pad holds the level steady between notes; it runs whole periods so the loop is seamless.
    Mix pad(kMusicRate, kMusicSeconds);
    for (int n : tune.pad) {
        const std::vector<std::int16_t> s = z64test::sineTone(
            static_cast<std::uint32_t>(pad.frames()), kMusicRate, loopFrequency(n), 32767);
        for (std::size_t i = 0; i < pad.frames(); ++i) pad.at(i) += s[i] / 32767.0f * 0.08f;
    }
    std::vector<std::int16_t> out;
    out.reserve(pad.frames() * 2);
    const std::vector<std::int16_t> m = melody.pcm(), b = bass.pcm(), p = pad.pcm();
    for (std::size_t i = 0; i < pad.frames(); ++i) {
        // Melody a little to the left, the pad a little to the right.
        const int l = m[i] * 6 / 5 + b[i] + p[i] * 4 / 5;
        const int r = m[i] * 4 / 5 + b[i] + p[i] * 6 / 5;
        out.push_back(static_cast<std::int16_t>(std::clamp(l, -32767, 32767)));
        out.push_back(static_cast<std::int16_t>(std::clamp(r, -32767, 32767)));
    }
    return out;
}

bool writeMusic(const fs::path& bgm) {
    const Tune theme = {{72, 76, 79, 76, 77, 76, 74, 0, 71, 74, 77, 74, 76, 74, 72, 0},
                        {48, 48, 53, 53, 55, 55, 48, 48},
                        {60, 64, 67}};
    const Tune prelude = {{69, 0, 72, 76, 74, 72, 71, 72, 69, 0, 64, 67, 69, 71, 72, 0},
                          {45, 45, 41, 41, 43, 43, 45, 45},
                          {57, 60, 64}};
    // By day a walk over open ground in D minor, hollow; by night a slow call and answer in
    // E minor over a low fifth, soft.
    const Tune field = {{62, 65, 69, 0, 67, 65, 64, 62, 60, 64, 67, 0, 65, 64, 62, 0},
                        {38, 38, 45, 45, 46, 46, 45, 45},
                        {50, 57, 62},
                        {1.0f, 0.0f, 0.35f, 0.0f, 0.15f},
                        0.05};
    const Tune night = {{64, 0, 0, 67, 71, 0, 69, 0, 67, 0, 0, 64, 66, 0, 62, 0},
                        {40, 40, 40, 40, 47, 47, 43, 43},
                        {52, 59},
                        {1.0f, 0.1f},
                        0.2};
    // The battle music by level difference: far weaker foes a light bounce in G major; even
    // foes a driving line in A minor in sixteenths; stronger foes a tense D minor over a pedal
    // sinking a semitone; far stronger foes a heavy, rough figure in E over a low drone.
    const Tune battleEasy = {{67, 71, 74, 71, 72, 76, 74, 0, 71, 74, 79, 74, 76, 74, 71, 0},
                             {43, 50, 43, 50, 48, 55, 50, 50},
                             {55, 59, 62},
                             {1.0f, 0.5f, 0.25f, 0.1f},
                             0.04};
    const Tune battleEven = {{69, 69, 76, 69, 72, 69, 76, 69, 74, 72, 71, 72, 69, 0, 71, 72,
                              74, 74, 77, 74, 76, 74, 72, 71, 72, 71, 69, 68, 69, 0, 64, 0},
                             {45, 57, 45, 57, 41, 53, 43, 44},
                             {57, 60, 64},
                             {1.0f, 0.35f, 0.2f, 0.1f},
                             0.03,
                             4};
    const Tune battleStrong = {{62, 0, 65, 62, 69, 0, 68, 69, 62, 0,  65, 62, 70, 69, 68, 67,
                                61, 0, 64, 61, 67, 0, 66, 67, 61, 64, 67, 70, 69, 0,  61, 0},
                               {38, 50, 38, 50, 37, 49, 37, 49},
                               {50, 57},
                               {1.0f, 0.0f, 0.45f, 0.0f, 0.2f},
                               0.02,
                               4};
    const Tune battleDire = {{64, 65, 64, 0, 70, 69, 65, 64, 64, 65, 67, 0, 70, 69, 65, 0},
                             {28, 28, 29, 29, 28, 28, 34, 33},
                             {40, 47},
                             {1.0f, 0.7f, 0.5f, 0.35f, 0.2f},
                             0.02};
    bool ok = true;
    const std::pair<std::int32_t, const Tune*> tracks[] = {{vantor::kTitleMusic, &theme},
                                                           {vantor::kTitleSecondMusic, &prelude},
                                                           {kFieldDayMusic, &field},
                                                           {kFieldNightMusic, &night},
                                                           {kBattleEasyMusic, &battleEasy},
                                                           {kBattleEvenMusic, &battleEven},
                                                           {kBattleStrongMusic, &battleStrong},
                                                           {kBattleDireMusic, &battleDire}};
    int serial = 0x42474D00;
    for (const auto& [number, tune] : tracks) {
        const Bytes file = zvsOf(tuneSamples(*tune), 2, kMusicRate, true, ++serial);
        ok &= !file.empty() &&
              save(bgm / (std::string(vantor::musicRow(number)->stem) + ".zvs"), file);
    }
    return ok;
}

// ---- ambient loops ----

// One channel of an ambient loop: a noise bed and calls (short notes) at the given times,
// whole periods of the loop so that the calls repeat with it.
struct AmbientCall {
    double start, length, frequency;
    float level;
    double pulse;  // Hz of the call's trill; 0 for a steady call
};

std::vector<float> ambientChannel(std::uint32_t seed, float smooth, float bedLevel,
                                  const std::vector<AmbientCall>& calls,
                                  const std::vector<float>& harmonics) {
    const std::size_t loop = static_cast<std::size_t>(std::lround(kMusicRate * kMusicSeconds));
    const std::size_t fade = kMusicRate / 2;
    std::vector<float> bed = filteredNoise(loop + fade, seed, smooth);
    // The bed swells and settles twice a loop.
    for (std::size_t i = 0; i < bed.size(); ++i) {
        const double t = static_cast<double>(i) / kMusicRate;
        bed[i] *=
            bedLevel * static_cast<float>(0.8 + 0.2 * std::sin(2.0 * std::numbers::pi * t / 2.0));
    }
    std::vector<float> out = joinLoop(bed, loop);
    Mix voice(kMusicRate, kMusicSeconds);
    for (const AmbientCall& call : calls)
        voice.note(call.start, call.length, call.frequency, call.level, harmonics, 0.01, 0.03);
    for (std::size_t i = 0; i < loop; ++i) {
        float v = voice.at(i);
        for (const AmbientCall& call : calls) {
            const double t = static_cast<double>(i) / kMusicRate - call.start;
            if (call.pulse > 0.0 && t >= 0.0 && t < call.length)
                v *= static_cast<float>(0.5 +
                                        0.5 * std::cos(2.0 * std::numbers::pi * call.pulse * t));
        }
        out[i] += v;
    }
    return out;
}

std::vector<std::int16_t> stereo(const std::vector<float>& left, const std::vector<float>& right) {
    std::vector<std::int16_t> out;
    out.reserve(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        for (float v : {left[i], right[i]})
            out.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    return out;
}

// One channel of a weather loop: a hiss of rain (brighter the larger `bright`), drops ticking
// at the given times, and for a storm a low roll of wind swelling once a loop.
std::vector<float> weatherChannel(std::uint32_t seed, float bright, float level,
                                  const std::vector<double>& drops, float roll) {
    const std::size_t loop = static_cast<std::size_t>(std::lround(kMusicRate * kMusicSeconds));
    const std::size_t fade = kMusicRate / 2;
    std::vector<float> hiss = filteredNoise(loop + fade, seed, bright);
    const std::vector<float> low = filteredNoise(loop + fade, seed ^ 0x00FF00FFu, 0.004f);
    for (std::size_t i = 0; i < hiss.size(); ++i) {
        const double t = static_cast<double>(i) / kMusicRate;
        const float swell =
            static_cast<float>(0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * t / kMusicSeconds));
        hiss[i] = hiss[i] * level + low[i] * roll * swell;
    }
    std::vector<float> out = joinLoop(hiss, loop);
    Mix ticks(kMusicRate, kMusicSeconds);
    for (std::size_t k = 0; k < drops.size(); ++k)
        ticks.note(drops[k], 0.02, 2600.0 + 170.0 * static_cast<double>(k % 5), 0.05f, {1.0f},
                   0.001, 0.015);
    for (std::size_t i = 0; i < loop; ++i) out[i] += ticks.at(i);
    return out;
}

// By day insects: a bright hiss and high trills here and there, left and right; by night the
// marsh: a dull murmur and low croaking frogs. The weather: steady rain with drops ticking
// close by, and a storm's heavier, duller downpour under a rolling wind.
bool writeAmbientLoops(const fs::path& sound) {
    const std::vector<AmbientCall> trillsLeft = {{0.3, 0.45, 4200.0, 0.1f, 28.0},
                                                 {1.6, 0.3, 4500.0, 0.08f, 32.0},
                                                 {2.9, 0.5, 4100.0, 0.1f, 26.0}};
    const std::vector<AmbientCall> trillsRight = {{0.9, 0.35, 4400.0, 0.08f, 30.0},
                                                  {2.2, 0.45, 4300.0, 0.1f, 27.0},
                                                  {3.4, 0.3, 4600.0, 0.08f, 33.0}};
    const std::vector<AmbientCall> croaksLeft = {{0.4, 0.22, 150.0, 0.18f, 22.0},
                                                 {0.75, 0.22, 150.0, 0.16f, 22.0},
                                                 {2.6, 0.3, 120.0, 0.18f, 18.0}};
    const std::vector<AmbientCall> croaksRight = {{1.5, 0.25, 175.0, 0.16f, 24.0},
                                                  {3.3, 0.22, 160.0, 0.18f, 21.0},
                                                  {3.6, 0.22, 160.0, 0.16f, 21.0}};
    const std::vector<double> dropsLeft = {0.21, 0.64, 1.13, 1.48, 1.97, 2.36, 2.81, 3.3, 3.77};
    const std::vector<double> dropsRight = {0.05, 0.42, 0.9, 1.31, 1.72, 2.18, 2.59, 3.02, 3.55};
    const std::vector<float> thin = {1.0f};
    const std::vector<float> rough = {1.0f, 0.7f, 0.5f, 0.35f, 0.2f};
    const struct {
        std::int32_t row;
        std::vector<std::int16_t> samples;
    } loops[] = {
        {kFieldDayAmbient, stereo(ambientChannel(0x494E0001u, 0.9f, 0.1f, trillsLeft, thin),
                                  ambientChannel(0x494E0002u, 0.9f, 0.1f, trillsRight, thin))},
        {kFieldNightAmbient, stereo(ambientChannel(0x4D410001u, 0.03f, 0.5f, croaksLeft, rough),
                                    ambientChannel(0x4D410002u, 0.03f, 0.5f, croaksRight, rough))},
        {kRainLoop, stereo(weatherChannel(0x52410001u, 0.6f, 0.09f, dropsLeft, 0.0f),
                           weatherChannel(0x52410002u, 0.6f, 0.09f, dropsRight, 0.0f))},
        {kStormLoop, stereo(weatherChannel(0x53540001u, 0.3f, 0.12f, dropsRight, 0.5f),
                            weatherChannel(0x53540002u, 0.3f, 0.12f, dropsLeft, 0.5f))},
    };
    bool ok = true;
    int serial = 0x454E5600;
    for (const auto& loop : loops) {
        // "RES:Sound/SE/env/<nn><NAME>.zvs" under the Sound folder.
        const std::string path = vantor::environmentRow(loop.row)->path;
        const std::string below = path.substr(std::string("RES:Sound/").size());
        const Bytes file = zvsOf(loop.samples, 2, kMusicRate, true, ++serial);
        ok &= !file.empty() && save(sound / below, file);
    }
    return ok;
}

// ---- voices ----

// A spoken-like phrase: a buzz of harmonics at a gliding pitch, its vowel colour (harmonic
// weights) and loudness changing per syllable.
Bytes phrase(double pitch, const std::vector<int>& syllables, int serial) {
    const double syllable = 0.16;
    const double length = syllable * static_cast<double>(syllables.size()) + 0.1;
    Mix mix(kShortRate, length);
    static const std::vector<float> vowels[] = {
        {1.0f, 0.8f, 0.3f, 0.1f, 0.05f},   // open
        {1.0f, 0.2f, 0.1f, 0.5f, 0.3f},    // front
        {1.0f, 0.5f, 0.05f, 0.02f, 0.0f},  // round
    };
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const double glide = 1.0 + 0.04 * std::sin(static_cast<double>(i) * 1.7);
        mix.note(syllable * static_cast<double>(i), syllable * 0.9, pitch * glide, 0.25f,
                 vowels[static_cast<std::size_t>(syllables[i]) % 3], 0.02, 0.05);
    }
    return zvsOf(mix.pcm(), 1, kShortRate, false, serial);
}

bool writeSeries(const fs::path& folder, double pitch, int serialBase) {
    const std::vector<std::vector<int>> lines = {
        {0, 1, 2, 0}, {1, 1, 0, 2, 0}, {2, 0, 1}, {0, 2, 1, 1, 0, 2}};
    std::vector<z64test::PackedListItem> items;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Bytes bytes = phrase(pitch * (1.0 + 0.06 * static_cast<double>(i)), lines[i],
                             serialBase + static_cast<int>(i));
        if (bytes.empty()) return false;
        items.push_back({std::move(bytes)});
    }
    // Every further entry names one of the phrases.
    for (std::uint32_t k = static_cast<std::uint32_t>(lines.size()); k < kSeriesEntries; ++k)
        items.push_back({{}, static_cast<int>(k % lines.size())});
    return saveList(z64test::packedList(items), folder / "Series12000");
}

// Series 11, the leader's field voices: a short call of its own at each of its phrases' entries,
// shouts of one or two syllables for the swing and the jump, a longer sigh for the idle.
bool writeSeriesEleven(const fs::path& folder, double pitch, int serialBase) {
    std::vector<z64test::PackedListItem> items(kSeriesEntries);
    int n = 0;
    for (int entry : kSeriesElevenPhrases) {
        const bool idle = entry >= 900;
        std::vector<int> syllables = {n % 3};
        if (n % 2 == 1) syllables.push_back((n + 1) % 3);
        if (idle) syllables = {0, 2, 2, 1};
        Bytes bytes = phrase(pitch * (1.0 + 0.05 * static_cast<double>(n % 5)) * (idle ? 0.8 : 1.1),
                             syllables, serialBase + n);
        if (bytes.empty()) return false;
        items[static_cast<std::size_t>(entry)].bytes = std::move(bytes);
        ++n;
    }
    return saveList(z64test::packedList(items), folder / "Series11000");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Sound folder>\n", argv[0]);
        return 2;
    }
    const fs::path sound = argv[1];
    bool ok = writeBanks(sound / "SE");
    ok &= writeStreamList(sound / "SE" / "stream");
    ok &= writeMusic(sound / "BGM");
    ok &= writeAmbientLoops(sound);
    ok &= writeSeries(sound / "Voice", 180.0, 0x564F0000);
    ok &= writeSeries(sound / "EnglishVoice", 150.0, 0x454E0000);
    ok &= writeSeriesEleven(sound / "Voice", 200.0, 0x564F1100);
    ok &= writeSeriesEleven(sound / "EnglishVoice", 165.0, 0x454E1100);
    return ok ? 0 : 1;
}
