// Fuzz target of the wave stream files: the input goes through a reader slot as a memory file
// and as a disc file (ring and reader thread), is started at frame 0 and played to its end with
// loop passes (bounded). Both forms must agree on whether the file opens, on its description and,
// when both start, on the frames they play.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "testing/audio_rig.h"
#include "testing/fuzz_support.h"
#include "testing/memory_disc_file.h"
#include "testing/stream_feed.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::uint32_t kDecodeBytes = 1 << 18;
constexpr std::uint32_t kLoopPasses = 2;

using z64test::fuzzCheck;

struct Played {
    win32::HRESULT open = win32::E_FAIL;
    win32::HRESULT start = win32::E_FAIL;
    msnd::SStrInfo info{};
    z64test::SFeedResult feed;
};

Played playOnce(z64test::AudioRig& rig, msnd::CMsndStrFile* file,
                std::vector<std::uint8_t>* decode) {
    Played p;
    msnd::CMsndStrReaderSlot slot;
    if (decode != nullptr) {
        fuzzCheck(slot.setBuffer(decode->data(), static_cast<std::uint32_t>(decode->size())) == 0);
    }
    p.open = slot.openReader(file, 0);
    if (p.open >= 0) {
        fuzzCheck(file->isInUse());
        fuzzCheck(slot.getInfo(&p.info));
        p.start = slot.startAt(msnd::STR_POSITION_FRAMES, 0);
        if (p.start >= 0) {
            z64test::SFeedOptions options;
            options.loopCount = kLoopPasses;
            options.maxBuffers = 24;
            options.maxPasses = 400;
            p.feed = z64test::feedStream(rig, slot, options);
        }
        fuzzCheck(slot.releaseReader() == 0);
    }
    fuzzCheck(!file->isInUse());
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::AudioRig rig;
    fuzzCheck(rig.result() == 0);
    // The memory file gets a copy of exactly the input's size, so a read past it is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    msnd::CMsndStrFile memory;
    const std::uint8_t empty = 0;
    fuzzCheck(memory.openFromMemory(bytes.empty() ? &empty : bytes.data(),
                                    static_cast<std::uint32_t>(bytes.size()), nullptr) == 0);
    const Played m = playOnce(rig, &memory, nullptr);

    z64test::MemoryDiscFile disc;
    fuzzCheck(disc.open(bytes) == 0);
    std::vector<std::uint8_t> decode(kDecodeBytes);
    const Played d = playOnce(rig, &disc, &decode);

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
bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    out.clear();
    if (size == 0 || size > kMaxInput) return false;
    const std::vector<std::uint8_t> bytes(data, data + size);
    msnd::CMsndStrFile memory;
    if (memory.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr) != 0)
        return false;
    msnd::CMsndStrReaderSlot slot;
    if (slot.openReader(&memory, 0) < 0 || slot.startAt(msnd::STR_POSITION_FRAMES, 0) < 0)
        return false;
    z64test::AudioRig rig;
    if (rig.result() != 0) return false;
    msnd::CMsndSourceVoice voice;
    if (voice.create(rig.core(), slot.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 0, false,
                     0) < 0)
        return false;
    // The voice is never started: it only keeps the buffers the reader submits.
    constexpr std::uint32_t kBuffers = 32;
    constexpr std::uint32_t kBytes = 32768;
    std::vector<std::uint8_t> buffers(std::size_t{kBuffers} * kBytes);
    msnd::SStrBufferDesc descs[kBuffers] = {};
    const std::uint32_t frameBytes = slot.getFormat()->nBlockAlign;
    std::uint32_t loops = 0;
    bool last = false;
    for (std::uint32_t i = 0; i < kBuffers && !last; ++i) {
        std::uint8_t* at = buffers.data() + std::size_t{i} * kBytes;
        if (slot.submit(&voice, at, kBytes, &descs[i], &loops) != 0) break;
        out.insert(out.end(), at, at + std::size_t{descs[i].frames} * frameBytes);
        last = (descs[i].flags & msnd::STR_BUFFER_LAST) != 0;
    }
    voice.destroy();
    return last;
}
