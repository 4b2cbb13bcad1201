// The built-in reverb: early taps and a comb and all-pass tail per side, driven by the native
// record.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <numbers>

#include "platform/xaudio2/builtin_effect_base.h"
#include "platform/xaudio2/builtin_effects.h"

namespace xaudio2::builtin {
namespace {

// Turns one or two input channels into a left and a right side, each with its own delays and
// filters, and spreads them over up to eight outputs. Parameters are clamped and stored under a
// lock, and a flag makes the next usable Process call copy them and recompute the coefficients.
// Each sample goes through a shelf into a pre-delay, which feeds both the early taps and the late
// tail of parallel combs followed by serial all-passes. onLock sizes every delay for its longest
// setting, so a parameter change never allocates; it must succeed before audio can run.
constexpr int kCombs = 4;
constexpr int kAllPasses = 2;
constexpr int kTaps = 4;
constexpr double kCombMs[kCombs] = {29.7, 37.1, 41.1, 43.7};
constexpr double kAllPassMs[kAllPasses] = {5.0, 1.7};
// Added to the right side's comb and all-pass lengths, so that even a mono input gives two
// different tails.
constexpr double kRightSpreadMs = 0.6;
constexpr double kTapSeconds[kTaps] = {0.0, 0.0043, 0.0097, 0.0151};
constexpr double kRightTapSeconds = 0.0011;
// The gains add up to 1.0, so the taps together do not amplify a steady signal.
constexpr float kTapGains[kTaps] = {0.45f, 0.3f, 0.16f, 0.09f};
// Longest reflections delay, longest reverb delay, last tap and right-side offset added together.
// No single read needs all four, so the sum covers both the taps and the late delay.
constexpr double kMaxPreDelay = 0.3 + 0.1 + 0.0151 + 0.0011;

// A ring of past samples.
class DelayLine {
public:
    // The write position must restart too: after a change to a smaller capacity the old one could
    // lie beyond the end.
    void allocate(std::uint32_t capacity) {
        m_samples.assign(capacity, 0.0f);
        m_next = 0;
    }
    void clear() {
        std::fill(m_samples.begin(), m_samples.end(), 0.0f);
        m_next = 0;
    }
    void write(float sample) {
        m_samples[m_next] = sample;
        m_next = m_next + 1 == m_samples.size() ? 0 : m_next + 1;
    }
    // The sample written `writesAgo` writes back (1 = the latest), at most the capacity.
    float ago(std::uint32_t writesAgo) const {
        // Needs a prior allocate, as an empty ring would mean a modulo by zero. Adding size before
        // subtracting keeps the unsigned value from wrapping: with size 5, m_next 1 and writesAgo
        // 3, the index is (1 + 5 - 3) % 5 = 3, after slots 0 and 4 for one and two writes ago.
        const std::size_t size = m_samples.size();
        return m_samples[(m_next + size - writesAgo) % size];
    }

private:
    platform::CrtVector<float> m_samples;
    std::size_t m_next = 0;
};

// The running state of one side. combLow holds the memory of each comb's damping filter and
// roomLow that of the input shelf; both must be cleared with the delays or old sound would leak
// into a fresh start.
struct Side {
    DelayLine preDelay;
    DelayLine combs[kCombs];
    DelayLine allPasses[kAllPasses];
    float combLow[kCombs] = {};
    float roomLow = 0.0f;

