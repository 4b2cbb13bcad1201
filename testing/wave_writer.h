// RIFF wave files for tests: integer PCM of 8, 16, 24 and 32 bits, 32-bit float, the extensible
// format, "smpl" loops before or after "data", odd-sized chunks with their pad byte, and fields
// that override computed sizes so that tests can write files that must be refused.
// The RIFF assembly and format block are shared with the xWMA writer. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/vorbis_writer.h"

namespace z64test {

// One chunk: a 4-character id and its bytes; an odd size is followed by a pad byte. The size
// field overrides the header's size (the bytes are written as given).
struct RiffChunk {
    std::string id;
    StreamBytes data;
    std::optional<std::uint32_t> size;
};

// "RIFF", size, the form, then the chunks. The RIFF size defaults to the bytes that follow it.
StreamBytes riffFile(const char* form, const std::vector<RiffChunk>& chunks,
                     std::optional<std::uint32_t> riffSize = std::nullopt);

// The "fmt " chunk body. Block align defaults to channels x bits / 8, the byte rate to block
// align x rate. Extensible: tag 0xFFFE, extension size 22, valid bits = bits, the mask and a
// sub-format whose first 16 bits are the tag (40 bytes). Otherwise 16 bytes, or 18 with an
// extension size of 0 when extensionField is set.
struct WaveFormat {
    std::uint16_t tag = 1;  // 1 PCM, 3 float, 0x161/0x162 xWMA
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    std::optional<std::uint16_t> blockAlign;
    std::optional<std::uint32_t> bytesPerSecond;
    bool extensible = false;
    std::uint32_t channelMask = 0;
    bool extensionField = false;
};
StreamBytes waveFormatBlock(const WaveFormat& format);

// "smpl": the 36-byte sampler header and one 24-byte loop record (60 bytes).
struct WaveLoop {
    std::uint32_t loopCount = 1;
    std::uint32_t samplerDataSize = 0;
    std::uint32_t type = 0;  // 0 forward, 1 alternating
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // inclusive, in frames
    bool afterData = false;
};

struct WaveFile {
    WaveFormat format;
    StreamBytes data;  // the sample bytes (see the packers below)
    std::optional<WaveLoop> loop;
    std::vector<RiffChunk> leadingChunks;   // before "fmt ", skipped by readers
    std::vector<RiffChunk> middleChunks;    // between "fmt " and "data"
    std::optional<std::uint32_t> dataSize;  // "data" size field; may run past the file end
    std::optional<std::uint32_t> riffSize;
};
StreamBytes waveFile(const WaveFile& file);

// Sample bytes of each format, little-endian, interleaved as given.
StreamBytes pcm8Bytes(const std::vector<std::uint8_t>& samples);
StreamBytes pcm16Bytes(const std::vector<std::int16_t>& samples);
StreamBytes pcm24Bytes(const std::vector<std::int32_t>& samples);  // low 24 bits of each
StreamBytes pcm32Bytes(const std::vector<std::int32_t>& samples);
StreamBytes floatBytes(const std::vector<float>& samples);

// A 16-bit PCM file of the samples.
WaveFile pcm16Wave(std::uint16_t channels, std::uint32_t rate,
                   const std::vector<std::int16_t>& samples);

// Files a reader must refuse, one fault each (name, bytes).
struct NamedStreamFile {
    std::string name;
    StreamBytes bytes;
};
std::vector<NamedStreamFile> waveFaults();

}  // namespace z64test
