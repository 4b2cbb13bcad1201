// What the built-in effects share: reference counting, interfaces, registration properties,
// float format negotiation and the lock. Private to the built-in effects.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/crt/crt_alloc.h"
#include "platform/xaudio2/xapo.h"

namespace xaudio2::builtin {

// The channel counts and rates a class takes; the lock and the processing are its own.
class EffectBase : public IXAPO, public IXAPOParameters, public platform::CrtObject {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) override;
    HRESULT IsInputFormatSupported(const WAVEFORMATEX* outputFormat,
                                   const WAVEFORMATEX* requestedInputFormat,
                                   WAVEFORMATEX** supportedInputFormat) override;
    HRESULT IsOutputFormatSupported(const WAVEFORMATEX* inputFormat,
                                    const WAVEFORMATEX* requestedOutputFormat,
                                    WAVEFORMATEX** supportedOutputFormat) override;
    HRESULT Initialize(const void* data, std::uint32_t byteSize) override;
    void Reset() override {}
    HRESULT LockForProcess(std::uint32_t inputCount,
                           const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                           std::uint32_t outputCount,
                           const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override;
    void UnlockForProcess() override;
    std::uint32_t CalcInputFrames(std::uint32_t outputFrameCount) override {
        return outputFrameCount;
    }
    std::uint32_t CalcOutputFrames(std::uint32_t inputFrameCount) override {
        return inputFrameCount;
    }

protected:
    explicit EffectBase(const XAPO_REGISTRATION_PROPERTIES& properties);
    virtual ~EffectBase();

    // The closest channel count the class takes on one side, given the other side's count.
    virtual std::uint32_t nearestInputChannels(std::uint32_t requested,
                                               std::uint32_t outputChannels) const = 0;
    virtual std::uint32_t nearestOutputChannels(std::uint32_t requested,
                                                std::uint32_t inputChannels) const = 0;
    // Called by LockForProcess once the formats are accepted (may fail, e.g. out of memory).
    virtual HRESULT onLock(std::uint32_t inputChannels, std::uint32_t outputChannels,
                           std::uint32_t sampleRate, std::uint32_t maxFrames) = 0;
    virtual void onUnlock() {}

    bool locked() const { return m_locked; }

private:
    HRESULT negotiate(const WAVEFORMATEX* other, const WAVEFORMATEX* requested,
                      WAVEFORMATEX** suggestion, bool requestedIsInput);

    const XAPO_REGISTRATION_PROPERTIES& m_properties;
    std::atomic<ULONG> m_references{1};
    bool m_locked = false;
};

// Fills a registration record (friendly name, flags, one buffer each way).
XAPO_REGISTRATION_PROPERTIES makeProperties(const win32::CLSID& clsid, const char16_t* name,
                                            std::uint32_t flags);

// Both in and out buffers of one pass, checked: null when the call is unusable.
struct PassBuffers {
    const float* input;  // null for a silent input
    float* output;
    std::uint32_t frames;
};
PassBuffers passBuffers(std::uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                        std::uint32_t outputCount, XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                        std::uint32_t maxFrames);

void countEffect(int delta);

// Class factories.
HRESULT createVolumeMeter(const IID& iid, void** out);
HRESULT createReverb(const IID& iid, void** out);

}  // namespace xaudio2::builtin
