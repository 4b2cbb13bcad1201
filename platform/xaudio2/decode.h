// Source formats of the audio stand-in: checking a wave format, and turning its bytes into float
// samples (integer PCM, float, MS ADPCM blocks; xWMA is described but not decoded).
//
// Integer PCM converts as value / 2^(bits-1) (8-bit samples are unsigned, offset by 128); float
// samples pass unchanged. MS ADPCM blocks decode with the format's coefficient table: per
// channel a header (predictor index byte, initial delta, then sample 1 and sample 2 as signed
// 16-bit values, each field for all channels in turn), frames 0 and 1 being sample 2 and sample
// 1, then 4-bit codes, high nibble first, channels interleaved code by code. A code c (signed,
// -8..7) gives predictor + c x delta, clamped to 16 bits, where the predictor is
// (sample1 x coef1 + sample2 x coef2) / 256 rounded down; the delta then becomes
// adaptation[c & 15] x delta / 256 rounded down, at least 16 (and held below 2^21 so a hostile
// block cannot overflow). The decoders never read past the bytes they are given.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/xaudio2/xapo.h"

namespace xaudio2 {

#pragma pack(push, 1)
struct ADPCMCOEFSET {
    std::int16_t iCoef1;
    std::int16_t iCoef2;
};
// The MS ADPCM format record with the standard seven coefficient pairs (cbSize 32); a format
// may carry more pairs after them.
struct ADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    std::uint16_t wSamplesPerBlock;
    std::uint16_t wNumCoef;
    ADPCMCOEFSET aCoef[7];
};
#pragma pack(pop)
static_assert(sizeof(ADPCMWAVEFORMAT) == 50);

constexpr ADPCMCOEFSET kAdpcmStandardCoefficients[7] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
constexpr std::int32_t kAdpcmAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                               768, 614, 512, 409, 307, 230, 230, 230};

enum class SampleKind : std::uint8_t { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Adpcm, Wma };

constexpr std::uint32_t kAdpcmMaxCoefficients = 256;

struct SourceFormat {
    SampleKind kind = SampleKind::Pcm16;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    // Bytes of one frame (PCM, float), of one block (ADPCM) or of one packet (xWMA).
    std::uint32_t blockAlign = 0;
    std::uint32_t samplesPerBlock = 1;  // ADPCM frames per block; 1 otherwise
    std::uint32_t coefficientCount = 0;
    ADPCMCOEFSET coefficients[kAdpcmMaxCoefficients] = {};
};

// Checks the format record (and the extension its cbSize announces) and describes it.
// E_INVALIDARG for a null, unknown or inconsistent format: channels outside 1..64 (ADPCM 1..2),
// a rate outside 1000..200000 Hz, a block align that does not match the sample width (zero
// included), an extensible record with a short extension or another sub-format, an ADPCM
// record without its coefficient table or whose samples per block do not fit its block.
HRESULT describeSourceFormat(const WAVEFORMATEX* format, SourceFormat* out);

// Whole frames that byteCount bytes hold (a trailing partial frame or ADPCM block counts for
// the frames its bytes hold). 0 for xWMA, whose length comes from its packet table.
std::uint64_t framesInBytes(const SourceFormat& format, std::uint64_t byteCount);

// Converts frames of integer PCM or float (interleaved) to float samples; the caller gives
// frames x blockAlign bytes and room for frames x channels floats.
void convertPcmFrames(const SourceFormat& format, const std::uint8_t* bytes, std::uint32_t frames,
                      float* out);

// Decodes one ADPCM block of the given bytes (at most blockAlign are used) into interleaved
// 16-bit samples, room for samplesPerBlock x channels. Returns the frames decoded: fewer than
// samplesPerBlock when the block is cut short, 0 when its header is incomplete or names a
// predictor outside the coefficient table.
std::uint32_t decodeAdpcmBlock(const SourceFormat& format, const std::uint8_t* block,
                               std::size_t byteCount, std::int16_t* out);

}  // namespace xaudio2
