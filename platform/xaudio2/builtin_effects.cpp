// The built-in effects' classes, their registration, the volume meter and the I3DL2 conversion.
#include "platform/xaudio2/builtin_effects.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/xaudio2/builtin_effect_base.h"

namespace xaudio2 {

// Our own identifiers of the two classes.
const win32::CLSID CLSID_AudioVolumeMeter = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x03, 0x01}};
// Differs from the meter's identifier only in the last byte, 0x02 against 0x01. The two must stay
// distinct, because registration pairs each with its own factory.
const win32::CLSID CLSID_AudioReverb = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x03, 0x02}};

void registerBuiltinEffects() {
    win32::registerComClass(CLSID_AudioVolumeMeter, &builtin::createVolumeMeter);
    win32::registerComClass(CLSID_AudioReverb, &builtin::createReverb);
}

namespace {
// Registered as soon as this file is linked, which naming either class identifier does.
const bool g_builtinEffectsRegistered = [] {
    // The bool exists to run this call during static initialisation.
    registerBuiltinEffects();
    return true;
}();
}  // namespace

namespace {

// A NaN fails every comparison, so the negated test sends it to low, where a plain value < low
// would let it through. With bounds 0 and 100, -5 gives 0, 250 gives 100 and NaN gives 0.
float clampNative(float value, float low, float high) {
    if (!(value >= low)) return low;  // also NaN
    return value > high ? high : value;
}

}  // namespace

void ReverbConvertI3DL2ToNative(const ReverbI3DL2Parameters* i3dl2, ReverbParameters* native) {
    if (i3dl2 == nullptr || native == nullptr) return;
    const ReverbI3DL2Parameters& in = *i3dl2;
    native->WetDryMix = clampNative(in.WetDryMix, 0.0f, 100.0f);
    // Levels are cast first and clamped as floats. A huge integer may round in the cast but ends
    // at a bound anyway; whole numbers from -10000 to 2000 are exact. Room 500 gives 0.0f.
    native->RoomLevel = clampNative(static_cast<float>(in.Room), -10000.0f, 0.0f);
    native->RoomHFLevel = clampNative(static_cast<float>(in.RoomHF), -10000.0f, 0.0f);
    native->RoomRolloffFactor = clampNative(in.RoomRolloffFactor, 0.0f, 10.0f);
    // The lower bounds above zero matter here and for DecayHFRatio: the reverb divides by the
    // decay time and by its product with the ratio.
    native->DecayTime = clampNative(in.DecayTime, 0.1f, 20.0f);
    native->DecayHFRatio = clampNative(in.DecayHFRatio, 0.1f, 2.0f);
    native->ReflectionsLevel = clampNative(static_cast<float>(in.Reflections), -10000.0f, 1000.0f);
    native->ReflectionsDelay = clampNative(in.ReflectionsDelay, 0.0f, 0.3f);
    native->ReverbLevel = clampNative(static_cast<float>(in.Reverb), -10000.0f, 2000.0f);
    native->ReverbDelay = clampNative(in.ReverbDelay, 0.0f, 0.1f);
    native->Diffusion = clampNative(in.Diffusion, 0.0f, 100.0f);
    native->Density = clampNative(in.Density, 0.0f, 100.0f);
    native->HFReference = clampNative(in.HFReference, 20.0f, 20000.0f);
}

namespace builtin {
namespace {

// Flags: channels, rate, bits and buffer count match; in place supported and required.
const XAPO_REGISTRATION_PROPERTIES& meterProperties() {
    // Built on first use and kept until exit, because EffectBase stores a reference to the record,
    // not a copy.
    static const XAPO_REGISTRATION_PROPERTIES properties =
        makeProperties(CLSID_AudioVolumeMeter, u"Volume meter", 0x3F);
    return properties;
}

// Passes audio through and publishes levels: Process measures into local arrays, then copies them
// under m_lock into m_levels, where GetParameters reads them.
class VolumeMeter final : public EffectBase {
public:
    VolumeMeter() : EffectBase(meterProperties()) {}

    // ChannelCount is left alone, since it belongs to the current lock.
    void Reset() override {
        std::lock_guard<std::mutex> guard(m_lock);
        std::memset(m_levels.PeakLevels, 0, sizeof m_levels.PeakLevels);
        std::memset(m_levels.RMSLevels, 0, sizeof m_levels.RMSLevels);
    }