    void clear() {
        preDelay.clear();
        for (DelayLine& comb : combs) comb.clear();
        for (DelayLine& allPass : allPasses) allPass.clear();
        std::memset(combLow, 0, sizeof combLow);
        roomLow = 0.0f;
    }
};

// What one side runs with, derived from the parameters and the rate.
struct SideCoefficients {
    // taps and lateDelay are arguments for DelayLine::ago and include one extra sample, because
    // runSide writes the pre-delay before reading it. The comb and all-pass lengths have no such
    // extra, as those lines are read before they are written.
    std::uint32_t taps[kTaps];
    std::uint32_t lateDelay;
    std::uint32_t combLength[kCombs];
    float combFeedback[kCombs];
    float combDamping[kCombs];
    std::uint32_t allPassLength[kAllPasses];
};

// Converts hundredths of a decibel to an amplitude factor: -2000 gives 0.1, 0 gives 1 and 2000
// gives 10. The floor gives exactly 0 instead of 0.00001, which lets runSide test for a part that
// is switched off.
float levelGain(float millibels) {
    if (millibels <= -10000.0f) return 0.0f;
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

float clampRange(float value, float low, float high) {
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

ReverbParameters clampedParameters(const ReverbParameters& p) {
    // The level fields stay 0 in this record because they are integers there, and a detour through
    // them would cut -1234.5 to -1234. They are clamped as floats below, replacing what the
    // conversion wrote.
    ReverbI3DL2Parameters wide{};  // run the same clamps through the conversion
    wide.WetDryMix = p.WetDryMix;
    wide.RoomRolloffFactor = p.RoomRolloffFactor;
    wide.DecayTime = p.DecayTime;
    wide.DecayHFRatio = p.DecayHFRatio;
    wide.ReflectionsDelay = p.ReflectionsDelay;
    wide.ReverbDelay = p.ReverbDelay;
    wide.Diffusion = p.Diffusion;
    wide.Density = p.Density;
    wide.HFReference = p.HFReference;
    ReverbParameters out{};
    ReverbConvertI3DL2ToNative(&wide, &out);
    out.RoomLevel = clampRange(p.RoomLevel, -10000.0f, 0.0f);
    out.RoomHFLevel = clampRange(p.RoomHFLevel, -10000.0f, 0.0f);
    out.ReflectionsLevel = clampRange(p.ReflectionsLevel, -10000.0f, 1000.0f);
    out.ReverbLevel = clampRange(p.ReverbLevel, -10000.0f, 2000.0f);
    return out;
}

ReverbParameters defaultParameters() {
    // Fields not set below stay 0, which here leaves RoomRolloffFactor at 0.
    ReverbI3DL2Parameters floor{};
    floor.WetDryMix = 100.0f;
    floor.Room = -10000;
    floor.RoomHF = -10000;
    floor.DecayTime = 1.0f;
    floor.DecayHFRatio = 0.5f;
    floor.Reflections = -10000;
    floor.ReflectionsDelay = 0.02f;
    floor.Reverb = -10000;
    floor.ReverbDelay = 0.04f;
    floor.Diffusion = 100.0f;
    floor.Density = 100.0f;
    floor.HFReference = 5000.0f;
    ReverbParameters native{};
    ReverbConvertI3DL2ToNative(&floor, &native);
    return native;
}

// Rounds to the nearest sample but never returns 0, since ago(0) would read the oldest slot of the
// ring. At 48000 Hz, 1.7 ms is 81.6 samples and gives 82.
std::uint32_t samplesOf(double seconds, std::uint32_t rate) {
    const auto samples = static_cast<std::uint32_t>(std::lround(seconds * rate));
    return samples == 0 ? 1 : samples;
}

// Flags: rate, bits and buffer count match; in place supported.
const XAPO_REGISTRATION_PROPERTIES& reverbProperties() {
    static const XAPO_REGISTRATION_PROPERTIES properties =
        makeProperties(CLSID_AudioReverb, u"Reverb", 0x1E);
    return properties;
}

class Reverb final : public EffectBase {
public:
    // m_active can copy m_set because members are initialised in the order they are declared, and
    // m_set comes first.
    Reverb() : EffectBase(reverbProperties()), m_set(defaultParameters()), m_active(m_set) {}

    // Null data succeeds and keeps the current parameters. A wrong size is reported here, whereas
    // SetParameters, which returns nothing, ignores it; values out of range are clamped, not
    // refused.
    HRESULT Initialize(const void* data, std::uint32_t byteSize) override {
        if (data == nullptr) return win32::S_OK;
        if (byteSize != sizeof(ReverbParameters)) return win32::E_INVALIDARG;
        SetParameters(data, byteSize);
        return win32::S_OK;
    }

    // Only asks for the clearing. The delay lines belong to the rendering thread, so the next
    // enabled pass does the work.
    void Reset() override { m_clearTail.store(true); }

    void SetParameters(const void* parameters, std::uint32_t byteSize) override {
        if (parameters == nullptr || byteSize != sizeof(ReverbParameters)) return;
        ReverbParameters given;
        std::memcpy(&given, parameters, sizeof given);
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = clampedParameters(given);
        // Raised after m_set is written and while the lock is held. If Process takes the flag just
        // before this, it finds the flag again on its next pass, so an update is at worst applied
        // twice, never lost.
        m_changed.store(true);
    }

    // Returns the clamped values last set, which the rendering thread may not have picked up yet.
    void GetParameters(void* parameters, std::uint32_t byteSize) override {
        if (parameters == nullptr || byteSize != sizeof(ReverbParameters)) return;
        std::lock_guard<std::mutex> guard(m_lock);
        std::memcpy(parameters, &m_set, sizeof m_set);
    }

    void Process(std::uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override;

protected:
    // The two sides do not depend on each other, so the other count is ignored. A request for 0
    // gives 1, and 5 gives 2.
    std::uint32_t nearestInputChannels(std::uint32_t requested, std::uint32_t) const override {
        return requested <= 1 ? 1 : 2;
    }
    std::uint32_t nearestOutputChannels(std::uint32_t requested, std::uint32_t) const override {
        return requested <= 1 ? 1 : (requested >= 8 ? 8 : requested);
    }
    HRESULT onLock(std::uint32_t inputChannels, std::uint32_t outputChannels,
                   std::uint32_t sampleRate, std::uint32_t maxFrames) override;

private:
    void updateCoefficients();
    void runSide(int side, float dry, float& wet);

    std::mutex m_lock;
    ReverbParameters m_set;  // under m_lock
    std::atomic<bool> m_changed{true};
    // Rendering thread only, from here on.
    ReverbParameters m_active;
    std::uint32_t m_inputChannels = 0;
    std::uint32_t m_outputChannels = 0;
    std::uint32_t m_rate = 0;
    std::uint32_t m_maxFrames = 0;
    std::atomic<bool> m_clearTail{false};
    bool m_stateZero = true;  // every delay line and filter holds zero (until input arrives)
    platform::CrtVector<float> m_input;  // the pass's input, read before outputs are written
    Side m_sides[2];
    SideCoefficients m_coefficients[2] = {};
    float m_dryGain = 0.0f;
    float m_wetGain = 0.0f;
    float m_roomGain = 0.0f;
    float m_roomHFGain = 0.0f;
    float m_roomLowCoefficient = 0.0f;
    float m_reflectionsGain = 0.0f;
    float m_reverbGain = 0.0f;
    float m_allPassGain = 0.0f;
};

HRESULT Reverb::onLock(std::uint32_t inputChannels, std::uint32_t outputChannels,
                       std::uint32_t sampleRate, std::uint32_t maxFrames) {
    m_inputChannels = inputChannels;
    m_outputChannels = outputChannels;
    m_rate = sampleRate;
    m_maxFrames = maxFrames;
    try {
        m_input.assign(static_cast<std::size_t>(maxFrames) * inputChannels, 0.0f);
        for (Side& side : m_sides) {
            // The extra 2 leaves room for the one-sample offset in the pre-delay reads and for
            // rounding. At 48000 Hz this line holds 19978 + 2 samples.
            side.preDelay.allocate(samplesOf(kMaxPreDelay, sampleRate) + 2);
            // Sized for density 100, where the length scale reaches its maximum of 1, and with the
            // right side's spread for both sides.
            for (int i = 0; i < kCombs; ++i) {
                side.combs[i].allocate(
                    samplesOf((kCombMs[i] + kRightSpreadMs) / 1000.0, sampleRate) + 2);
            }
            for (int i = 0; i < kAllPasses; ++i) {
                side.allPasses[i].allocate(
                    samplesOf((kAllPassMs[i] + kRightSpreadMs) / 1000.0, sampleRate) + 2);
            }
            side.clear();
        }
    } catch (const std::bad_alloc&) {
        return win32::E_OUTOFMEMORY;
    }
    // The lines are already zero, so a pending reset has nothing left to do. The coefficients
    // depend on the rate and must be recomputed even if no parameter changed.
    m_clearTail.store(false);
    m_stateZero = true;
    m_changed.store(true);
    return win32::S_OK;
}

void Reverb::updateCoefficients() {
    const ReverbParameters& p = m_active;
    m_dryGain = (100.0f - p.WetDryMix) / 100.0f;
    m_wetGain = p.WetDryMix / 100.0f;
    m_roomGain = levelGain(p.RoomLevel);
    m_roomHFGain = levelGain(p.RoomHFLevel);
    // Holds the shelf below half the sample rate: at 8000 Hz a reference of 20000 becomes 3920.
    const double reference = std::fmin(p.HFReference, 0.49 * m_rate);
    m_roomLowCoefficient =
        static_cast<float>(std::exp(-2.0 * std::numbers::pi * reference / m_rate));
    m_reflectionsGain = levelGain(p.ReflectionsLevel);
    m_reverbGain = levelGain(p.ReverbLevel);
    // At most 0.7; a gain below 1 keeps the all-pass feedback from growing.
    m_allPassGain = 0.7f * p.Diffusion / 100.0f;
    const double scale = 0.5 + p.Density / 200.0;
    // With the ratio held to 1, the top of the band never decays more slowly than the rest, and
    // the damping below cannot turn negative.
    const double highDecay = static_cast<double>(p.DecayTime) * std::fmin(p.DecayHFRatio, 1.0);
    for (int s = 0; s < 2; ++s) {
        SideCoefficients& c = m_coefficients[s];
        const double reflections = p.ReflectionsDelay + (s == 1 ? kRightTapSeconds : 0.0);
        for (int i = 0; i < kTaps; ++i) {
            // ago(1) is the sample just written, so a delay of n samples is read as n + 1. At
            // 48000 Hz a reflections delay of 0.02 s gives 961 for the left side's first tap.
            c.taps[i] =
                static_cast<std::uint32_t>(std::lround((reflections + kTapSeconds[i]) * m_rate)) +
                1;
        }
        c.lateDelay =
            static_cast<std::uint32_t>(std::lround((p.ReflectionsDelay + p.ReverbDelay) * m_rate)) +
            1;
        for (int i = 0; i < kCombs; ++i) {
            const double ms = kCombMs[i] * scale + (s == 1 ? kRightSpreadMs : 0.0);
            c.combLength[i] = samplesOf(ms / 1000.0, m_rate);
            const double seconds = static_cast<double>(c.combLength[i]) / m_rate;
            // A fall of 60 dB is a factor of 10^-3, shared out over the trips round the comb in
            // DecayTime. The left 29.7 ms comb at 48000 Hz, density 100 and 1 s decay is 1426
            // samples and gets about 0.814 per trip.
            const double feedback = std::pow(10.0, -3.0 * seconds / p.DecayTime);
            const double high = std::pow(10.0, -3.0 * seconds / highDecay);
            const double ratio = high / feedback;  // at most 1
            c.combFeedback[i] = static_cast<float>(feedback);
            // At half the sample rate a one-pole low-pass with coefficient d has gain (1 - d) / (1
            // + d). Solving that for the wanted ratio gives this formula: a ratio of 0.814 needs d
            // of about 0.102, and a ratio of 1 needs none.
            c.combDamping[i] = static_cast<float>((1.0 - ratio) / (1.0 + ratio));
        }
        for (int i = 0; i < kAllPasses; ++i) {
            c.allPassLength[i] =
                samplesOf((kAllPassMs[i] + (s == 1 ? kRightSpreadMs : 0.0)) / 1000.0, m_rate);
        }
    }
}

// Advances one side by one sample. Each call moves the filters and delay lines on, so it must run
// exactly once per frame and side.
void Reverb::runSide(int s, float dry, float& wet) {
    Side& side = m_sides[s];
    const SideCoefficients& c = m_coefficients[s];
    // Shelf above the reference: the low part passes, the rest is scaled by the room HF level.
    side.roomLow = (1.0f - m_roomLowCoefficient) * dry + m_roomLowCoefficient * side.roomLow;
    side.preDelay.write(side.roomLow + m_roomHFGain * (dry - side.roomLow));

    float early = 0.0f;
    for (int i = 0; i < kTaps; ++i) early += kTapGains[i] * side.preDelay.ago(c.taps[i]);

    const float lateIn = side.preDelay.ago(c.lateDelay);
    float late = 0.0f;
    for (int i = 0; i < kCombs; ++i) {
        // Read before the write below, so the comb's delay is exactly combLength samples. The
        // undamped value goes to the sum; the damped one only feeds back.
        const float out = side.combs[i].ago(c.combLength[i]);
        side.combLow[i] = (1.0f - c.combDamping[i]) * out + c.combDamping[i] * side.combLow[i];
        side.combs[i].write(lateIn + c.combFeedback[i] * side.combLow[i]);
        late += out;
    }
    // Averages the four combs.
    late *= 0.25f;
    for (int i = 0; i < kAllPasses; ++i) {
        const float delayed = side.allPasses[i].ago(c.allPassLength[i]);
        const float out = delayed - m_allPassGain * late;
        side.allPasses[i].write(late + m_allPassGain * out);
        late = out;
    }

    wet = 0.0f;
    // Tested only after the state has advanced, so the tail keeps building while muted and is
    // there once the level is raised.
    if (m_roomGain == 0.0f) return;
    if (m_reflectionsGain != 0.0f) wet += m_roomGain * (m_reflectionsGain * early);
    if (m_reverbGain != 0.0f) wet += m_roomGain * (m_reverbGain * late);
}

void Reverb::Process(std::uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                     std::uint32_t outputCount, XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                     int isEnabled) {
    if (!locked()) return;
    const PassBuffers pass = passBuffers(inputCount, inputs, outputCount, outputs, m_maxFrames);
    if (pass.output == nullptr) return;
    // Cleared before the copy, so a change that arrives in between raises it again. The lock
    // covers only the copy, not the maths.
    if (m_changed.exchange(false)) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_active = m_set;
        }
        updateCoefficients();
    }

    if (!isEnabled) {
        // Every disabled pass asks for a clear, so the first enabled one starts without the old
        // tail.
        m_clearTail.store(true);
    } else if (m_clearTail.exchange(false)) {
        for (Side& side : m_sides) side.clear();
        m_stateZero = true;
    }
    if (isEnabled && pass.input == nullptr && m_stateZero) {
        // Silence through a reverb that holds nothing is silence: nothing to run.
        std::fill(pass.output,
                  pass.output + static_cast<std::size_t>(pass.frames) * m_outputChannels, 0.0f);
        outputs[0].BufferFlags = XAPO_BUFFER_SILENT;
        outputs[0].ValidFrameCount = pass.frames;
        return;
    }
    // From here the lines may hold sound, so later silent passes must still run to let the tail
    // ring out.
    if (isEnabled) m_stateZero = false;
    const std::size_t inSamples = static_cast<std::size_t>(pass.frames) * m_inputChannels;
    if (pass.input != nullptr) {
        // The copy is needed in place with more outputs than inputs: from mono to stereo, writing
        // frame 0 fills samples 0 and 1, and sample 1 is still frame 1's input.
        std::memcpy(m_input.data(), pass.input, inSamples * sizeof(float));
    } else {
        std::fill(m_input.begin(), m_input.begin() + inSamples, 0.0f);
    }
    const bool surround = m_outputChannels == 6;
    for (std::uint32_t f = 0; f < pass.frames; ++f) {
        const float* in = &m_input[static_cast<std::size_t>(f) * m_inputChannels];
        // With mono input both indices are 0, so both sides get the same sample.
        const float dry[2] = {in[0], in[m_inputChannels - 1]};
        float out[2] = {0.0f, 0.0f};
        if (isEnabled) {
            float wet[2];
            runSide(0, dry[0], wet[0]);
            runSide(1, dry[1], wet[1]);
            for (int s = 0; s < 2; ++s) {
                // A zero gain is skipped, not multiplied, so that an infinite or NaN sample cannot
                // turn the dropped part into NaN.
                if (m_dryGain != 0.0f) out[s] += m_dryGain * dry[s];
                if (m_wetGain != 0.0f) out[s] += m_wetGain * wet[s];
            }
        } else {
            out[0] = dry[0];
            out[1] = dry[1];
        }
        float* to = pass.output + static_cast<std::size_t>(f) * m_outputChannels;
        for (std::uint32_t ch = 0; ch < m_outputChannels; ++ch) {
            const bool silentChannel = surround && (ch == 2 || ch == 3);
            // Even channels take the left side and odd ones the right; a single output takes the
            // left alone.
            to[ch] = silentChannel ? 0.0f : out[m_outputChannels == 1 ? 0 : ch % 2];
        }
    }
    // An enabled pass that gets here is marked valid even for a silent input, since a tail may
    // still be sounding.
    const bool silent = !isEnabled && pass.input == nullptr;
    outputs[0].BufferFlags = silent ? XAPO_BUFFER_SILENT : XAPO_BUFFER_VALID;
    outputs[0].ValidFrameCount = pass.frames;
}

}  // namespace

HRESULT createReverb(const IID& iid, void** out) {
    auto* reverb = new (std::nothrow) Reverb();
    if (reverb == nullptr) return win32::E_OUTOFMEMORY;
    const HRESULT hr = reverb->QueryInterface(iid, out);
    // Gives up the creation reference, leaving the caller's as the only one, or freeing the object
    // when the interface was refused.
    reverb->Release();
    return hr;
}

}  // namespace xaudio2::builtin
