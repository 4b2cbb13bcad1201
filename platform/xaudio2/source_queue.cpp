// One source voice's buffer queue: regions, loops, decoding and resampling to the engine rate.
#include "platform/xaudio2/source_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/xaudio2/decode.h"

namespace xaudio2 {
namespace {

// Queues submitted buffers in a ring and turns them, one source frame at a time, into interleaved
// floats at the engine rate. submit checks each buffer's regions and stores them as absolute frame
// numbers, which the playback steps then use without further checks. pull drives playback: it
// activates the head buffer, writes a copied or interpolated frame, adds the step to phase and
// calls advance once per whole source frame passed. flush only moves contexts to a list whose end
// events the next pull hands out. init must come first, and the Impl helpers expect the lock to be
// held.
constexpr std::uint64_t kSourceQueuePhaseOne = std::uint64_t{1} << 32;

}  // namespace

struct SourceQueue::Impl : platform::CrtObject {
    // The regions are half-open, so playEnd and loopEnd name the first frame not played. submit
    // guarantees playBegin < playEnd <= frames and, for a looping buffer, loopBegin < loopEnd <=
    // playEnd with loopEnd > playBegin.
    struct QueuedBuffer {
        XAUDIO2_BUFFER buffer;
        std::uint32_t frames;  // frames the bytes (or the packet table) hold
        std::uint32_t playBegin;
        std::uint32_t playEnd;
        std::uint32_t loopBegin;
        std::uint32_t loopEnd;
        std::uint64_t serial;  // tells decoded blocks of different buffers apart
    };

    mutable std::mutex lock;
    SourceFormat format;

    QueuedBuffer ring[XAUDIO2_MAX_QUEUED_BUFFERS];
    // The queue occupies count slots from head onwards, wrapping at the ring size: with head 62
    // and count 3 the buffers sit in slots 62, 63 and 0.
    std::uint32_t head = 0;
    std::uint32_t count = 0;
    platform::CrtVector<void*> flushedContexts;  // removed, their end event still to come
    // Starts at 1 so that the initial blockSerial of 0 matches no queued buffer and the first
    // ADPCM read always decodes.
    std::uint64_t nextSerial = 1;

    bool started = false;
    bool moreToCome = false;  // the last buffer submitted did not end the stream
    float ratio = 1.0f;
    std::uint64_t samplesPlayed = 0;

    // The head buffer once started: the frame at pos is in current; phase is the fraction
    // towards the next frame, in 1/2^32.
    bool headActive = false;
    std::uint32_t pos = 0;
    std::uint32_t loopsLeft = 0;
    std::uint64_t phase = 0;
    platform::CrtVector<float> current;
    platform::CrtVector<float> next;

    // One decoded ADPCM block.
    platform::CrtVector<std::int16_t> block;
    // Serial and index together name the block held in block. A serial is needed because ring
    // slots are reused, and a caller may submit the same memory again with new contents.
    std::uint64_t blockSerial = 0;
    std::uint64_t blockIndex = 0;
    std::uint32_t blockFrames = 0;

    QueuedBuffer& headBuffer() { return ring[head]; }
    QueuedBuffer* secondBuffer() {
        return count > 1 ? &ring[(head + 1) % XAUDIO2_MAX_QUEUED_BUFFERS] : nullptr;
    }