    void SetParameters(const void*, std::uint32_t) override {}

    // A null pointer or any other size leaves the caller's memory untouched. The lock keeps peaks
    // and RMS values from the same pass together.
    void GetParameters(void* parameters, std::uint32_t byteSize) override {
        if (parameters == nullptr || byteSize != sizeof(VolumeMeterLevels)) return;
        std::lock_guard<std::mutex> guard(m_lock);
        std::memcpy(parameters, &m_levels, sizeof m_levels);
    }

    void Process(std::uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override {
        if (!locked()) return;
        const PassBuffers pass = passBuffers(inputCount, inputs, outputCount, outputs, m_maxFrames);
        if (pass.output == nullptr) return;
        const std::uint32_t samples = pass.frames * m_channels;
        // In place there is nothing to move. For a silent input no samples are written, only the
        // flag below.
        if (pass.input != nullptr && pass.input != pass.output) {
            std::memmove(pass.output, pass.input, samples * sizeof(float));
        }
        outputs[0].BufferFlags = pass.input != nullptr ? XAPO_BUFFER_VALID : XAPO_BUFFER_SILENT;
        outputs[0].ValidFrameCount = pass.frames;

        // Zeroed at full size, so unused channels, silent input and a disabled meter all report 0.
        // m_channels must not exceed this size.
        float peak[VOLUMEMETER_MAX_CHANNELS] = {};
        float rms[VOLUMEMETER_MAX_CHANNELS] = {};
        // Zero frames are excluded because the RMS divides by the frame count.
        if (isEnabled && pass.input != nullptr && pass.frames != 0) {
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                double sum = 0.0;
                float largest = 0.0f;
                for (std::uint32_t f = 0; f < pass.frames; ++f) {
                    const float sample = pass.input[f * m_channels + c];
                    const float magnitude = std::fabs(sample);
                    if (magnitude > largest) largest = magnitude;
                    sum += static_cast<double>(sample) * sample;
                }
                // Samples 0.5 and -1.0 give a peak of 1.0 and an RMS of sqrt(1.25 / 2), about
                // 0.79.
                peak[c] = largest;
                rms[c] = static_cast<float>(std::sqrt(sum / pass.frames));
            }
        }
        // Taken only after the scan, so a reader holds up the rendering thread for no longer than
        // a copy.
        std::lock_guard<std::mutex> guard(m_lock);
        std::memcpy(m_levels.PeakLevels, peak, sizeof peak);
        std::memcpy(m_levels.RMSLevels, rms, sizeof rms);
    }

protected:
    // Whatever count is asked for, the answer is the other side's, since the meter cannot change
    // the number of channels.
    std::uint32_t nearestInputChannels(std::uint32_t, std::uint32_t outputChannels) const override {
        return outputChannels;
    }
    std::uint32_t nearestOutputChannels(std::uint32_t, std::uint32_t inputChannels) const override {
        return inputChannels;
    }
    HRESULT onLock(std::uint32_t inputChannels, std::uint32_t, std::uint32_t,
                   std::uint32_t maxFrames) override {
        m_channels = inputChannels;
        m_maxFrames = maxFrames;
        std::lock_guard<std::mutex> guard(m_lock);
        // Levels measured under an earlier lock are dropped, as they may describe another channel
        // count.
        m_levels = VolumeMeterLevels{};
        m_levels.ChannelCount = inputChannels;
        return win32::S_OK;
    }

private:
    std::uint32_t m_channels = 0;
    std::uint32_t m_maxFrames = 0;
    std::mutex m_lock;
    VolumeMeterLevels m_levels{};
};

}  // namespace

HRESULT createVolumeMeter(const IID& iid, void** out) {
    auto* meter = new (std::nothrow) VolumeMeter();
    if (meter == nullptr) return win32::E_OUTOFMEMORY;
    const HRESULT hr = meter->QueryInterface(iid, out);
    // Drops the reference the object was made with. After a successful query the caller's
    // reference keeps it alive; after a failed one this frees it.
    meter->Release();
    return hr;
}

}  // namespace builtin
}  // namespace xaudio2
