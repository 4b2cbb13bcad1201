// Reference counting, interfaces, format negotiation and the lock of the built-in effects.
#include "platform/xaudio2/builtin_effect_base.h"

#include <atomic>
#include <cstring>

namespace xaudio2::builtin {
namespace {

// Supplies what the built-in effects have in common: COM lifetime and interface lookup,
// registration data, format negotiation and the locked state around processing. Both format
// queries go through negotiate, and LockForProcess applies the same channel and rate rules again
// before it passes the agreed format to onLock. passBuffers then checks the buffers of a single
// processing pass. This counter follows the constructor and destructor of EffectBase and is
// atomic, so effects may come and go on different threads.
std::atomic<long> g_liveEffects{0};

constexpr std::uint32_t kMaxChannels = 64;
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 200000;

// A record whose fields cannot describe any stream.
bool unusable(const WAVEFORMATEX* format) {
    return format == nullptr || format->nChannels == 0 || format->nSamplesPerSec == 0;
}

// Accepts 32-bit float in either the plain or the extensible form, and only when the derived
// fields agree with the channel count and rate. Stereo at 48000 Hz must have a block of 8 bytes
// and 384000 bytes per second.
bool isFloat32(const WAVEFORMATEX& format) {
    if (format.wBitsPerSample != 32) return false;
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // cbSize has to cover the extensible tail before the cast below may read SubFormat and the
        // valid bits.
        if (format.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) return false;
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        if (!(extensible.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)) return false;
        const std::uint16_t valid = extensible.Samples.wValidBitsPerSample;
        // Zero counts as unspecified and is accepted; 24 valid bits in a 32-bit container are not.
        if (valid != 0 && valid != 32) return false;
    } else if (format.wFormatTag != WAVE_FORMAT_IEEE_FLOAT) {
        return false;
    }
    const std::uint32_t align = format.nChannels * 4u;
    return format.nChannels <= kMaxChannels && format.nSamplesPerSec >= kMinRate &&
           format.nSamplesPerSec <= kMaxRate && format.nBlockAlign == align &&
           format.nAvgBytesPerSec == align * format.nSamplesPerSec;
}

}  // namespace

void countEffect(int delta) { g_liveEffects.fetch_add(delta); }

XAPO_REGISTRATION_PROPERTIES makeProperties(const win32::CLSID& clsid, const char16_t* name,
                                            std::uint32_t flags) {
    XAPO_REGISTRATION_PROPERTIES properties{};
    properties.clsid = clsid;
    // Stops one short of the array length, so the zero left by the value initialisation ends even
    // a truncated name.
    for (std::uint32_t i = 0; name[i] != u'\0' && i + 1 < XAPO_REGISTRATION_STRING_LENGTH; ++i) {
        properties.FriendlyName[i] = name[i];
    }
    static constexpr char16_t kOwner[] = u"z64 audio stand-in";
    // sizeof counts bytes and includes the terminator, as memcpy needs for char16_t text.
    std::memcpy(properties.CopyrightInfo, kOwner, sizeof kOwner);
    properties.MajorVersion = 1;
    properties.MinorVersion = 0;
    properties.Flags = flags;
    properties.MinInputBufferCount = 1;
    properties.MaxInputBufferCount = 1;
    properties.MinOutputBufferCount = 1;
    properties.MaxOutputBufferCount = 1;
    return properties;
}

EffectBase::EffectBase(const XAPO_REGISTRATION_PROPERTIES& properties) : m_properties(properties) {
    countEffect(1);
}

EffectBase::~EffectBase() { countEffect(-1); }

HRESULT EffectBase::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return win32::E_POINTER;
    // IUnknown is answered with the IXAPO base, so every query for it yields the same pointer,
    // which COM uses to compare identity.
    if (iid == IID_IXAPO || iid == win32::IID_IUnknown) {
        *out = static_cast<IXAPO*>(this);
    } else if (iid == IID_IXAPOParameters) {
        *out = static_cast<IXAPOParameters*>(this);
    } else {
        *out = nullptr;
        return win32::E_NOINTERFACE;
    }
    // The caller receives its own reference and has to Release it; the failing paths above add
    // none.
    AddRef();
    return win32::S_OK;
}

ULONG EffectBase::AddRef() { return m_references.fetch_add(1) + 1; }

ULONG EffectBase::Release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const ULONG left = m_references.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT EffectBase::GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) {
    if (properties == nullptr) return win32::E_POINTER;
    // The caller gets its own copy from the COM task allocator and frees it with CoTaskMemFree.
    auto* copy = static_cast<XAPO_REGISTRATION_PROPERTIES*>(
        win32::CoTaskMemAlloc(sizeof(XAPO_REGISTRATION_PROPERTIES)));
    *properties = copy;
    if (copy == nullptr) return win32::E_OUTOFMEMORY;
    *copy = m_properties;
    return win32::S_OK;
}

