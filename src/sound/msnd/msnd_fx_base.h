// Base classes of the sound library's effect processors: the effect-object side (reference
// count, registration properties, format negotiation, lock for processing) and the parameter
// hand-over between the caller's thread and the engine's audio thread.
//
// Invariants and threading:
// - An effect is constructed with placement new in memory its owner supplies; the reference
//   count starts at 1 and the last Release runs the destructor without freeing that memory.
// - Effects accept 32-bit float formats only (format tag 3, or the extensible tag with the float
//   sub-format), the same format on input and output, processed in place.
// - Parameters live in three blocks inside the effect. SetParameters and GetParameters are called
//   by one thread at a time (the thread issuing the voice calls); Process runs on the audio
//   thread. Blocks are handed over by atomic exchange of one block pointer, never under a lock,
//   so every pass and every read sees one whole block.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>

#include "platform/xaudio2/xapo.h"

namespace msnd {

// Bit of the processor-feature word that selects the SIMD form of the processing loops.
constexpr std::uint32_t kFeatureSse2 = 1u << 3;

class CMsndFXBase : public xaudio2::IXAPO {
public:
    CMsndFXBase(const CMsndFXBase&) = delete;
    CMsndFXBase& operator=(const CMsndFXBase&) = delete;

    win32::HRESULT QueryInterface(const win32::IID& iid, void** out) override;
    win32::ULONG AddRef() override;
    win32::ULONG Release() override;

    win32::HRESULT GetRegistrationProperties(
        xaudio2::XAPO_REGISTRATION_PROPERTIES** properties) override;
    win32::HRESULT IsInputFormatSupported(const xaudio2::WAVEFORMATEX* outputFormat,
                                          const xaudio2::WAVEFORMATEX* requestedInputFormat,
                                          xaudio2::WAVEFORMATEX** supportedInputFormat) override;
    win32::HRESULT IsOutputFormatSupported(const xaudio2::WAVEFORMATEX* inputFormat,
                                           const xaudio2::WAVEFORMATEX* requestedOutputFormat,
                                           xaudio2::WAVEFORMATEX** supportedOutputFormat) override;
    win32::HRESULT Initialize(const void* data, std::uint32_t byteSize) override;
    void Reset() override;
    // E_INVALIDARG unless one input and one output buffer with formats are given; otherwise
    // keeps the input format and maximum frame count. Classes extend it to pick their routine.
    win32::HRESULT LockForProcess(
        std::uint32_t inputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
        std::uint32_t outputCount,
        const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override;
    void UnlockForProcess() override;
    std::uint32_t CalcInputFrames(std::uint32_t outputFrameCount) override;
    std::uint32_t CalcOutputFrames(std::uint32_t inputFrameCount) override;

    // 0 for a 32-bit float format, E_INVALIDARG for a structurally invalid one, otherwise
    // XAPO_E_FORMAT_UNSUPPORTED; with `overwrite` an unsupported format is turned into the
    // nearest float format (channels 1..64, rate 1000..200000, 32 bits). The format record is
    // read as extensible when its tag says so (the caller guarantees the 40 bytes).
    virtual win32::HRESULT validateFormat(xaudio2::WAVEFORMATEX* format, bool overwrite);

    bool isLocked() const { return m_locked; }

    // The registration record of an effect class: flags 0x3F, version 1.0, one buffer each way.
    static constexpr xaudio2::XAPO_REGISTRATION_PROPERTIES makeRegistration(
        const win32::GUID& clsid, const char16_t* friendlyName) {
        xaudio2::XAPO_REGISTRATION_PROPERTIES r{};
        r.clsid = clsid;
        for (std::uint32_t i = 0; friendlyName[i] != 0 && i + 1 < std::size(r.FriendlyName); ++i) {
            r.FriendlyName[i] = friendlyName[i];
        }
        const char16_t owner[] = u"msnd sound library";
        for (std::uint32_t i = 0; owner[i] != 0; ++i) r.CopyrightInfo[i] = owner[i];
        r.MajorVersion = 1;
        r.MinorVersion = 0;
        r.Flags = 0x3F;
        r.MinInputBufferCount = r.MaxInputBufferCount = 1;
        r.MinOutputBufferCount = r.MaxOutputBufferCount = 1;
        return r;
    }

protected:
    // processorFeatures selects the SIMD form of the processing loops (kFeatureSse2).
    CMsndFXBase(const xaudio2::XAPO_REGISTRATION_PROPERTIES* registration,
                std::uint32_t processorFeatures);
    virtual ~CMsndFXBase();
    // Called by SetParameters before the bytes are taken; empty in every class.
    virtual void onSetParameters(const void* parameters, std::uint32_t byteSize);

    // The samples of a pass's in-place buffer, or null for a silent or empty buffer; frames is
    // bounded by the locked maximum.
    float* passSamples(std::uint32_t inputCount,
                       const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                       std::uint32_t& frames) const;

    // The input format kept by the last successful LockForProcess.
    const xaudio2::WAVEFORMATEX& lockedFormat() const { return m_lockedFormat; }
    bool simd() const { return m_simd; }

private:
    win32::HRESULT formatSupported(const xaudio2::WAVEFORMATEX* otherSide,
                                   const xaudio2::WAVEFORMATEX* requested,
                                   xaudio2::WAVEFORMATEX** supported);
    void resetLockState();

    const xaudio2::XAPO_REGISTRATION_PROPERTIES* m_registration;
    xaudio2::WAVEFORMATEX m_lockedFormat{};
    std::uint32_t m_maxFrames = 0;
    bool m_simd;
    void* m_matrixMixFunction = nullptr;   // always null: effects never mix channels
    void* m_matrixCoefficients = nullptr;  // task-allocator block, freed when the lock changes
    std::uint32_t m_srcFormatType = 7;
    bool m_scalarMatrix = true;
    bool m_locked = false;
    std::atomic<std::int32_t> m_refCount{1};
};

class CMsndFXParametersBase : public CMsndFXBase, public xaudio2::IXAPOParameters {
public:
    win32::HRESULT QueryInterface(const win32::IID& iid, void** out) override;
    win32::ULONG AddRef() override;
    win32::ULONG Release() override;

