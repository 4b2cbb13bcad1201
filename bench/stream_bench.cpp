// Decoding a ".zvs" stream through its reader beside bare ov_read of vorbisfile on the same
// payload: from disc (the reader thread decoding ahead into the ring, voice buffers taken out
// through the slot) and from memory (decoded straight into the voice buffers). Every run reports
// the PCM bytes it produced per second.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_pairs.h"
#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_zvs.h"
#include "testing/audio_rig.h"
#include "testing/memory_disc_file.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace {

using z64test::StreamBytes;

// Encodes one stereo signal, wraps it as a stream and times three ways of turning it back into
// 16-bit PCM. Two benchmarks share readerDecode, which opens the stream from the chosen kind of
// file, makes a voice from the format the slot reports and then calls readThrough once per
// iteration. The third gives the bare payload to vorbisfile through callbacks over a memory block.
// Payload and stream are function-local statics, so the three decode the same audio, and opening
// the reader or the vorbisfile handle counts as part of the timed work.
constexpr std::uint32_t kSeconds = 20;
constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kBufferBytes = 32768;  // one voice buffer
// Four voice buffers' worth of bytes: 131072 / 32768 = 4.
constexpr std::uint32_t kRingBytes = 128 * 1024;

// Twenty seconds of stereo music-like signal: two tones under noise.
const StreamBytes& oggPayload() {
    static const StreamBytes bytes = [] {
        const std::uint32_t frames = kSeconds * kRate;
        const std::vector<std::int16_t> a = z64test::sineTone(frames, kRate, 220.0, 8000);
        const std::vector<std::int16_t> b = z64test::sineTone(frames, kRate, 331.0, 6000);
        const std::vector<std::int16_t> n = z64test::seededNoise(frames, 5, 1500);
        z64test::VorbisTone tone;
        tone.quality = 0.4f;
        // Left and right are interleaved, hence two samples for each of the 20 x 48000 = 960000
        // frames.
        tone.samples.resize(std::size_t{frames} * 2);
        for (std::uint32_t i = 0; i < frames; ++i) {
            tone.samples[std::size_t{i} * 2] = static_cast<std::int16_t>(a[i] + n[i]);
            tone.samples[std::size_t{i} * 2 + 1] = static_cast<std::int16_t>(b[i] - n[i]);
        }
        return z64test::vorbisStream(tone);
    }();
    return bytes;
}

const StreamBytes& zvsStream() {
    static const StreamBytes bytes = [] {
        z64test::ZvsFile file;
        file.payload = oggPayload();
        // readThrough succeeds only on reaching a buffer flagged as the last, so the stream has to
        // end instead of looping.
        file.flags = msnd::zvs::FLAG_NO_LOOP;
        return z64test::zvsFile(file);
    }();
    return bytes;
}

// COM for the engine on the benchmark's thread, a device core and a stopped stereo voice that
// takes the buffers (handed back by a flush; a pass now and then delivers their ends).
class VoiceSink {
public:
    // m_com is declared before m_rig, so COM is up before the rig is built. S_FALSE (already
    // initialised on this thread) counts as success too and needs its own CoUninitialize.
    VoiceSink()
        : m_com(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED))),
          m_rig(plainParams()) {}
    ~VoiceSink() {
        // Members are destroyed after this body, so without the explicit call the voice would
        // outlive CoUninitialize.
        m_voice.destroy();
        if (m_com) win32::CoUninitialize();
    }
    VoiceSink(const VoiceSink&) = delete;
    VoiceSink& operator=(const VoiceSink&) = delete;

    // The format comes from an opened reader, so the slot must hold one first. A failed rig or a
    // null format answers false before the core is used.
    bool create(const xaudio2::WAVEFORMATEX* format) {
        return m_rig.result() == msnd::MSND_OK && format != nullptr &&
               m_voice.create(m_rig.core(), format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 0,
                              false, 0) == win32::S_OK;
    }
    msnd::CMsndSourceVoice* voice() { return &m_voice; }
    // After each submitted buffer: the engine holds at most 64.
    void taken() {
        m_voice.voice()->FlushSourceBuffers();
        // A pass after 60 flushes keeps the buffers still waiting for their end below 64. A run of
        // 3840000 bytes needs at least 118 buffers of 32768, and the count carries over from one
        // run to the next.
        if (++m_flushed == 60) {
            m_rig.render(1);
            m_flushed = 0;
        }
    }

private:
    static msnd::SDeviceCoreParams plainParams() {
        msnd::SDeviceCoreParams params{};
        params.speakerChannels = 2;
        return params;
    }

    bool m_com;
    z64test::AudioRig m_rig;
    msnd::CMsndSourceVoice m_voice;
    int m_flushed = 0;
};

