// Ogg Vorbis streams for tests: an encoder over libvorbisenc for synthesised tones, and the
// reference decode through vorbisfile that a stream's output is compared with.
// Encoding is deterministic: the same tone, comments, quality and serial give the same bytes.
// Pure functions; safe to call from several threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

using StreamBytes = std::vector<std::uint8_t>;

struct VorbisTone {
    std::uint32_t channels = 2;  // 1 to 8
    std::uint32_t rate = 48000;
    std::vector<std::int16_t> samples;  // interleaved by channel; frames = size / channels
    std::vector<std::string> comments;  // user comments, e.g. "LOOP=44100"
    float quality = 0.2f;               // VBR quality, -0.1 to 1
    int serial = 0x5A535452;            // Ogg logical stream serial
};

// The Ogg Vorbis stream of the tone; empty when the encoder refuses the set-up.
StreamBytes vorbisStream(const VorbisTone& tone);

// What vorbisfile makes of an Ogg Vorbis stream in memory.
struct VorbisDecode {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    std::int64_t totalFrames = 0;       // ov_pcm_total
    std::vector<std::string> comments;  // ov_comment's user comments
    StreamBytes pcm;                    // ov_read: 16-bit signed little-endian, interleaved
};
VorbisDecode decodeVorbis(const StreamBytes& ogg);

// The 16-bit samples of a decode's PCM bytes.
std::vector<std::int16_t> pcmSamples(const StreamBytes& pcm);

}  // namespace z64test
