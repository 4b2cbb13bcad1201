// Fuzz target of the wave stream files: the input goes through a reader slot as a memory file
// and as a disc file (ring and reader thread), is started at frame 0 and played to its end with
// loop passes (bounded). Both forms must agree on whether the file opens, on its description and,
// when both start, on the frames they play.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "testing/audio_rig.h"
#include "testing/fuzz_support.h"
#include "testing/memory_disc_file.h"
#include "testing/stream_feed.h"

namespace z64fuzz_wave_stream {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::uint32_t kDecodeBytes = 1 << 18;
constexpr std::uint32_t kLoopPasses = 2;

using z64test::fuzzCheck;

z64test::SStreamPlay playOnce(z64test::AudioRig& rig, msnd::CMsndStrFile* file,
                              std::vector<std::uint8_t>* decode) {
    z64test::SFeedOptions options;
    options.loopCount = kLoopPasses;
    options.maxBuffers = 24;
    options.maxPasses = 400;
    const z64test::SStreamPlay p = z64test::playStreamFile(rig, file, decode, options);
    if (p.open >= 0) fuzzCheck(p.heldWhileOpen);
    fuzzCheck(p.releasedAfter);
    return p;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(wave_stream)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::AudioRig rig;
    fuzzCheck(rig.result() == 0);
    // The memory file gets a copy of exactly the input's size, so a read past it is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    msnd::CMsndStrFile memory;
    const std::uint8_t empty = 0;
    fuzzCheck(memory.openFromMemory(bytes.empty() ? &empty : bytes.data(),
                                    static_cast<std::uint32_t>(bytes.size()), nullptr) == 0);
    const z64test::SStreamPlay m = playOnce(rig, &memory, nullptr);

    z64test::MemoryDiscFile disc;
    fuzzCheck(disc.open(bytes) == 0);
    std::vector<std::uint8_t> decode(kDecodeBytes);
    const z64test::SStreamPlay d = playOnce(rig, &disc, &decode);

    // A disc file shorter than the format probe is not recognised; otherwise the two forms of a
    // wave file agree.
    const bool wave =
        size >= 256 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
    if (!wave) return 0;
    fuzzCheck(m.open == d.open);
    if (m.open >= 0) {
        fuzzCheck(m.info.channels >= 1 && m.info.channels <= 8);
        fuzzCheck(std::memcmp(&m.info, &d.info, sizeof(m.info)) == 0);
    }
    if (m.start >= 0 && d.start >= 0 && m.feed.voiceResult >= 0 && d.feed.voiceResult >= 0 &&
        m.feed.ended && d.feed.ended) {
        fuzzCheck(m.feed.frames == d.feed.frames);
        fuzzCheck(m.feed.endPositions.back() == d.feed.endPositions.back());
    }
    return 0;
}

// The bytes a valid file plays from frame 0 without loop passes, taken from a memory file.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size > kMaxInput) return false;
    return z64test::submitWithoutPlaying(
        data, size, 32768, 32,
        [&](const xaudio2::WAVEFORMATEX& format, const msnd::SStrBufferDesc& desc,
            const std::uint8_t* buffer) {
            out.insert(out.end(), buffer, buffer + std::size_t{desc.frames} * format.nBlockAlign);
        });
}

}  // namespace z64fuzz_wave_stream
