// The audio test rig.
#include "testing/audio_rig.h"

#include <algorithm>
#include <new>

#include "sound/msnd/msnd_str_reader.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_xa2_stream.h"
#include "testing/platform_hooks.h"

namespace z64test {
namespace {

// The buffers a streaming voice keeps queued between two buffer ends.
constexpr std::uint32_t kFedBuffers = msnd::CMsndXA2Stream::kBufferCount - 1;

// Runs a device core on hooked audio devices and renders it pass by pass, so a test can capture
// the output. Streams are filled from outside the render call, so before each pass the rig can
// wait until each listed stream has its buffers queued and its reader holds enough data for the
// next one. Without an engine, rendering yields no passes and the capture is empty.
bool isFed(const FedStream& fed) {
    xaudio2::IXAudio2SourceVoice* voice = fed.stream->feedingVoice();
    if (voice == nullptr) return true;  // stopped, or only playing out what it has
    // The voice's queue is checked before the reader, so a full ring alone does not count as fed.
    if (xaudio2::hooks::voiceState(voice).buffersQueued < kFedBuffers) return false;
    msnd::CMsndStrReaderBase* reader = fed.slot != nullptr ? fed.slot->reader() : nullptr;
    if (reader == nullptr || !reader->hasThread()) return true;
    // A finished reader brings no more data, so waiting for a whole buffer could last forever.
    if (reader->state() == msnd::STR_READER_FINISHED) return true;
    // The smaller size is used because a ring shorter than one buffer can never hold a whole
    // buffer.
    const std::uint32_t whole = std::min(msnd::CMsndXA2Stream::kBufferBytes, reader->getRingSize());
    return reader->getAvailable() >= whole;
}

}  // namespace

msnd::SDeviceCoreParams AudioRig::gameParams() {
    msnd::SDeviceCoreParams params{};
    params.flags =
        msnd::DEVICE_FLAG_LIMITER | msnd::DEVICE_FLAG_EQUALIZER | msnd::DEVICE_FLAG_METERS;
    params.deviceIndex = 0;
    params.speakerChannels = 8;
    params.sendCount = 0;
    return params;
}

AudioRig::AudioRig(const msnd::SDeviceCoreParams& params,
                   const std::vector<xaudio2::hooks::Device>& devices) {
    // The hooks are reset before the devices are set, since a reset afterwards could undo them;
    // both must come before the core is created.
    xaudio2::hooks::reset();
    if (!devices.empty()) xaudio2::hooks::setDevices(devices);
    const std::size_t size = msnd::CMsndDeviceCore::getRequiredMemorySize(&params);
    // The core is built in this block, so the block must outlive it. The destructor frees it with
    // the same alignment of 16, as aligned new requires.
    m_block = new (std::align_val_t{16}) std::uint8_t[size];
    m_result = msnd::CMsndDeviceCore::create(&m_core, &params, m_block, size);
    if (m_core != nullptr) {
        m_engine = m_core->getEngine();
        // The core keeps its own reference for as long as it lives.
        if (m_engine != nullptr) m_engine->Release();
    }
}

AudioRig::~AudioRig() {
    // The core goes first because it lives in the block freed next.
    msnd::CMsndDeviceCore::destroy(m_core);
    ::operator delete[](m_block, std::align_val_t{16});
    xaudio2::hooks::reset();
}

int AudioRig::render(int passes) {
    return m_engine != nullptr ? xaudio2::renderPasses(m_engine, passes) : 0;
}

int AudioRig::renderFed(int passes, const std::vector<FedStream>& streams) {
    int rendered = 0;
    for (; rendered < passes; ++rendered) {
        for (const FedStream& fed : streams) {
            // The wait is repeated before each pass, because a pass can use up what was queued. If
            // a stream is still not fed when the wait ends, the count so far is returned: failing
            // before the third pass gives 2.
            if (fed.stream != nullptr && !eventually([&] { return isFed(fed); })) return rendered;
        }
        // Passes are rendered singly so that the streams can be checked between them; a missing
        // engine gives 0 here and ends the run.
        if (render(1) != 1) return rendered;
    }
    return rendered;
}

std::vector<float> AudioRig::capture() const {
    return m_engine != nullptr ? xaudio2::hooks::capture(m_engine) : std::vector<float>{};
}

void AudioRig::clearCapture() {
    if (m_engine != nullptr) xaudio2::hooks::clearCapture(m_engine);
}

}  // namespace z64test