    // A block of another size than the class's is ignored.
    void SetParameters(const void* parameters, std::uint32_t byteSize) override;
    // Consumer: the last block set. Producer: the latest whole results published.
    void GetParameters(void* parameters, std::uint32_t byteSize) override;

protected:
    // `blocks` is three 4-byte aligned blocks of `parameterSize` bytes inside the effect, zeroed
    // by the class.
    // A producer writes its blocks on the audio thread (results); a consumer reads them there.
    CMsndFXParametersBase(const xaudio2::XAPO_REGISTRATION_PROPERTIES* registration,
                          std::uint8_t* blocks, std::uint32_t parameterSize, bool producer,
                          std::uint32_t processorFeatures = 0);
    ~CMsndFXParametersBase() override;

    // Audio thread, once per pass before the parameters are used: a consumer gets the newest
    // whole block (valid until the next beginProcess); a producer gets the block it writes.
    std::uint8_t* beginProcess();
    // Audio thread, after the pass: a producer publishes the block it wrote.
    void endProcess();

private:
    std::uint8_t* block(std::uint32_t index) const { return m_blocks + index * m_parameterSize; }

    std::uint8_t* m_blocks;
    // The hand-over slot. Consumer: a block set since the audio thread last looked, or the
    // marker. Producer: the block the audio thread writes next, or the marker while it writes.
    std::atomic<std::uint8_t*> m_processingBlock;
    // Caller side of a consumer: the free block the next SetParameters fills, and the last one
    // it handed over. Audio side: the block the passes use (consumer) or write (producer).
    std::uint8_t* m_fillingBlock = nullptr;
    std::uint8_t* m_lastSetBlock = nullptr;
    std::uint8_t* m_audioBlock = nullptr;
    std::uint32_t m_readableIndex = 0;  // producer: the block GetParameters copies
    std::uint32_t m_parameterSize;
    bool m_producer;
};

}  // namespace msnd