// Tests the requested format against the one already fixed on the other side. The effect's nearest
// channel count decides: a match in float format, channels and rate gives S_OK, anything else
// XAPO_E_FORMAT_UNSUPPORTED with an optional suggestion.
HRESULT EffectBase::negotiate(const WAVEFORMATEX* other, const WAVEFORMATEX* requested,
                              WAVEFORMATEX** suggestion, bool requestedIsInput) {
    // Cleared first, so the caller never finds a stale pointer after success or an error.
    if (suggestion != nullptr) *suggestion = nullptr;
    // The other side must already be float, since the suggestion is built from its rate. A
    // requested format that is merely not float, such as 16-bit PCM, goes on and earns a
    // suggestion.
    if (unusable(other) || unusable(requested) || !isFloat32(*other)) return win32::E_INVALIDARG;
    const std::uint32_t channels =
        requestedIsInput ? nearestInputChannels(requested->nChannels, other->nChannels)
                         : nearestOutputChannels(requested->nChannels, other->nChannels);
    if (isFloat32(*requested) && requested->nChannels == channels &&
        requested->nSamplesPerSec == other->nSamplesPerSec) {
        return win32::S_OK;
    }
    if (suggestion != nullptr) {
        // The caller owns this record. With 2 channels against a 44100 Hz side it reads 8 bytes
        // per block and 352800 bytes per second.
        auto* nearest = static_cast<WAVEFORMATEX*>(win32::CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        if (nearest == nullptr) return win32::E_OUTOFMEMORY;
        nearest->wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        nearest->nChannels = static_cast<std::uint16_t>(channels);
        nearest->nSamplesPerSec = other->nSamplesPerSec;
        nearest->nBlockAlign = static_cast<std::uint16_t>(channels * 4);
        nearest->nAvgBytesPerSec = channels * 4 * other->nSamplesPerSec;
        nearest->wBitsPerSample = 32;
        nearest->cbSize = 0;
        *suggestion = nearest;
    }
    return XAPO_E_FORMAT_UNSUPPORTED;
}

HRESULT EffectBase::IsInputFormatSupported(const WAVEFORMATEX* outputFormat,
                                           const WAVEFORMATEX* requestedInputFormat,
                                           WAVEFORMATEX** supportedInputFormat) {
    return negotiate(outputFormat, requestedInputFormat, supportedInputFormat, true);
}

HRESULT EffectBase::IsOutputFormatSupported(const WAVEFORMATEX* inputFormat,
                                            const WAVEFORMATEX* requestedOutputFormat,
                                            WAVEFORMATEX** supportedOutputFormat) {
    return negotiate(inputFormat, requestedOutputFormat, supportedOutputFormat, false);
}

HRESULT EffectBase::Initialize(const void*, std::uint32_t) { return win32::S_OK; }

HRESULT EffectBase::LockForProcess(std::uint32_t inputCount,
                                   const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                   std::uint32_t outputCount,
                                   const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) {
    if (inputCount != 1 || outputCount != 1 || inputs == nullptr || outputs == nullptr) {
        return win32::E_INVALIDARG;
    }
    const WAVEFORMATEX* in = inputs[0].pFormat;
    const WAVEFORMATEX* out = outputs[0].pFormat;
    // A channel pair is accepted when each count is its own nearest match for the other. Rates and
    // frame limits must be equal on both sides, and a pass may hold at most one second: 48000
    // frames at 48000 Hz.
    if (unusable(in) || unusable(out) || !isFloat32(*in) || !isFloat32(*out) ||
        in->nSamplesPerSec != out->nSamplesPerSec ||
        nearestInputChannels(in->nChannels, out->nChannels) != in->nChannels ||
        nearestOutputChannels(out->nChannels, in->nChannels) != out->nChannels ||
        inputs[0].MaxFrameCount == 0 || inputs[0].MaxFrameCount != outputs[0].MaxFrameCount ||
        inputs[0].MaxFrameCount > in->nSamplesPerSec) {
        return win32::E_INVALIDARG;
    }
    // Locking again first releases the earlier lock, but only after the new arguments have passed,
    // so a rejected call leaves the old lock in place.
    if (m_locked) UnlockForProcess();
    const HRESULT hr =
        onLock(in->nChannels, out->nChannels, in->nSamplesPerSec, inputs[0].MaxFrameCount);
    // After a failing onLock the effect counts as unlocked, and onUnlock will not be called for
    // it.
    m_locked = win32::SUCCEEDED(hr);
    return hr;
}

void EffectBase::UnlockForProcess() {
    // Makes repeated unlocks harmless: onUnlock runs once for each successful lock.
    if (!m_locked) return;
    m_locked = false;
    onUnlock();
}

// Reduces the XAPO buffer arrays to one input, one output and a frame count. A null output means
// the pass cannot be processed; a null input beside a set output means there is no valid input
// data.
PassBuffers passBuffers(std::uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                        std::uint32_t outputCount, XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                        std::uint32_t maxFrames) {
    PassBuffers pass{nullptr, nullptr, 0};
    if (inputCount != 1 || outputCount != 1 || inputs == nullptr || outputs == nullptr ||
        outputs[0].pBuffer == nullptr) {
        return pass;
    }
    pass.output = static_cast<float*>(outputs[0].pBuffer);
    // Limits the frames to maxFrames: 512 valid frames with a limit of 480 give 480.
    pass.frames = inputs[0].ValidFrameCount < maxFrames ? inputs[0].ValidFrameCount : maxFrames;
    if (inputs[0].BufferFlags == XAPO_BUFFER_VALID && inputs[0].pBuffer != nullptr) {
        pass.input = static_cast<const float*>(inputs[0].pBuffer);
    }
    return pass;
}

}  // namespace xaudio2::builtin

namespace xaudio2::builtin_effect_hooks {
long liveEffects() { return builtin::g_liveEffects.load(); }
}  // namespace xaudio2::builtin_effect_hooks
