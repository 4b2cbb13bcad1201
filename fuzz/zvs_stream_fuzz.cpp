// Fuzz target of ".zvs" and plain Ogg Vorbis streams: the input goes through a reader slot as a
// memory file and as a disc file (a ring and a reader thread), is opened, started at frame 0 and
// played into a source voice, one loop pass included, until its last buffer or a bound.
// The decode of a valid input is its 16-bit PCM as the memory file plays it.
#include <cstdint>
#include <vector>

#include "fuzz_decode.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "testing/audio_rig.h"
#include "testing/fuzz_support.h"
#include "testing/memory_disc_file.h"
#include "testing/stream_feed.h"

namespace z64fuzz_zvs_stream {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::uint32_t kRingBytes = 16384;

using z64test::fuzzCheck;

// What the voice's output holds as 16-bit little-endian samples (the stand-in plays a sample s
// as s / 32768).
std::vector<std::uint8_t> pcmBytes(const std::vector<float>& output, std::size_t samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples * 2);
    for (std::size_t i = 0; i < samples && i < output.size(); ++i) {
        const auto s = static_cast<std::int16_t>(output[i] * 32768.0f);
        out.push_back(static_cast<std::uint8_t>(s & 0xFF));
        out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

struct Played {
    bool started = false;
    std::uint32_t channels = 0;
    z64test::SFeedResult feed;
};

// Opens, describes, starts and plays the stream of one file.
Played play(msnd::CMsndStrFile& file, std::uint8_t* ring, std::uint32_t loopCount,
            bool keepOutput) {
    Played played;
    msnd::CMsndStrReaderSlot slot;
    if (ring != nullptr) fuzzCheck(slot.setBuffer(ring, kRingBytes) == win32::S_OK);
    if (slot.openReader(&file, 0) < 0) {
        fuzzCheck(slot.releaseReader() == win32::S_FALSE);
        fuzzCheck(!file.isInUse());
        return played;
    }
    const xaudio2::WAVEFORMATEX* format = slot.getFormat();
    fuzzCheck(format != nullptr && format->nChannels != 0 && format->wBitsPerSample == 16);
    const std::uint32_t total = slot.getTotalFrames();
    if (slot.getLoopLength() != 0) fuzzCheck(slot.getLoopStart() < total);
    msnd::SStrInfo info{};
    fuzzCheck(slot.getInfo(&info) && info.totalFrames == total);
    fuzzCheck(slot.startAt(msnd::STR_POSITION_FRAMES, total) == win32::E_INVALIDARG);
    played.channels = format->nChannels;
    if (slot.startAt(msnd::STR_POSITION_FRAMES, 0) == win32::S_OK) {
        // A plain stereo device: only the voice's own output matters.
        msnd::SDeviceCoreParams device{};
        device.speakerChannels = 2;
        z64test::AudioRig rig(device);
        fuzzCheck(rig.result() == 0);
        z64test::SFeedOptions options;
        options.loopCount = loopCount;
        options.maxBuffers = 64;
        options.maxPasses = 400;
        options.keepOutput = keepOutput;
        played.feed = z64test::feedStream(rig, slot, options);
        if (played.feed.ended) fuzzCheck(played.feed.endPositions.back() <= total);
        played.started = true;
    }
    fuzzCheck(slot.releaseReader() == win32::S_OK);
    fuzzCheck(!file.isInUse());
    return played;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(zvs_stream)(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    // An exact copy, so that a read past the input's end is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    {
        msnd::CMsndStrFile memory;
        fuzzCheck(memory.openFromMemory(bytes.data(), static_cast<std::uint32_t>(size), nullptr) ==
                  0);
        play(memory, nullptr, 1, false);
    }
    {
        z64test::MemoryDiscFile disc;
        fuzzCheck(disc.open(bytes) == 0);
        std::vector<std::uint8_t> ring(kRingBytes);
        play(disc, ring.data(), 1, false);
    }
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size == 0 || size > kMaxInput) return false;
    const std::vector<std::uint8_t> bytes(data, data + size);
    msnd::CMsndStrFile memory;
    if (memory.openFromMemory(bytes.data(), static_cast<std::uint32_t>(size), nullptr) != 0)
        return false;
    const Played played = play(memory, nullptr, 0, true);
    if (!played.started || !played.feed.ended) return false;
    const std::size_t samples = static_cast<std::size_t>(played.feed.frames) * played.channels;
    out = pcmBytes(played.feed.output, samples);
    return out.size() == samples * 2;
}

}  // namespace z64fuzz_zvs_stream
