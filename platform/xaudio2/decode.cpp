// Source format checks and sample conversion of the audio stand-in.
#include "platform/xaudio2/decode.h"

#include <algorithm>
#include <cstring>

#include "platform/xaudio2/source_queue.h"

namespace xaudio2 {
namespace {

// Turns a wave format record into a SourceFormat, then uses that description to count frames and
// convert sample bytes. describeSourceFormat picks a helper by format tag, and out is written
// after the checks have passed, so a refused format leaves it as it was. The other functions lean
// on the ranges checked there, such as a channel count that is not zero. Linear data goes through
// convertPcmFrames, while ADPCM goes block by block through decodeAdpcmBlock, which asks
// framesInBytes how far a cut block reaches. Nothing is kept between calls, because an ADPCM block
// carries its own start values.
constexpr std::uint32_t kDecodeAdpcmHeaderBytes = 7;
// Upper bound of the step size. Times the largest adaptation factor, 768, it gives 1610611968,
// which still fits a signed 32-bit value.
constexpr std::int32_t kDecodeAdpcmMaxDelta = (1 << 21) - 1;

// Assembles the value from single bytes, low byte first, so p needs no alignment. The cast through
// uint16 brings the sign back: bytes FE FF give 0xFFFE, which becomes -2.
std::int16_t decodeReadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

bool decodeRateAndChannelsFit(const WAVEFORMATEX& f, std::uint32_t maxChannels) {
    return f.nChannels >= 1 && f.nChannels <= maxChannels &&
           f.nSamplesPerSec >= XAUDIO2_MIN_SAMPLE_RATE &&
           f.nSamplesPerSec <= XAUDIO2_MAX_SAMPLE_RATE;
}

HRESULT decodeDescribeLinear(const WAVEFORMATEX& f, bool isFloat, SourceFormat* out) {
    SampleKind kind;
    if (isFloat) {
        if (f.wBitsPerSample != 32) return win32::E_INVALIDARG;
        kind = SampleKind::Float32;
    } else {
        switch (f.wBitsPerSample) {
            case 8:
                kind = SampleKind::Pcm8;
                break;
            case 16:
                kind = SampleKind::Pcm16;
                break;
            case 24:
                kind = SampleKind::Pcm24;
                break;
            case 32:
                kind = SampleKind::Pcm32;
                break;
            default:
                return win32::E_INVALIDARG;
        }
    }
    if (!decodeRateAndChannelsFit(f, XAUDIO2_MAX_AUDIO_CHANNELS)) return win32::E_INVALIDARG;
    // Ties the frame size to the sample width, because convertPcmFrames steps by sample width and
    // framesInBytes divides by blockAlign. Stereo 24-bit must say 2 x 3 = 6; a padded 8 is
    // refused.
    if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8u)) return win32::E_INVALIDARG;
    out->kind = kind;
    out->channels = f.nChannels;
    out->sampleRate = f.nSamplesPerSec;
    out->blockAlign = f.nBlockAlign;
    out->samplesPerBlock = 1;
    return win32::S_OK;
}

// Takes the pointer and not a reference to a bare WAVEFORMATEX, because the extension bytes right
// behind the record are read too. cbSize is checked twice: first for the smallest table, then for
// the announced one.
HRESULT decodeDescribeAdpcm(const WAVEFORMATEX* format, SourceFormat* out) {
    const WAVEFORMATEX& f = *format;
    if (!decodeRateAndChannelsFit(f, 2) || f.wBitsPerSample != 4) return win32::E_INVALIDARG;
    const std::uint32_t header = kDecodeAdpcmHeaderBytes * f.nChannels;
    // The smallest extension is 4 bytes of counts plus 7 pairs of 4 bytes, 32 in all. This must
    // pass before ext is read.
    if (f.nBlockAlign < header || f.cbSize < 4 + 7 * sizeof(ADPCMCOEFSET)) {
        return win32::E_INVALIDARG;
    }
    const auto* ext = reinterpret_cast<const std::uint8_t*>(format) + sizeof(WAVEFORMATEX);
    const std::uint32_t samplesPerBlock = static_cast<std::uint16_t>(ext[0] | (ext[1] << 8));
    const std::uint32_t coefCount = static_cast<std::uint16_t>(ext[2] | (ext[3] << 8));
    // The upper limit is the size of the coefficients array, and it covers every value of the
    // one-byte predictor index. With 8 pairs cbSize must be at least 4 + 32 = 36, or the copy loop
    // would read past the record.
    if (coefCount < 7 || coefCount > kAdpcmMaxCoefficients ||
        f.cbSize < 4 + coefCount * sizeof(ADPCMCOEFSET)) {
        return win32::E_INVALIDARG;
    }
    // Two frames come from the header, and each byte after it holds two codes shared among the
    // channels. A stereo block of 512 bytes has a 14-byte header, so it holds 2 + 498 x 2 / 2 =
    // 500 frames. The header check above keeps the unsigned subtraction from wrapping.
    const std::uint32_t capacity = 2 + (f.nBlockAlign - header) * 2 / f.nChannels;
    if (samplesPerBlock < 2 || samplesPerBlock > capacity) return win32::E_INVALIDARG;
    out->kind = SampleKind::Adpcm;
    out->channels = f.nChannels;
    out->sampleRate = f.nSamplesPerSec;
    out->blockAlign = f.nBlockAlign;
    out->samplesPerBlock = samplesPerBlock;
    out->coefficientCount = coefCount;
    for (std::uint32_t i = 0; i < coefCount; ++i) {
        out->coefficients[i].iCoef1 = decodeReadI16(ext + 4 + i * 4);
        out->coefficients[i].iCoef2 = decodeReadI16(ext + 6 + i * 4);
    }
    return win32::S_OK;
}

}  // namespace

