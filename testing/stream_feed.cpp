// Feeding a reader slot's stream to a plain source voice for tests and fuzz targets.
#include "testing/stream_feed.h"

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "testing/platform_hooks.h"

namespace z64test {
namespace {

// Drives a slot's stream through a source voice by hand: each submit fills a buffer and its
// descriptor, the voice's callbacks move the descriptor's state, and the feeding loop reuses a
// buffer once that state allows it. playStreamFile wraps this loop in opening, starting and
// releasing a reader. submitWithoutPlaying needs neither callback nor reuse, because its voice is
// never started and each buffer has memory of its own.
constexpr std::uint32_t kSlots = 4;

// Reads each buffer's context as its SStrBufferDesc and only stores the new state there; the
// feeding loop polls these states, so the other events need no action.
class FeedCallback final : public xaudio2::IXAudio2VoiceCallback {
public:
    void OnVoiceProcessingPassStart(xaudio2::UINT32) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override {}
    void OnBufferStart(void* context) override {
        if (context != nullptr)
            static_cast<msnd::SStrBufferDesc*>(context)->state.store(msnd::STR_BUFFER_PLAYING);
    }
    void OnBufferEnd(void* context) override {
        if (context != nullptr)
            static_cast<msnd::SStrBufferDesc*>(context)->state.store(msnd::STR_BUFFER_FINISHED);
    }
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, win32::HRESULT) override {}
};

// The feeder never sets FREE again after a buffer has played, so FINISHED has to count as reusable
// too.
bool isFree(const msnd::SStrBufferDesc& desc) {
    const std::uint8_t state = desc.state.load();
    return state == msnd::STR_BUFFER_FREE || state == msnd::STR_BUFFER_FINISHED;
}

}  // namespace

// Alternates between filling every free buffer and rendering one pass. 'ended' stays false when a
// submit fails or a limit is reached first; a run stopped by maxBuffers goes on rendering until
// maxPasses.
SFeedResult feedStream(AudioRig& rig, msnd::CMsndStrReaderSlot& slot, const SFeedOptions& options) {
    SFeedResult result;
    FeedCallback callback;
    msnd::CMsndSourceVoice voice;
    result.voiceResult =
        voice.create(rig.core(), slot.getFormat(), 0, slot.hasVorbisOrder(), slot.getTrackCount(),
                     1.0f, 0, 0, 2.0f, &callback, 0, false, 0);
    if (result.voiceResult < 0 || voice.voice() == nullptr) return result;
    result.voiceResult = voice.voice()->Start(0, 0);
    if (result.voiceResult < 0) return result;

    // Allocated once at full size, so the addresses given to the voice stay valid while buffers
    // are queued.
    std::vector<std::uint8_t> buffers(static_cast<std::size_t>(options.bufferBytes) * kSlots);
    msnd::SStrBufferDesc descs[kSlots] = {};
    std::uint32_t next = 0;
    // submit takes the count by address, so it gets a local copy and the options stay as given.
    std::uint32_t loopCount = options.loopCount;
    bool lastSubmitted = false;
    bool stop = false;
    for (int pass = 0; pass < options.maxPasses && !result.ended; ++pass) {
        // Looking at one descriptor is enough: they are used in ring order, so the next one is
        // also the oldest submitted.
        while (!lastSubmitted && !stop && isFree(descs[next]) &&
               result.buffers < options.maxBuffers) {
            msnd::SStrBufferDesc& desc = descs[next];
            std::uint8_t* data =
                buffers.data() + static_cast<std::size_t>(next) * options.bufferBytes;
            win32::HRESULT r = win32::S_FALSE;
            // A reader thread may still be decoding: wait (bounded) while it is not ready.
            eventually([&] {
                r = slot.submit(&voice, data, options.bufferBytes, &desc, &loopCount);
                return r != win32::S_FALSE;
            });
            result.lastResult = r;
            // Covers errors and also an S_FALSE left over when the bounded wait ran out. Buffers
            // already queued still play, since the outer loop goes on until the queue is empty.
            if (r != win32::S_OK) {
                stop = true;
                break;
            }
            ++result.buffers;
            result.frames += desc.frames;
            result.endPositions.push_back(desc.endPosition);
            if ((desc.flags & msnd::STR_BUFFER_LOOP_PASSED) != 0) ++result.loopPasses;
            if ((desc.flags & msnd::STR_BUFFER_LAST) != 0) lastSubmitted = true;
            next = (next + 1) % kSlots;
        }
        xaudio2::XAUDIO2_VOICE_STATE state{};
        voice.voice()->GetState(&state);
        // An empty queue alone is not the end, as the next buffer may only be late; it counts once
        // nothing more will be submitted.
        if (state.BuffersQueued == 0 && (lastSubmitted || stop)) {
            result.ended = lastSubmitted;
            break;
        }
        // The tap is requested before the pass and read after it, in every pass, so that the
        // output is gathered pass by pass.
        if (options.keepOutput) xaudio2::hooks::tapVoice(voice.voice());
        rig.render(1);
        if (options.keepOutput) {
            const std::vector<float> out = xaudio2::hooks::tap(voice.voice());
            result.output.insert(result.output.end(), out.begin(), out.end());
        }
    }
    voice.voice()->Stop(0, 0);
    // Destroyed by hand because the buffers and descriptors are declared after the voice and would
    // otherwise be freed before it.
    voice.destroy();
    return result;
}