// Opens the stream, starts it at frame 0 and takes voice buffers until the last; answers the
// PCM bytes taken (0 on failure).
std::uint64_t readThrough(msnd::CMsndStrReaderSlot& slot, msnd::CMsndStrFile* file, VoiceSink& sink,
                          std::vector<std::uint8_t>& buffer) {
    // The slot already holds a reader here: the one readerDecode opened for the format, or the one
    // left by the previous run.
    if (slot.openReader(file, 0) != win32::S_OK) return 0;
    if (slot.startAt(msnd::STR_POSITION_FRAMES, 0) != win32::S_OK) return 0;
    std::uint64_t bytes = 0;
    for (;;) {
        msnd::SStrBufferDesc desc{};
        desc.clear();
        std::uint32_t loops = 0;
        const win32::HRESULT hr =
            slot.submit(sink.voice(), buffer.data(), kBufferBytes, &desc, &loops);
        // S_FALSE is a success code but differs from S_OK, so it has to be caught before the
        // failure test below.
        if (hr == win32::S_FALSE) {
            std::this_thread::yield();  // the reader thread is behind
            continue;
        }
        if (hr != win32::S_OK) return 0;
        // Stereo 16-bit frames take 4 bytes, so a full buffer of 8192 frames adds 32768.
        bytes += std::uint64_t{desc.frames} * 4;
        // The same memory is filled again on the next turn, so the voice must give the buffer back
        // first. This stands before the test for the last buffer so that one is flushed as well.
        sink.taken();
        if ((desc.flags & msnd::STR_BUFFER_LAST) != 0) return bytes;
    }
}

void readerDecode(benchmark::State& state, bool disc) {
    VoiceSink sink;
    std::vector<std::uint8_t> ring(kRingBytes);
    std::vector<std::uint8_t> buffer(kBufferBytes);
    z64test::MemoryDiscFile discFile;
    msnd::CMsndStrFile memoryFile;
    const StreamBytes& bytes = zvsStream();
    if (disc ? discFile.open(bytes) != 0
             : memoryFile.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                         nullptr) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    msnd::CMsndStrFile* file = disc ? static_cast<msnd::CMsndStrFile*>(&discFile) : &memoryFile;
    // Declared after the ring and the files, so it is destroyed before the memory and the file it
    // works on.
    msnd::CMsndStrReaderSlot slot;
    slot.setBuffer(ring.data(), kRingBytes);
    if (slot.openReader(file, 0) != win32::S_OK) {
        state.SkipWithError("open failed");
        return;
    }
    if (!sink.create(slot.getFormat())) {
        state.SkipWithError("voice failed");
        return;
    }
    std::uint64_t total = 0;
    for (auto _ : state) {
        const std::uint64_t got = readThrough(slot, file, sink, buffer);
        if (got == 0) {
            state.SkipWithError("decode failed");
            break;
        }
        total += got;
        benchmark::DoNotOptimize(buffer.data());
    }
    slot.releaseReader();
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void BM_ReaderDisc(benchmark::State& state) { readerDecode(state, true); }
void BM_ReaderMemory(benchmark::State& state) { readerDecode(state, false); }

// vorbisfile alone over the same payload in memory.
struct MemorySource {
    const StreamBytes* bytes;
    std::size_t position;
};

// Works like fread: the copy is cut to what is left and the answer counts items. With 300 bytes
// left, a request for 8500 items of size 1 copies 300 and answers 300; the next call answers 0,
// the end of the data.
std::size_t readMemory(void* dest, std::size_t size, std::size_t count, void* self) {
    auto* s = static_cast<MemorySource*>(self);
    const std::size_t n = std::min(size * count, s->bytes->size() - s->position);
    std::memcpy(dest, s->bytes->data() + s->position, n);
    s->position += n;
    return size != 0 ? n / size : 0;
}

// Positions from 0 up to and including the size are accepted; others answer -1 and leave the
// position alone. The end itself must be allowed, because vorbisfile seeks there and asks
// tellMemory for the length.
int seekMemory(void* self, ogg_int64_t offset, int origin) {
    auto* s = static_cast<MemorySource*>(self);
    const auto size = static_cast<ogg_int64_t>(s->bytes->size());
    const ogg_int64_t base = origin == SEEK_SET   ? 0
                             : origin == SEEK_CUR ? static_cast<ogg_int64_t>(s->position)
                                                  : size;
    if (base + offset < 0 || base + offset > size) return -1;
    s->position = static_cast<std::size_t>(base + offset);
    return 0;
}

long tellMemory(void* self) {
    return static_cast<long>(static_cast<MemorySource*>(self)->position);
}

void BM_VorbisfileRead(benchmark::State& state) {
    const ov_callbacks callbacks{&readMemory, &seekMemory, nullptr, &tellMemory};
    std::vector<char> buffer(kBufferBytes);
    std::uint64_t total = 0;
    for (auto _ : state) {
        // A new source starts each pass at byte 0. The open file keeps its address, so it has to
        // live until ov_clear.
        MemorySource source{&oggPayload(), 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("ov_open_callbacks failed");
            break;
        }
        int section = 0;
        for (;;) {
            // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. A call may
            // return far less than the buffer holds, so the bytes are summed until it answers 0 or
            // a negative code.
            const long got = ov_read(&vf, buffer.data(), kBufferBytes, 0, 2, 1, &section);
            if (got <= 0) break;
            total += static_cast<std::uint64_t>(got);
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

}  // namespace

// Wall-clock time is used because the decoding thread's work would not show in the CPU time of the
// benchmark's thread. It also adds "/real_time" to the name, which the pairs below must spell out.
BENCHMARK(BM_ReaderDisc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VorbisfileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
Z64_BENCH_PAIR(".zvs through the reader from disc (ring and thread) vs ov_read",
               "BM_ReaderDisc/real_time", "BM_VorbisfileRead/real_time");
Z64_BENCH_PAIR(".zvs through the reader from memory vs ov_read", "BM_ReaderMemory/real_time",
               "BM_VorbisfileRead/real_time");