HRESULT describeSourceFormat(const WAVEFORMATEX* format, SourceFormat* out) {
    if (format == nullptr || out == nullptr) return win32::E_INVALIDARG;
    const WAVEFORMATEX& f = *format;
    switch (f.wFormatTag) {
        case WAVE_FORMAT_PCM:
            return decodeDescribeLinear(f, false, out);
        case WAVE_FORMAT_IEEE_FLOAT:
            return decodeDescribeLinear(f, true, out);
        case WAVE_FORMAT_EXTENSIBLE: {
            constexpr std::uint32_t extension = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
            // Has to come before the memcpy, which reads the whole extensible record from the
            // caller's memory.
            if (f.cbSize < extension) return win32::E_INVALIDARG;
            WAVEFORMATEXTENSIBLE ext;
            std::memcpy(&ext, format, sizeof(ext));
            const std::uint16_t valid = ext.Samples.wValidBitsPerSample;
            // Fewer valid bits than the container are accepted, zero included, but the value is
            // not passed on: 20 valid bits in a 32-bit container convert as plain 32-bit samples.
            if (valid > f.wBitsPerSample) return win32::E_INVALIDARG;
            if (ext.SubFormat == KSDATAFORMAT_SUBTYPE_PCM)
                return decodeDescribeLinear(f, false, out);
            if (ext.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) {
                return decodeDescribeLinear(f, true, out);
            }
            return win32::E_INVALIDARG;
        }
        case WAVE_FORMAT_ADPCM:
            return decodeDescribeAdpcm(format, out);
        case WAVE_FORMAT_WMAUDIO2:
        case WAVE_FORMAT_WMAUDIO3:
            // The bit depth is not looked at for these tags, and blockAlign has no relation to the
            // channel count to check, so it just must not be zero.
            if (!decodeRateAndChannelsFit(f, XAUDIO2_MAX_AUDIO_CHANNELS) || f.nBlockAlign == 0) {
                return win32::E_INVALIDARG;
            }
            out->kind = SampleKind::Wma;
            out->channels = f.nChannels;
            out->sampleRate = f.nSamplesPerSec;
            out->blockAlign = f.nBlockAlign;
            out->samplesPerBlock = 1;
            return win32::S_OK;
        default:
            return win32::E_INVALIDARG;
    }
}

std::uint64_t framesInBytes(const SourceFormat& format, std::uint64_t byteCount) {
    if (format.blockAlign == 0) return 0;
    switch (format.kind) {
        case SampleKind::Wma:
            return 0;
        case SampleKind::Adpcm: {
            const std::uint64_t whole = byteCount / format.blockAlign;
            const std::uint64_t tail = byteCount % format.blockAlign;
            const std::uint64_t header = kDecodeAdpcmHeaderBytes * format.channels;
            std::uint64_t tailFrames = 0;
            // A tail shorter than the header yields no frame, since even the first two need the
            // full header. For a mono format with 256-byte blocks of 500 frames, 300 bytes are one
            // block and a tail of 44, which gives 2 + 37 x 2 = 76 frames, 576 in total.
            if (tail >= header) {
                // The cap matters when a block is larger than its frame count needs: the spare
                // bytes at its end do not count as frames.
                tailFrames = std::min<std::uint64_t>(format.samplesPerBlock,
                                                     2 + (tail - header) * 2 / format.channels);
            }
            return whole * format.samplesPerBlock + tailFrames;
        }
        default:
            return byteCount / format.blockAlign;
    }
}