// When the slot refuses the decode buffer, the result keeps its defaults: open and start are
// E_FAIL and both use flags are false.
SStreamPlay playStreamFile(AudioRig& rig, msnd::CMsndStrFile* file,
                           std::vector<std::uint8_t>* decode, const SFeedOptions& options) {
    SStreamPlay p;
    msnd::CMsndStrReaderSlot slot;
    if (decode != nullptr &&
        slot.setBuffer(decode->data(), static_cast<std::uint32_t>(decode->size())) != 0) {
        return p;
    }
    p.open = slot.openReader(file, 0);
    if (p.open >= 0) {
        p.heldWhileOpen = file->isInUse();
        slot.getInfo(&p.info);
        p.start = slot.startAt(msnd::STR_POSITION_FRAMES, 0);
        if (p.start >= 0) p.feed = feedStream(rig, slot, options);
        slot.releaseReader();
    }
    // Read after releaseReader, so that it shows whether the slot gave up its use; it is also read
    // when opening failed.
    p.releasedAfter = !file->isInUse();
    return p;
}

bool submitWithoutPlaying(
    const std::uint8_t* data, std::size_t size, std::uint32_t bufferBytes, std::uint32_t maxBuffers,
    const std::function<void(const xaudio2::WAVEFORMATEX& format, const msnd::SStrBufferDesc& desc,
                             const std::uint8_t* buffer)>& take) {
    // The size must fit the 32-bit cast below.
    if (size == 0 || size > UINT32_MAX) return false;
    // An exact copy, so that a read past the input's end is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Locals are destroyed in reverse order: the slot goes before the file it reads, and the file
    // before its bytes.
    msnd::CMsndStrFile memory;
    if (memory.openFromMemory(bytes.data(), static_cast<std::uint32_t>(size), nullptr) != 0)
        return false;
    msnd::CMsndStrReaderSlot slot;
    if (slot.openReader(&memory, 0) < 0 || slot.startAt(msnd::STR_POSITION_FRAMES, 0) < 0)
        return false;
    AudioRig rig;
    if (rig.result() != 0) return false;
    const xaudio2::WAVEFORMATEX* format = slot.getFormat();
    msnd::CMsndSourceVoice voice;
    if (voice.create(rig.core(), format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 0, false, 0) < 0)
        return false;
    if (bufferBytes == 0) bufferBytes = format->nBlockAlign;
    // The voice keeps every buffer until it is destroyed: each gets its own room.
    std::vector<std::uint8_t> buffers(std::size_t{maxBuffers} * bufferBytes);
    std::vector<msnd::SStrBufferDesc> descs(maxBuffers);
    std::uint32_t loops = 0;
    bool last = false;
    for (std::uint32_t i = 0; i < maxBuffers && !last; ++i) {
        std::uint8_t* at = buffers.data() + std::size_t{i} * bufferBytes;
        // Any result but 0 ends the run, S_FALSE included: there is no waiting as in feedStream.
        // 'take' has then already seen the earlier buffers.
        if (slot.submit(&voice, at, bufferBytes, &descs[i], &loops) != 0) break;
        take(*format, descs[i], at);
        last = (descs[i].flags & msnd::STR_BUFFER_LAST) != 0;
    }
    voice.destroy();
    return last;
}

}  // namespace z64test