    // Converts one frame to floats. Only ADPCM keeps state between calls: consecutive frames of a
    // block share one decode, and a read from another block or buffer replaces it.
    void readFrame(const QueuedBuffer& b, std::uint32_t index, float* out) {
        const std::uint32_t channels = format.channels;
        switch (format.kind) {
            case SampleKind::Wma:
                std::fill(out, out + channels, 0.0f);
                return;
            case SampleKind::Adpcm: {
                const std::uint64_t blockNo = index / format.samplesPerBlock;
                const std::uint32_t within = index % format.samplesPerBlock;
                if (blockSerial != b.serial || blockIndex != blockNo) {
                    const std::uint64_t offset = blockNo * format.blockAlign;
                    // The final block may be shorter than blockAlign, so the size is capped at the
                    // bytes left: with blockAlign 1000 and 2500 bytes, block 2 starts at 2000 and
                    // gets 500.
                    const std::uint64_t bytes =
                        std::min<std::uint64_t>(format.blockAlign, b.buffer.AudioBytes - offset);
                    blockFrames = decodeAdpcmBlock(format, b.buffer.pAudioData + offset,
                                                   static_cast<std::size_t>(bytes), block.data());
                    blockSerial = b.serial;
                    blockIndex = blockNo;
                }
                for (std::uint32_t c = 0; c < channels; ++c) {
                    // A short block can yield fewer frames than samplesPerBlock. Frames beyond the
                    // decoded ones are silent, so that leftovers of the previously decoded block
                    // are not heard.
                    out[c] = within < blockFrames
                                 ? static_cast<float>(block[within * channels + c]) / 32768.0f
                                 : 0.0f;
                }
                return;
            }
            default:
                convertPcmFrames(
                    format,
                    b.buffer.pAudioData + static_cast<std::uint64_t>(index) * format.blockAlign, 1,
                    out);
                return;
        }
    }

    // Requires a non-empty queue. It loads current at once, because pull may copy that frame
    // before any call to advance. phase is left alone, so a fraction carried over from the
    // previous buffer survives the join.
    void activateHead(SourceEventList& events) {
        QueuedBuffer& b = headBuffer();
        pos = b.playBegin;
        loopsLeft = b.buffer.LoopCount;
        headActive = true;
        readFrame(b, pos, current.data());
        events.push_back({SourceEventKind::BufferStart, b.buffer.pContext});
    }

    // Testing for equality is enough: pos starts below loopEnd, moves by one frame and jumps back
    // below it. Once loopsLeft reaches 0, playback runs through loopEnd to playEnd.
    bool loopJumpsAt(const QueuedBuffer& b, std::uint32_t nextPos) const {
        return loopsLeft > 0 && nextPos == b.loopEnd;
    }

    // The frame after the current one, without moving: silence after the last buffer.
    void peekNext(float* out) {
        const QueuedBuffer& b = headBuffer();
        const std::uint32_t nextPos = pos + 1;
        if (loopJumpsAt(b, nextPos)) {
            readFrame(b, b.loopBegin, out);
        } else if (nextPos < b.playEnd) {
            readFrame(b, nextPos, out);
        } else if (const QueuedBuffer* second = secondBuffer()) {
            readFrame(*second, second->playBegin, out);
        } else {
            std::fill(out, out + format.channels, 0.0f);
        }
    }

    // Moves one source frame on; false when the queue ran dry.
    bool advance(SourceEventList& events) {
        ++samplesPlayed;
        QueuedBuffer& b = headBuffer();
        const std::uint32_t nextPos = pos + 1;
        // The loop test comes before the play-end test because loopEnd may equal playEnd, and the
        // jump must win while loops remain.
        if (loopJumpsAt(b, nextPos)) {
            pos = b.loopBegin;
            // LoopCount counts jumps, not passes: a value of 2 plays the loop region three times.
            // The endless value is never counted down.
            if (loopsLeft != XAUDIO2_LOOP_INFINITE) --loopsLeft;
            events.push_back({SourceEventKind::LoopEnd, b.buffer.pContext});
        } else if (nextPos < b.playEnd) {
            pos = nextPos;
        } else {
            events.push_back({SourceEventKind::BufferEnd, b.buffer.pContext});
            if ((b.buffer.Flags & XAUDIO2_END_OF_STREAM) != 0) {
                events.push_back({SourceEventKind::StreamEnd, nullptr});
                // The last frame was already counted at the top, so the reset has to come after
                // it. The next stream then starts from 0.
                samplesPlayed = 0;
            }
            // The events above need the context of the old head, so they are recorded before the
            // pop. Afterwards headBuffer() means the next buffer, which activateHead starts within
            // the same pass.
            popHead();
            if (count == 0) return false;
            activateHead(events);
            return true;
        }
        readFrame(b, pos, current.data());
        return true;
    }

