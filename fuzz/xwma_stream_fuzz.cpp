// Fuzz target of the xWMA stream files: the input goes through a reader slot as a memory file,
// as a disc file (packet ring and reader thread) and through the information probe of a slot
// without a buffer; what opens is started at frame 0 and played to its end (bounded). The forms
// must agree on the description and, when both play to the end, on the packets they submit.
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

namespace z64fuzz_xwma_stream {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::uint32_t kDecodeBytes = 128 * 1024;

using z64test::fuzzCheck;

z64test::SStreamPlay playOnce(z64test::AudioRig& rig, msnd::CMsndStrFile* file,
                              std::vector<std::uint8_t>* decode) {
    z64test::SFeedOptions options;
    options.loopCount = 2;  // never used: xWMA does not loop
    options.maxBuffers = 48;
    options.maxPasses = 400;
    const z64test::SStreamPlay p = z64test::playStreamFile(rig, file, decode, options);
    if (p.open >= 0) fuzzCheck(p.heldWhileOpen);
    fuzzCheck(p.releasedAfter);
    if (p.start >= 0) {
        fuzzCheck(p.feed.loopPasses == 0);
        std::uint32_t previous = 0;
        for (std::uint32_t end : p.feed.endPositions) {
            fuzzCheck(end >= previous && end <= p.info.totalFrames);
            previous = end;
        }
        if (p.feed.ended) fuzzCheck(previous == p.info.totalFrames);
    }
    return p;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(xwma_stream)(const std::uint8_t* data, std::size_t size) {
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

    msnd::CMsndStrReaderSlot bare;
    msnd::SStrInfo probed{};
    const bool probeOpened = bare.probe(&probed, &disc, 0);
    fuzzCheck(!disc.isInUse());

    // A disc file shorter than the format probe is not recognised; otherwise the forms of an
    // xWMA file agree (the probe holds no table and sees fewer faults).
    const bool xwma =
        size >= 256 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "XWMA", 4) == 0;
    if (!xwma) return 0;
    fuzzCheck(m.open == d.open);
    if (m.open >= 0) {
        fuzzCheck(m.info.channels >= 1 && m.info.channels <= 6);
        fuzzCheck(std::memcmp(&m.info, &d.info, sizeof(m.info)) == 0);
        fuzzCheck(probeOpened);
        fuzzCheck(std::memcmp(&m.info, &probed, sizeof(m.info)) == 0);
    }
    if (m.start >= 0 && d.start >= 0 && m.feed.voiceResult >= 0 && d.feed.voiceResult >= 0 &&
        m.feed.ended && d.feed.ended) {
        fuzzCheck(m.feed.frames == d.feed.frames);
        fuzzCheck(m.feed.endPositions == d.feed.endPositions);
    }
    return 0;
}

// The decoded bytes after each packet (the packet table as the reader hands it to the engine),
// from a memory file started at frame 0.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size > kMaxInput) return false;
    std::uint32_t decoded = 0;
    return z64test::submitWithoutPlaying(
        data, size, 0, 48,
        [&](const xaudio2::WAVEFORMATEX&, const msnd::SStrBufferDesc& desc, const std::uint8_t*) {
            fuzzCheck(desc.packetCount == 1);
            decoded += desc.decodedBytes;
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<std::uint8_t>(decoded >> (8 * b)));
        });
}

}  // namespace z64fuzz_xwma_stream
