// The audio stand-in's effect-object contract and wave formats: what an effect hosted in a
// voice's effect chain implements (IXAPO, and IXAPOParameters for effects that take parameter
// blocks), and the format records the engine and its effects exchange.
//
// Contract, in brief:
// - The engine asks IsOutputFormatSupported / IsInputFormatSupported when a chain is set, calls
//   LockForProcess once when the voice is created (one input and one output buffer, the voice's
//   format, at most 480 frames), then Process once per pass in place (the input and output
//   parameters name the same buffer; BufferFlags tells a silent buffer from a valid one) with
//   the effect's enabled flag, and UnlockForProcess and Release when the voice goes.
// - Formats are the records below, laid out as the files and the engine expect (packed, 18 and
//   40 bytes). Identifiers of the interfaces are our own values.
// Process runs on the engine's rendering thread; the rest on the thread that creates, sets up
// or releases the voice.
#pragma once

#include <cstdint>

#include "platform/win32/com.h"

namespace xaudio2 {

using win32::GUID;
using win32::HRESULT;
using win32::IID;
using win32::IUnknown;
using win32::ULONG;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_ADPCM = 2;
constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr std::uint16_t WAVE_FORMAT_WMAUDIO2 = 0x0161;
constexpr std::uint16_t WAVE_FORMAT_WMAUDIO3 = 0x0162;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;  // bytes of extension after the record
};
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    union {
        std::uint16_t wValidBitsPerSample;
        std::uint16_t wSamplesPerBlock;
        std::uint16_t wReserved;
    } Samples;
    std::uint32_t dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

// Sub-formats of the extensible record: the plain format tag in Data1 and the fixed tail
// 0000-0010-8000-00AA00389B71 (as the wave files write it).
constexpr GUID subFormatOf(std::uint16_t formatTag) {
    return GUID{formatTag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = subFormatOf(WAVE_FORMAT_PCM);
constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = subFormatOf(WAVE_FORMAT_IEEE_FLOAT);

// Speaker bits of a channel mask.
constexpr std::uint32_t SPEAKER_FRONT_LEFT = 0x1;
constexpr std::uint32_t SPEAKER_FRONT_RIGHT = 0x2;
constexpr std::uint32_t SPEAKER_FRONT_CENTER = 0x4;
constexpr std::uint32_t SPEAKER_LOW_FREQUENCY = 0x8;
constexpr std::uint32_t SPEAKER_BACK_LEFT = 0x10;
constexpr std::uint32_t SPEAKER_BACK_RIGHT = 0x20;
constexpr std::uint32_t SPEAKER_SIDE_LEFT = 0x200;
constexpr std::uint32_t SPEAKER_SIDE_RIGHT = 0x400;

constexpr HRESULT XAPO_E_FORMAT_UNSUPPORTED = static_cast<HRESULT>(0x88970001u);

constexpr std::uint32_t XAPO_REGISTRATION_STRING_LENGTH = 256;
// Registration flags: what must match between input and output, and in-place processing.
constexpr std::uint32_t XAPO_FLAG_CHANNELS_MUST_MATCH = 0x1;
constexpr std::uint32_t XAPO_FLAG_FRAMERATE_MUST_MATCH = 0x2;
constexpr std::uint32_t XAPO_FLAG_BITSPERSAMPLE_MUST_MATCH = 0x4;
constexpr std::uint32_t XAPO_FLAG_BUFFERCOUNT_MUST_MATCH = 0x8;
constexpr std::uint32_t XAPO_FLAG_INPLACE_SUPPORTED = 0x10;
constexpr std::uint32_t XAPO_FLAG_INPLACE_REQUIRED = 0x20;

struct XAPO_REGISTRATION_PROPERTIES {
    GUID clsid;
    char16_t FriendlyName[XAPO_REGISTRATION_STRING_LENGTH];
    char16_t CopyrightInfo[XAPO_REGISTRATION_STRING_LENGTH];
    std::uint32_t MajorVersion;
    std::uint32_t MinorVersion;
    std::uint32_t Flags;
    std::uint32_t MinInputBufferCount;
    std::uint32_t MaxInputBufferCount;
    std::uint32_t MinOutputBufferCount;
    std::uint32_t MaxOutputBufferCount;
};

struct XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS {
    const WAVEFORMATEX* pFormat;
    std::uint32_t MaxFrameCount;
};

enum XAPO_BUFFER_FLAGS : std::uint32_t { XAPO_BUFFER_SILENT = 0, XAPO_BUFFER_VALID = 1 };

struct XAPO_PROCESS_BUFFER_PARAMETERS {
    void* pBuffer;
    XAPO_BUFFER_FLAGS BufferFlags;
    std::uint32_t ValidFrameCount;
};

// Our own identifiers of the two interfaces.
extern const IID IID_IXAPO;
extern const IID IID_IXAPOParameters;

class IXAPO : public IUnknown {
public:
    // A copy in task-allocator memory that the caller frees with CoTaskMemFree.
    virtual HRESULT GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) = 0;
    virtual HRESULT IsInputFormatSupported(const WAVEFORMATEX* outputFormat,
                                           const WAVEFORMATEX* requestedInputFormat,
                                           WAVEFORMATEX** supportedInputFormat) = 0;
    virtual HRESULT IsOutputFormatSupported(const WAVEFORMATEX* inputFormat,
                                            const WAVEFORMATEX* requestedOutputFormat,
                                            WAVEFORMATEX** supportedOutputFormat) = 0;
    virtual HRESULT Initialize(const void* data, std::uint32_t byteSize) = 0;
    virtual void Reset() = 0;
    virtual HRESULT LockForProcess(std::uint32_t inputCount,
                                   const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                   std::uint32_t outputCount,
                                   const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) = 0;
    virtual void UnlockForProcess() = 0;
    virtual void Process(std::uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                         std::uint32_t outputCount, XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                         int isEnabled) = 0;
    virtual std::uint32_t CalcInputFrames(std::uint32_t outputFrameCount) = 0;
    virtual std::uint32_t CalcOutputFrames(std::uint32_t inputFrameCount) = 0;

protected:
    ~IXAPO() = default;
};

class IXAPOParameters : public IUnknown {
public:
    virtual void SetParameters(const void* parameters, std::uint32_t byteSize) = 0;
    virtual void GetParameters(void* parameters, std::uint32_t byteSize) = 0;

protected:
    ~IXAPOParameters() = default;
};

}  // namespace xaudio2