    void popHead() {
        head = (head + 1) % XAUDIO2_MAX_QUEUED_BUFFERS;
        --count;
        headActive = false;
    }
};

SourceQueue::SourceQueue() : impl_(new Impl) {}

SourceQueue::~SourceQueue() { delete impl_; }

HRESULT SourceQueue::init(const WAVEFORMATEX* format, float maxFrequencyRatio) {
    if (channels_ != 0) return XAUDIO2_E_INVALID_CALL;
    // The finite test is needed on its own, since NaN compares false with both bounds and would
    // slip through them.
    if (!std::isfinite(maxFrequencyRatio) || maxFrequencyRatio < XAUDIO2_MIN_FREQ_RATIO ||
        maxFrequencyRatio > XAUDIO2_MAX_FREQ_RATIO) {
        return win32::E_INVALIDARG;
    }
    SourceFormat described;
    const HRESULT hr = describeSourceFormat(format, &described);
    if (win32::FAILED(hr)) return hr;
    std::lock_guard guard(impl_->lock);
    impl_->format = described;
    impl_->current.assign(described.channels, 0.0f);
    impl_->next.assign(described.channels, 0.0f);
    if (described.kind == SampleKind::Adpcm) {
        impl_->block.assign(
            static_cast<std::size_t>(described.samplesPerBlock) * described.channels, 0);
    }
    // submit keeps queued and flushed buffers together within this capacity, so flush can append
    // contexts without growing the vector.
    impl_->flushedContexts.reserve(XAUDIO2_MAX_QUEUED_BUFFERS);
    // Playback starts at the normal rate unless the maximum is lower: a maximum of 0.5 gives a
    // starting ratio of 0.5.
    impl_->ratio = std::min(1.0f, maxFrequencyRatio);
    channels_ = described.channels;
    sampleRate_ = described.sampleRate;
    maxRatio_ = maxFrequencyRatio;
    return win32::S_OK;
}

// All checks come before the slot is written, so a refused buffer leaves the queue unchanged. The
// structure is copied, but the audio bytes are only pointed to.
HRESULT SourceQueue::submit(const XAUDIO2_BUFFER& buffer, const XAUDIO2_BUFFER_WMA* wma) {
    std::lock_guard guard(impl_->lock);
    const SourceFormat& format = impl_->format;
    if (channels_ == 0) return XAUDIO2_E_INVALID_CALL;
    if (buffer.pAudioData == nullptr || buffer.AudioBytes == 0 ||
        buffer.AudioBytes > XAUDIO2_MAX_BUFFER_BYTES ||
        (buffer.Flags & ~XAUDIO2_END_OF_STREAM) != 0) {
        return win32::E_INVALIDARG;
    }
    std::uint64_t frames = 0;
    if (format.kind == SampleKind::Wma) {
        if (wma == nullptr || wma->pDecodedPacketCumulativeBytes == nullptr ||
            wma->PacketCount == 0) {
            return win32::E_INVALIDARG;
        }
        // Cumulative sizes may stay equal but not fall. The last entry is then the total: 16384
        // bytes of stereo 16-bit output give 16384 / 4 = 4096 frames.
        for (std::uint32_t i = 1; i < wma->PacketCount; ++i) {
            if (wma->pDecodedPacketCumulativeBytes[i] < wma->pDecodedPacketCumulativeBytes[i - 1]) {
                return win32::E_INVALIDARG;
            }
        }
        frames = wma->pDecodedPacketCumulativeBytes[wma->PacketCount - 1] /
                 (static_cast<std::uint64_t>(format.channels) * 2);
    } else {
        if (wma != nullptr) return win32::E_INVALIDARG;
        frames = framesInBytes(format, buffer.AudioBytes);
    }
    // The upper limit keeps pos + 1 from wrapping in 32 bits during playback.
    if (frames == 0 || frames > UINT32_MAX - 1) return win32::E_INVALIDARG;

    // The sums are formed in 64 bits so that a large begin plus length cannot wrap around and pass
    // the range check.
    const std::uint64_t playBegin = buffer.PlayBegin;
    const std::uint64_t playEnd = buffer.PlayLength != 0 ? playBegin + buffer.PlayLength : frames;
    if (playBegin >= playEnd || playEnd > frames) return win32::E_INVALIDARG;
    std::uint64_t loopBegin = 0;
    std::uint64_t loopEnd = 0;
    if (buffer.LoopCount == 0) {
        if (buffer.LoopBegin != 0 || buffer.LoopLength != 0) return win32::E_INVALIDARG;
    } else {
        if (buffer.LoopCount > XAUDIO2_MAX_LOOP_COUNT &&
            buffer.LoopCount != XAUDIO2_LOOP_INFINITE) {
            return win32::E_INVALIDARG;
        }
        loopBegin = buffer.LoopBegin;
        loopEnd = buffer.LoopLength != 0 ? loopBegin + buffer.LoopLength : playEnd;
        // loopBegin may lie before playBegin, but loopEnd must lie after it, or the position would
        // never meet the loop end. Example: play region 100 to 1000, loop 200 to 500 and LoopCount
        // 2 play 900 + 2 x 300 = 1500 frames.
        if (loopBegin >= loopEnd || loopEnd > playEnd || loopEnd <= playBegin) {
            return win32::E_INVALIDARG;
        }
    }
    // Flushed buffers still count until pull has reported their end, so flushing a full queue does
    // not make room at once.
    if (impl_->count + impl_->flushedContexts.size() >= XAUDIO2_MAX_QUEUED_BUFFERS) {
        return XAUDIO2_E_INVALID_CALL;
    }
    Impl::QueuedBuffer& slot =
        impl_->ring[(impl_->head + impl_->count) % XAUDIO2_MAX_QUEUED_BUFFERS];
    slot.buffer = buffer;
    slot.frames = static_cast<std::uint32_t>(frames);
    slot.playBegin = static_cast<std::uint32_t>(playBegin);
    slot.playEnd = static_cast<std::uint32_t>(playEnd);
    slot.loopBegin = static_cast<std::uint32_t>(loopBegin);
    slot.loopEnd = static_cast<std::uint32_t>(loopEnd);
    slot.serial = impl_->nextSerial++;
    ++impl_->count;
    impl_->moreToCome = (buffer.Flags & XAUDIO2_END_OF_STREAM) == 0;
    return win32::S_OK;
}

HRESULT SourceQueue::flush() {
    std::lock_guard guard(impl_->lock);
    Impl& q = *impl_;
    // A started voice keeps the buffer it is playing.
    const std::uint32_t keep = (q.started && q.count > 0) ? 1 : 0;
    for (std::uint32_t i = keep; i < q.count; ++i) {
        q.flushedContexts.push_back(
            q.ring[(q.head + i) % XAUDIO2_MAX_QUEUED_BUFFERS].buffer.pContext);
    }
    q.count = keep;
    q.moreToCome = false;
    // Clearing the phase makes the next submitted buffer begin exactly on its first frame instead
    // of at a leftover fraction.
    if (q.count == 0) {
        q.headActive = false;
        q.phase = 0;
    }
    return win32::S_OK;
}

void SourceQueue::start() {
    std::lock_guard guard(impl_->lock);
    impl_->started = true;
}

void SourceQueue::stop() {
    std::lock_guard guard(impl_->lock);
    impl_->started = false;
}

bool SourceQueue::started() const {
    std::lock_guard guard(impl_->lock);
    return impl_->started;
}

HRESULT SourceQueue::setFrequencyRatio(float ratio) {
    if (!std::isfinite(ratio)) return win32::E_INVALIDARG;
    std::lock_guard guard(impl_->lock);
    impl_->ratio = std::clamp(ratio, XAUDIO2_MIN_FREQ_RATIO, maxRatio_);
    return win32::S_OK;
}

float SourceQueue::frequencyRatio() const {
    std::lock_guard guard(impl_->lock);
    return impl_->ratio;
}

bool SourceQueue::awaitsData(std::uint32_t engineFrames) const {
    std::lock_guard guard(impl_->lock);
    const Impl& q = *impl_;
    if (!q.started || !q.moreToCome || sampleRate_ == 0) return false;
    std::uint64_t queued = 0;
    for (std::uint32_t i = 0; i < q.count; ++i) {
        const Impl::QueuedBuffer& b = q.ring[(q.head + i) % XAUDIO2_MAX_QUEUED_BUFFERS];
        // One looping buffer anywhere in the queue ends the count, as its length in frames is not
        // a simple difference of its regions.
        if (b.buffer.LoopCount != 0) return false;
        const std::uint32_t from =
            (i == 0 && q.headActive) ? std::max(q.pos, b.playBegin) : b.playBegin;
        if (b.playEnd > from) queued += b.playEnd - from;
    }
    // Source frames consumed by the pass: 480 engine frames at 44100 Hz and ratio 1 need 480 x
    // 44100 / 48000 = 441. With 440 queued the result is true, with 441 false.
    const double needed = static_cast<double>(engineFrames) * sampleRate_ / kSourceQueueEngineRate *
                          static_cast<double>(q.ratio);
    return static_cast<double>(queued) < std::ceil(needed);
}

void SourceQueue::waiveWait() {
    std::lock_guard guard(impl_->lock);
    impl_->moreToCome = false;
}

void SourceQueue::getState(XAUDIO2_VOICE_STATE* state) const {
    if (state == nullptr) return;
    std::lock_guard guard(impl_->lock);
    const Impl& q = *impl_;
    state->pCurrentBufferContext = q.count > 0 ? q.ring[q.head].buffer.pContext : nullptr;
    state->BuffersQueued = q.count + static_cast<std::uint32_t>(q.flushedContexts.size());
    state->SamplesPlayed = q.samplesPlayed;
}

void SourceQueue::pull(float* out, std::uint32_t frames, SourceEventList& events) {
    std::lock_guard guard(impl_->lock);
    Impl& q = *impl_;
    const std::uint32_t channels = q.format.channels;
    // Silence is written first, so the early return for a stopped voice and the break on an empty
    // queue leave valid output behind.
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    // Comes before the started test so that a stopped voice also reports its removed buffers.
    // These ends precede the other events of the pass.
    for (void* context : q.flushedContexts) {
        events.push_back({SourceEventKind::BufferEnd, context});
    }
    q.flushedContexts.clear();
    if (!q.started || channels == 0) return;

    const double step = static_cast<double>(q.format.sampleRate) /
                        static_cast<double>(kSourceQueueEngineRate) * static_cast<double>(q.ratio);
    // The step is fixed point with 32 fraction bits. At 48000 Hz and ratio 1 it is exactly 2^32,
    // so phase returns to 0 after each frame and samples are copied unchanged. At 44100 Hz it is
    // 0.91875 x 2^32, rounded to 3946001203.
    const auto phaseStep = static_cast<std::uint64_t>(std::llround(step * 4294967296.0));
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        if (!q.headActive) {
            if (q.count == 0) break;
            q.activateHead(events);
        }
        float* dst = out + static_cast<std::size_t>(frame) * channels;
        if (q.phase == 0) {
            std::copy(q.current.begin(), q.current.end(), dst);
        } else {
            q.peekNext(q.next.data());
            const float t = static_cast<float>(static_cast<double>(q.phase) / 4294967296.0);
            for (std::uint32_t c = 0; c < channels; ++c) {
                dst[c] = q.current[c] + (q.next[c] - q.current[c]) * t;
            }
        }
        q.phase += phaseStep;
        // Steps above one frame advance several times, so skipped frames still raise loop and
        // buffer events. At 96000 Hz and ratio 1, two source frames pass per output frame.
        while (q.phase >= kSourceQueuePhaseOne) {
            q.phase -= kSourceQueuePhaseOne;
            if (!q.advance(events)) {
                // The remainder is dropped when the queue runs dry. The break leaves only the
                // inner loop; the outer one stops at its next turn, where count is 0.
                q.phase = 0;
                break;
            }
        }
    }
}

}  // namespace xaudio2