void convertPcmFrames(const SourceFormat& format, const std::uint8_t* bytes, std::uint32_t frames,
                      float* out) {
    const std::size_t count = static_cast<std::size_t>(frames) * format.channels;
    switch (format.kind) {
        case SampleKind::Pcm8:
            for (std::size_t i = 0; i < count; ++i) {
                // Byte 0 becomes -1.0, 128 becomes 0.0 and 255 becomes 0.9921875.
                out[i] = static_cast<float>(static_cast<int>(bytes[i]) - 128) / 128.0f;
            }
            break;
        case SampleKind::Pcm16:
            for (std::size_t i = 0; i < count; ++i) {
                out[i] = static_cast<float>(decodeReadI16(bytes + i * 2)) / 32768.0f;
            }
            break;
        case SampleKind::Pcm24:
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* p = bytes + i * 3;
                const std::uint32_t raw = (static_cast<std::uint32_t>(p[0]) << 8) |
                                          (static_cast<std::uint32_t>(p[1]) << 16) |
                                          (static_cast<std::uint32_t>(p[2]) << 24);
                // Top-aligned in 32 bits, so the sign comes for free.
                out[i] = static_cast<float>(static_cast<std::int32_t>(raw) / 256) / 8388608.0f;
            }
            break;
        case SampleKind::Pcm32:
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t raw;
                std::memcpy(&raw, bytes + i * 4, 4);
                // Goes through double, which holds any 32-bit integer exactly, so rounding happens
                // once, in the final cast to float. The top value 0x7FFFFFFF rounds to 1.0.
                out[i] = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(raw)) /
                                            2147483648.0);
            }
            break;
        case SampleKind::Float32:
            std::memcpy(out, bytes, count * sizeof(float));
            break;
        case SampleKind::Adpcm:
        case SampleKind::Wma:
            // These kinds come out as silence here; ADPCM samples are obtained from
            // decodeAdpcmBlock.
            std::fill(out, out + count, 0.0f);
            break;
    }
}

std::uint32_t decodeAdpcmBlock(const SourceFormat& format, const std::uint8_t* block,
                               std::size_t byteCount, std::int16_t* out) {
    const std::uint32_t channels = format.channels;
    if (format.kind != SampleKind::Adpcm || channels == 0 || channels > 2) return 0;
    // Bytes beyond one block belong to the next one and would otherwise be counted as frames of
    // this one.
    byteCount = std::min<std::size_t>(byteCount, format.blockAlign);
    if (byteCount < kDecodeAdpcmHeaderBytes * channels) return 0;

    std::int32_t coef1[2];
    std::int32_t coef2[2];
    std::int32_t delta[2];
    std::int32_t sample1[2];
    std::int32_t sample2[2];
    for (std::uint32_t c = 0; c < channels; ++c) {
        const std::uint8_t predictor = block[c];
        // The index is checked before the table is read. When the second channel fails here, the
        // first channel's header samples are already in out, so a return of 0 does not mean out is
        // untouched.
        if (predictor >= format.coefficientCount) return 0;
        coef1[c] = format.coefficients[predictor].iCoef1;
        coef2[c] = format.coefficients[predictor].iCoef2;
        // For stereo the predictors sit at bytes 0 and 1, the deltas at 2 and 4, sample 1 at 6 and
        // 8, sample 2 at 10 and 12, and the codes start at 14.
        delta[c] = decodeReadI16(block + channels + 2 * c);
        sample1[c] = decodeReadI16(block + 3 * channels + 2 * c);
        sample2[c] = decodeReadI16(block + 5 * channels + 2 * c);
        out[c] = static_cast<std::int16_t>(sample2[c]);
        out[channels + c] = static_cast<std::int16_t>(sample1[c]);
    }

    // At least the two header frames, since the whole header is there.
    const auto frameLimit = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(format.samplesPerBlock, framesInBytes(format, byteCount)));
    const std::uint8_t* codes = block + kDecodeAdpcmHeaderBytes * channels;
    std::uint32_t codeIndex = 0;
    for (std::uint32_t frame = 2; frame < frameLimit; ++frame) {
        // codeIndex runs on across frames, so a mono byte holds two successive frames and a stereo
        // byte holds both channels of one frame.
        for (std::uint32_t c = 0; c < channels; ++c, ++codeIndex) {
            const std::uint8_t byte = codes[codeIndex / 2];
            const std::uint32_t code = (codeIndex % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
            const std::int32_t signedCode =
                code >= 8 ? static_cast<std::int32_t>(code) - 16 : static_cast<std::int32_t>(code);
            const std::int64_t weighted = static_cast<std::int64_t>(sample1[c]) * coef1[c] +
                                          static_cast<std::int64_t>(sample2[c]) * coef2[c];
            // Rounded down, also for negative sums.
            const std::int64_t predicted = (weighted >= 0 ? weighted : weighted - 255) / 256;
            const std::int64_t value = std::clamp<std::int64_t>(
                predicted + static_cast<std::int64_t>(signedCode) * delta[c], -32768, 32767);
            // The older sample must be moved before sample1 is replaced. The clamped value is what
            // feeds the next prediction. With coefficients 512 and -256, samples 100 and 90
            // predict 28160 / 256 = 110; code 15 counts as -1, so a delta of 16 gives 94.
            sample2[c] = sample1[c];
            sample1[c] = static_cast<std::int32_t>(value);
            out[frame * channels + c] = static_cast<std::int16_t>(value);
            // Indexed with the raw nibble, not the signed code. Code 7 with a delta of 100 gives
            // 614 x 100 / 256, rounded down to 239. The header's delta is signed, so the product
            // can be negative until the clamp has lifted it to 16.
            const std::int64_t adapted =
                static_cast<std::int64_t>(kAdpcmAdaptation[code]) * delta[c];
            const std::int64_t nextDelta = adapted >= 0 ? adapted / 256 : (adapted - 255) / 256;
            delta[c] = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(nextDelta, 16, kDecodeAdpcmMaxDelta));
        }
    }
    return frameLimit;
}

}  // namespace xaudio2
