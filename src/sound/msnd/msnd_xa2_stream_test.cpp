// The streaming voice on the manual audio stand-in: priming, feeding through the four buffers,
// draining and ending, failures, pause and resume, requests read back from the stand-in, status,
// and start/stop cycles that must leave no thread, voice or file use behind.
#include "sound/msnd/msnd_xa2_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "testing/audio_rig.h"
#include "testing/held_str_file.h"
#include "testing/memory_disc_file.h"
#include "testing/platform_hooks.h"
#include "testing/process_threads.h"
#include "testing/tone_synth.h"
#include "testing/wave_writer.h"

namespace msnd_xa2_stream_test {

using namespace msnd;
using xaudio2::hooks::voiceState;

// 32768 bytes at two bytes per frame make 16384 frames. The tests derive buffer boundaries from
// this, so it holds for mono streams only.
constexpr std::uint32_t kBufferFrames = CMsndXA2Stream::kBufferBytes / 2;  // mono 16-bit
// Frames the engine renders in one pass: 480, so 150 passes make 72000 frames.
constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;
// The ring the reader decodes into. At 16 bits mono it holds 65536 frames, as much as four stream
// buffers.
constexpr std::uint32_t kDecodeBytes = 128 * 1024;
// The loop count of a stream that loops until it is stopped; getStatus still returns this value
// after several loop passes.
constexpr std::uint32_t kEndless = 0xFFFFFFFFu;

// 16-bit noise: every frame of a tap can be checked against it.
std::vector<std::int16_t> streamSamples(std::uint32_t frames, std::uint32_t seed = 123) {
    return z64test::seededNoise(frames, seed, 20000);
}

// Builds the bytes of a 48 kHz wave file. The loop end is the last frame played, so a loop to the
// end of 20000 frames ends at 19999. With two channels the samples are interleaved, so twice as
// many are needed for the same number of frames.
z64test::StreamBytes monoWave(const std::vector<std::int16_t>& samples,
                              std::optional<std::pair<std::uint32_t, std::uint32_t>> loop = {},
                              std::uint16_t channels = 1) {
    z64test::WaveFile file = z64test::pcm16Wave(channels, 48000, samples);
    if (loop) {
        z64test::WaveLoop l;
        l.start = loop->first;
        l.end = loop->second;
        file.loop = l;
    }
    return z64test::waveFile(file);
}

// The voice's callbacks, recorded from the voice thread.
class Events {
public:
    // Static because the stream takes a plain function pointer; the user pointer brings back the
    // object. It runs on the voice thread with the request lock held, so it only appends to the
    // list and makes no request of its own.
    static void record(std::uint32_t code, std::uint32_t value, void* user) {
        auto* self = static_cast<Events*>(user);
        std::lock_guard lock(self->m_mutex);
        self->m_list.emplace_back(code, value);
    }
    // Returns a copy, because the voice thread may append while the test compares.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> list() {
        std::lock_guard lock(m_mutex);
        return m_list;
    }
    // The state changes alone.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> states() {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const auto& e : m_list) {
            if (e.first == STR_CALLBACK_STATE) out.push_back(e);
        }
        return out;
    }
    std::size_t count(std::uint32_t code) {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (const auto& e : m_list) n += e.first == code ? 1 : 0;
        return n;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_list.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_list;
};

using EventList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A memory file that hands out only its first bytes by pointer (so the reader cannot submit the
// whole data at once) and fails every read that reaches past a limit.
class FailingMemoryFile : public CMsndStrFile {
public:
    // Set before the file is opened. It is an absolute offset in the file, so the header bytes
    // count towards it.
    void setLimit(std::uint64_t limit) { m_limit = limit; }
    const void* getPointer(std::uint64_t offset) const override {
        return offset == 0 ? CMsndStrFile::getPointer(0) : nullptr;
    }
    std::int32_t read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                      std::uint32_t* lastError) override {
        // The 64-bit offset makes the sum 64 bits wide. A read that ends exactly at the limit
        // still passes, which lets a test allow a whole number of buffers.
        if (offset + byteCount > m_limit) return MSND_STRFILE_E_READ_FAILED;
        return CMsndStrFile::read(buffer, byteCount, offset, lastError);
    }

private:
    // No limit until a test sets one.
    std::uint64_t m_limit = ~0ull;
};

// Holds a manually rendered audio device, a reader slot with its decode buffer, one file of each
// kind and an idle stream. A test opens a file into the slot, initializes the stream, starts it
// and then renders passes by hand, so playback moves only when the test says so. The voice thread
// works on its own in between, which is why results that depend on it are awaited with eventually.
class Xa2StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        // A failed assertion here skips the test body but not TearDown, so TearDown has to cope
        // with a rig that was not made and with COM not initialized.
        ASSERT_TRUE(m_com);
        // A plain stereo device: the voices' own state is what the tests read.
        SDeviceCoreParams params{};
        params.speakerChannels = 2;
        rig = std::make_unique<z64test::AudioRig>(params);
        ASSERT_EQ(rig->result(), 0);
        ASSERT_EQ(slot.setBuffer(decode.data(), kDecodeBytes), win32::S_OK);
        // Taken after the rig is up, so the device's own voices are part of the base and the tests
        // count only what the stream adds.
        baseVoices = xaudio2::hooks::liveVoices();
    }
    void TearDown() override {
        // Users go before what they use: the stream's thread reads from the slot, the slot's
        // reader reads from a file, and the voices belong to the rig's engine. COM is left last.
        stream.reset();
        slot.releaseReader();
        rig.reset();
        if (m_com) win32::CoUninitialize();
    }

    void initialize() {
        ASSERT_EQ(stream->initialize(rig->core()), win32::S_OK);
        // Has to follow initialize, which clears the callback.
        stream->setCallback(&Events::record, &events);
    }
    // Opens the bytes as a memory stream (or a disc stream) and starts its reader at frame 0.
    void openMemory(z64test::StreamBytes bytes) {
        // Kept in the fixture because the file is opened on a pointer to these bytes, which must
        // stay valid while the reader and the voice use them.
        memoryBytes = std::move(bytes);
        ASSERT_EQ(memoryFile.openFromMemory(
                      memoryBytes.data(), static_cast<std::uint32_t>(memoryBytes.size()), nullptr),
                  0);
        ASSERT_EQ(slot.openReader(&memoryFile, 0), win32::S_OK);
        // The reader must be positioned before the stream starts. A test that starts the stream a
        // second time on the same reader calls startAt again.
        ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    }
    void openDisc(z64test::StreamBytes bytes) {
        ASSERT_EQ(discFile.open(std::move(bytes)), 0);
        ASSERT_EQ(slot.openReader(&discFile, 0), win32::S_OK);
        ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    }
    win32::HRESULT startStream(std::uint32_t loopCount = 0, std::uint32_t flags = 0) {
        return stream->start(&slot, 0, 1.0f, 1.0f, loopCount, flags, 0);
    }
    std::uint32_t state() { return stream->getStatus(nullptr, nullptr, nullptr, nullptr); }
    // A finishing stream destroys its voice just after reporting the new state.
    bool voicesBackToBase() {
        // Polled because the voice is destroyed on the voice thread, after the state that the test
        // has already seen.
        return z64test::eventually([&] { return xaudio2::hooks::liveVoices() == baseVoices; });
    }
    std::uint32_t queued(xaudio2::IXAudio2SourceVoice* voice) {
        return voiceState(voice).buffersQueued;
    }
    // Renders pass by pass; before each pass waits until the voice thread has queued what the
    // stream should have queued by then (expected(frames rendered so far)).
    void renderFed(xaudio2::IXAudio2SourceVoice* voice, std::uint32_t passes,
                   const std::function<std::uint32_t(std::uint64_t)>& expected) {
        // Without the wait a pass could run before the voice thread has refilled the queue, and
        // the tap would depend on thread timing. A failed assertion leaves only this helper, not
        // the test that called it.
        for (std::uint32_t p = 0; p < passes; ++p) {
            // Before pass p, p * 480 frames have been rendered: 16800 before pass 35, the first
            // count past the end of a full buffer of 16384.
            const std::uint32_t want = expected(static_cast<std::uint64_t>(p) * kPass);
            ASSERT_TRUE(z64test::eventually([&] { return queued(voice) == want; }))
                << "pass " << p << ": " << queued(voice) << " queued, " << want << " expected";
            rig->render(1);
        }
    }
    // Compares exactly, without a tolerance: a 16-bit value divided by 32768 fits a float without
    // rounding. This needs a voice at volume 1 and frequency ratio 1.
    static void expectSamples(const std::vector<float>& got, const std::vector<std::int16_t>& want,
                              std::size_t count) {
        ASSERT_GE(got.size(), count);
        ASSERT_GE(want.size(), count);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // The increment runs for each mismatch, but only the first three are printed, so a
            // shifted stream does not flood the log with thousands of lines.
            if (got[i] != static_cast<float>(want[i]) / 32768.0f && ++mismatches <= 3) {
                ADD_FAILURE() << "frame " << i << ": " << got[i] << " != " << want[i] / 32768.0f;
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }

    // Members are destroyed in reverse order: the stream before the events its callback writes to,
    // then the slot before the files and the decode buffer its reader uses.
    bool m_com = false;
    std::unique_ptr<z64test::AudioRig> rig;
    std::vector<std::uint8_t> decode = std::vector<std::uint8_t>(kDecodeBytes);
    z64test::StreamBytes memoryBytes;
    CMsndStrFile memoryFile;
    z64test::MemoryDiscFile discFile;
    FailingMemoryFile failingFile;
    z64test::HeldStrFile heldFile;
    CMsndStrReaderSlot slot;
    Events events;
    std::unique_ptr<CMsndXA2Stream> stream = std::make_unique<CMsndXA2Stream>();
    long baseVoices = 0;
};

// Runs the same requests in three phases: before initialize, with an idle voice thread, and after
// shutdown. The first and last are answered on the caller's side by the device check, the middle
// one by the voice thread itself.
TEST_F(Xa2StreamTest, RequestsNeedAnInitializedVoice) {
    CMsndXA2Stream& s = *stream;
    const float matrix[64] = {};
    const SFilterDesc lowPass{1, 1000.0f, 0.7071f, 1.0f};
    // The lambdas hold references to the locals above, so the table can be run again in each
    // phase.
    const std::vector<std::pair<const char*, std::function<win32::HRESULT()>>> requests = {
        {"start", [&] { return startStream(); }},
        {"stop", [&] { return s.stop(); }},
        {"pause", [&] { return s.pause(1); }},
        {"volume", [&] { return s.setVolume(0.5f); }},
        {"track volume", [&] { return s.setTrackVolume(0, 0.5f); }},
        {"pitch", [&] { return s.setPitch(0.5f); }},
        {"frequency ratio", [&] { return s.setFrequencyRatio(1.5f); }},
        {"pan", [&] { return s.setPan(0.5f); }},
        {"pan 3D", [&] { return s.setPan3D(0.5f, 0.5f); }},
        {"loop count", [&] { return s.setLoopCount(2); }},
        {"send level", [&] { return s.setSendLevel(0.5f); }},
        {"filter", [&] { return s.setFilterParams(0, lowPass); }},
        {"matrix", [&] { return s.setMatrix(matrix); }},
    };
    for (const auto& [what, request] : requests) {
        EXPECT_EQ(request(), win32::CO_E_NOTINITIALIZED) << what;
    }
    EXPECT_EQ(s.initialize(nullptr), win32::E_POINTER);
    // The refused null device must not leave the stream half initialized.
    EXPECT_EQ(s.stop(), win32::CO_E_NOTINITIALIZED);

    initialize();
    // Nothing streams: every request answers that nothing was done.
    for (const auto& [what, request] : requests) {
        // Start is the one request that does not need a running stream; its own failures are
        // checked below.
        if (std::string(what) == "start") continue;
        EXPECT_EQ(request(), win32::S_FALSE) << what;
    }
    EXPECT_EQ(s.start(nullptr, 0, 1.0f, 1.0f, 0, 0, 0), win32::E_INVALIDARG);
    EXPECT_EQ(startStream(), win32::E_UNEXPECTED) << "a slot without a reader";
    // Both descriptors are refused in setFilterParams before anything is posted. With a valid one
    // the idle stream answered S_FALSE above, so the two results tell the caller's check from the
    // voice thread's answer.
    EXPECT_EQ(s.setFilterParams(0, SFilterDesc{1, 1000.0f, 100.0f, 1.0f}), win32::E_INVALIDARG);
    EXPECT_EQ(s.setFilterParams(0, SFilterDesc{16, 1000.0f, 1.0f, 1.0f}), win32::E_INVALIDARG);
    EXPECT_EQ(state(), STR_STREAM_STOPPED);
    // Refused and idle requests must not reach the callback either.
    EXPECT_TRUE(events.list().empty());

    s.shutdown();
    for (const auto& [what, request] : requests) {
        EXPECT_EQ(request(), win32::CO_E_NOTINITIALIZED) << what << " after shutdown";
    }
    s.shutdown();  // twice is harmless
    // Initialising again gives a working voice thread.
    ASSERT_EQ(s.initialize(rig->core()), win32::S_OK);
    // The second call replaces a thread that is already running: it quits and joins the first one.
    // The request after it shows that the new thread answers.
    ASSERT_EQ(s.initialize(rig->core()), win32::S_OK);
    EXPECT_EQ(s.setVolume(0.5f), win32::S_FALSE);
}

// A file that gives out its data by pointer and has no loop can be queued as one buffer, however
// long it is. The test follows such a stream from its start to the stop that the voice thread
// makes by itself.
TEST_F(Xa2StreamTest, MemoryStreamWithoutLoopIsOneBufferAndEndsAtItsLastBuffer) {
    const std::vector<std::int16_t> samples = streamSamples(3 * kBufferFrames + 1000);
    openMemory(monoWave(samples));
    initialize();
    ASSERT_EQ(startStream(), win32::S_OK);
    EXPECT_EQ(state(), STR_STREAM_PLAYING);
    xaudio2::IXAudio2SourceVoice* voice = stream->sourceVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(xaudio2::hooks::liveVoices(), baseVoices + 1);
    const xaudio2::hooks::VoiceState vs = voiceState(voice);
    EXPECT_EQ(vs.buffersQueued, 1u) << "the whole data in one buffer";
    EXPECT_TRUE(vs.started);
    EXPECT_EQ(events.list(), (EventList{{STR_CALLBACK_STATE, STR_STREAM_PLAYING}}));

    // The capture length only has to be at least the 105 passes that this stream lasts.
    xaudio2::hooks::setCapturePasses(rig->engine(), 200);
    xaudio2::hooks::tapVoice(voice);
    // Rounds up: 50152 frames need 105 passes. After 104 of them 49920 frames have been played and
    // 232 remain, so the stream must still be playing.
    const std::uint32_t passes = (static_cast<std::uint32_t>(samples.size()) + kPass - 1) / kPass;
    rig->render(static_cast<int>(passes) - 1);
    EXPECT_EQ(state(), STR_STREAM_PLAYING) << "frames remain";
    // Read before the last pass, because the voice is destroyed when the stream ends and the
    // pointer is then no longer valid.
    const std::vector<float> tapped = xaudio2::hooks::tap(voice);
    rig->render(1);
    // The engine's counter returns to 0 at the end of the stream: the stream ends at once. The
    // voice thread sets the state before it calls back, so wait for the callback too.
    ASSERT_TRUE(z64test::eventually(
        [&] { return state() == STR_STREAM_STOPPED && events.list().size() >= 2; }));
    EXPECT_EQ(events.list(), (EventList{{STR_CALLBACK_STATE, STR_STREAM_PLAYING},
                                        {STR_CALLBACK_STATE, STR_STREAM_STOPPED}}));
    EXPECT_TRUE(voicesBackToBase());
    // Covers the 104 full passes; the partly filled last one is not in the tap.
    expectSamples(tapped, samples, (passes - 1) * kPass);
}

// Checks the samples, the callbacks and the status of a looping stream against values worked out
// from the loop points alone.
TEST_F(Xa2StreamTest, LoopingMemoryStreamStreamsThroughTheFourBuffers) {
    // 20000 frames looping from 5000 to the end: every pass of the loop is a buffer of its own.
    const std::uint32_t total = 20000;
    const std::uint32_t loopStart = 5000;
    const std::vector<std::int16_t> samples = streamSamples(total);
    openMemory(monoWave(samples, std::make_pair(loopStart, total - 1)));
    initialize();
    ASSERT_EQ(startStream(kEndless), win32::S_OK);
    xaudio2::IXAudio2SourceVoice* voice = stream->sourceVoice();
    ASSERT_NE(voice, nullptr);
    // The primed buffers hold 16384 frames, then the 3616 up to the loop end, then a whole loop
    // pass of 15000. A buffer is not filled across the loop point.
    EXPECT_EQ(queued(voice), 3u) << "three buffers primed";

    const std::uint32_t passes = 150;  // 72000 frames: six buffers, four loop passes
    xaudio2::hooks::setCapturePasses(rig->engine(), passes);
    xaudio2::hooks::tapVoice(voice);
    // A finished buffer is replaced by a new one, so the queue must be back at three before each
    // pass.
    renderFed(voice, passes, [](std::uint64_t) { return 3u; });

    std::vector<std::int16_t> expected;
    for (std::uint32_t i = 0; expected.size() < passes * kPass; ++i) {
        // Frame 20000 of the output wraps to 5000, frame 34999 is source frame 19999, and frame
        // 35000 is 5000 again.
        expected.push_back(samples[i < total ? i : loopStart + (i - total) % (total - loopStart)]);
    }
    expectSamples(xaudio2::hooks::tap(voice), expected, passes * kPass);
    // Each pass is reported with the state of its moment: those primed before the start with 0.
    const EventList list = events.list();
    std::size_t started = 0;
    // Loop ends are reported when a buffer is filled, not when it is heard. The second and third
    // primed buffers each end at the loop point, which gives two events before the state changes
    // to playing.
    while (started < list.size() && list[started].first == STR_CALLBACK_LOOP) {
        EXPECT_EQ(list[started].second, STR_STREAM_STOPPED);
        ++started;
    }
    ASSERT_LT(started, list.size());
    EXPECT_EQ(started, 2u) << "two loop ends among the primed buffers";
    EXPECT_EQ(list[started], (EventList::value_type{STR_CALLBACK_STATE, STR_STREAM_PLAYING}));
    for (std::size_t i = started + 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i], (EventList::value_type{STR_CALLBACK_LOOP, STR_STREAM_PLAYING})) << i;
    }
    // Only a lower bound: the buffers queued ahead have reported their loop ends too, so the count
    // runs ahead of the four passes heard.
    EXPECT_GE(events.count(STR_CALLBACK_LOOP), 4u);

    // The status: position = samples played folded into the loop.
    const std::uint64_t played = static_cast<std::uint64_t>(passes) * kPass;
    std::uint64_t samplesPlayed = 0;
    // The snapshot is written by the voice thread, so the test waits until it has caught up with
    // the 72000 frames rendered.
    ASSERT_TRUE(z64test::eventually([&] {
        stream->getStatus(nullptr, nullptr, &samplesPlayed, nullptr);
        return samplesPlayed == played;
    }));
    std::uint32_t loops = 0;
    std::uint32_t progress = 0;
    float level = -1.0f;
    EXPECT_EQ(stream->getStatus(&loops, &progress, &samplesPlayed, &level), STR_STREAM_PLAYING);
    // 72000 frames played give 5000 + 67000 % 15000 = 12000, so the progress is 12000 * 10000 /
    // 20000 = 6000.
    const std::uint64_t position = loopStart + (played - loopStart) % (total - loopStart);
    EXPECT_EQ(progress, position * 10000 / total);
    EXPECT_EQ(loops, kEndless);
    EXPECT_EQ(level, 0.0f) << "no level meter";
    EXPECT_EQ(stream->getStatus(nullptr, nullptr, nullptr, nullptr), STR_STREAM_PLAYING);
}

// Progress must go up and then fall back when the loop wraps, while the number of samples played
// keeps growing.
TEST_F(Xa2StreamTest, StatusProgressAndLevelOfAMeteredStream) {
    // 30000 frames looping from 10000: 50, 100 and 150 passes land at 24000, 28000, 12000.
    const std::vector<std::int16_t> samples = streamSamples(30000, 5);
    openMemory(monoWave(samples, std::make_pair(10000u, 29999u)));
    initialize();
    ASSERT_EQ(startStream(kEndless, STR_START_LEVEL_METER), win32::S_OK);
    xaudio2::IXAudio2SourceVoice* voice = stream->sourceVoice();
    ASSERT_NE(voice, nullptr);
    // Each row renders 50 passes more. 48000 frames fold to 10000 + 38000 % 20000 = 28000, which
    // is 9333 after rounding down; 72000 fold to 12000, which is 4000.
    for (const auto& [passes, progress] :
         {std::pair{50u, 8000u}, std::pair{50u, 9333u}, std::pair{50u, 4000u}}) {
        renderFed(voice, passes, [](std::uint64_t) { return 3u; });
        // A plain copy for the lambda below, since before C++20 a structured binding cannot be
        // captured.
        const std::uint32_t want = progress;
        std::uint32_t got = 0;
        ASSERT_TRUE(z64test::eventually([&] {
            stream->getStatus(nullptr, &got, nullptr, nullptr);
            return got == want;
        })) << got;
    }
    // The voice was started with the level meter flag; without it the level stays 0, as the
    // looping test above checks.
    float level = 0.0f;
    stream->getStatus(nullptr, nullptr, nullptr, &level);
    EXPECT_GT(level, 0.1f) << "the meter's peak of loud noise";
}

// A disc stream without a loop goes through the four buffers and has to end after a short last
// one.
TEST_F(Xa2StreamTest, DiscStreamPlaysThroughTheRingToItsEnd) {
    // Fits the ring: decoded once by the reader thread, then three full buffers and a short one.
    const std::uint32_t total = 3 * kBufferFrames + 848;
    const std::vector<std::int16_t> samples = streamSamples(total, 9);
    openDisc(monoWave(samples));
    initialize();
    ASSERT_EQ(startStream(), win32::S_OK);
    xaudio2::IXAudio2SourceVoice* voice = stream->sourceVoice();
    ASSERT_NE(voice, nullptr);
    // The last pass ends the stream and its voice: the tap is read before it.
    const std::uint32_t passes = (total + kPass - 1) / kPass;
    xaudio2::hooks::setCapturePasses(rig->engine(), passes);
    xaudio2::hooks::tapVoice(voice);
    // There are four buffers in all and at most three are queued. With none or one ended the queue
    // holds three, with two ended it holds two, and with three ended only the short buffer of 848
    // frames is left.
    renderFed(voice, passes - 1, [](std::uint64_t frames) {
        const auto ended =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(frames / kBufferFrames, 3));
        return std::min(3u, 4u - ended);
    });
    const std::vector<float> tapped = xaudio2::hooks::tap(voice);
    EXPECT_EQ(state(), STR_STREAM_PLAYING);
    rig->render(1);
    ASSERT_TRUE(z64test::eventually([&] { return state() == STR_STREAM_STOPPED; }));
    expectSamples(tapped, samples, (passes - 1) * kPass);
    EXPECT_TRUE(voicesBackToBase());
}

// Blocks the file reads to stop a start halfway, first with an empty ring and then with a reader
// that is still refilling. In both stages the caller must stay blocked and the voice must stay
// silent.
TEST_F(Xa2StreamTest, HeldDiscStreamPrimesByRetryingAndStartsWhenTheReaderIsReady) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto root =
        std::filesystem::temp_directory_path() / ("z64-xa2-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const auto path = root / "held.wav";
    {
        const z64test::StreamBytes bytes = monoWave(streamSamples(4 * 48000));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The file is opened by a Windows path, so /tmp/a becomes Z:\tmp\a.
    std::string native = "Z:";
    for (char c : path.string()) native += c == '/' ? '\\' : c;
    z64test::HeldStrFile& held = heldFile;
    ASSERT_EQ(held.openA(native.c_str(), nullptr), 0);
    ASSERT_EQ(slot.openReader(&held, 0), win32::S_OK);  // the header reads pass
    // Held only after the reader has been opened, or the header reads would block this thread; and
    // before startAt, so that the first read for the ring is the one that waits.
    held.hold();
    ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    initialize();

    // Counts the sleeps and their milliseconds, which makes the polling of the voice thread
    // visible to the test.
    z64test::InstantSleep sleep;
    std::atomic<bool> returned{false};
    win32::HRESULT result = -1;
    // A start blocks its caller until the voice thread has answered, so it needs a thread of its
    // own while the test controls the reads.
    std::thread caller([&] {
        result = startStream();
        returned.store(true);
    });
    // The ring's first read is held: every fill finds nothing and sleeps 2 ms.
    ASSERT_TRUE(held.waitUntilWaiting(1));
    // Several sleeps in a row show that the voice thread retries instead of failing on the empty
    // ring.
    ASSERT_TRUE(z64test::eventually([&] { return sleep.calls() >= 5; }));
    EXPECT_FALSE(returned.load());

    // One read fills the ring: three buffers are queued, the reader refills and is held again,
    // and the start waits (2 ms polls) until the reader is ready.
    const int finished = held.finishedReads();
    held.allowReads(1);
    ASSERT_TRUE(held.waitUntilFinished(finished + 1));
    ASSERT_TRUE(held.waitUntilWaiting(1));
    xaudio2::IXAudio2SourceVoice* voice = nullptr;
    ASSERT_TRUE(z64test::eventually([&] {
        // The start has not returned and the voice thread is still working on the stream, so the
        // voice is found in the engine's own list: the source voice with three buffers queued.
        for (xaudio2::IXAudio2Voice* v : xaudio2::hooks::voices(rig->engine())) {
            if (voiceState(v).kind == xaudio2::hooks::VoiceKind::Source &&
                queued(static_cast<xaudio2::IXAudio2SourceVoice*>(v)) == 3) {
                voice = static_cast<xaudio2::IXAudio2SourceVoice*>(v);
            }
        }
        return voice != nullptr;
    }));
    // Counted from here, so the five further sleeps come after the three buffers were queued. They
    // belong to the wait for the reader.
    const std::uint64_t polls = sleep.calls();
    ASSERT_TRUE(z64test::eventually([&] { return sleep.calls() >= polls + 5; }));
    EXPECT_FALSE(returned.load());
    EXPECT_FALSE(voiceState(voice).started);
    EXPECT_EQ(state(), STR_STREAM_STOPPED);

    held.releaseAll();
    caller.join();
    // The result is written by the caller thread and may be read only after the join.
    EXPECT_EQ(result, win32::S_OK);
    EXPECT_EQ(state(), STR_STREAM_PLAYING);
    EXPECT_TRUE(voiceState(voice).started);
    // Holds for both kinds of wait, the retry of an empty fill and the poll for the reader.
    EXPECT_EQ(sleep.totalMilliseconds(), 2 * sleep.calls()) << "every wait is a 2 ms sleep";

    // The stream goes first and the reader second; only then can the file be out of use, closed
    // and removed.
    stream.reset();
    slot.releaseReader();
    EXPECT_FALSE(held.isInUse());
    held.close(nullptr);
    std::filesystem::remove_all(root);
}

// A read error in mid-stream must not cut off what is already queued. The buffers play out, and
// the stream then stops instead of failing.
TEST_F(Xa2StreamTest, DataThatFailsMidStreamPlaysOutAndDrainsToAStop) {
    // Three buffers can be read; the fourth read fails.
    const std::vector<std::int16_t> samples = streamSamples(5 * kBufferFrames, 77);
    FailingMemoryFile& file = failingFile;
    memoryBytes = monoWave(samples);
    const z64test::StreamBytes& bytes = memoryBytes;
    // The samples are the last part of the wave file, so counting back from its end gives the
    // start of the data.
    const std::uint64_t dataOffset = bytes.size() - samples.size() * 2;
    // Lets through exactly the 98304 bytes of three buffers out of five.
    file.setLimit(dataOffset + 3 * CMsndXA2Stream::kBufferBytes);
    ASSERT_EQ(file.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr),
              0);
    ASSERT_EQ(slot.openReader(&file, 0), win32::S_OK);
    ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    initialize();
    ASSERT_EQ(startStream(), win32::S_OK);
    xaudio2::IXAudio2SourceVoice* voice = stream->sourceVoice();
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(queued(voice), 3u);

    // The first buffer ends, the refill fails: the two queued buffers still play.
    const std::uint32_t firstEnd = kBufferFrames / kPass + 1;
    rig->render(static_cast<int>(firstEnd));
    std::uint64_t snapshot = 0;
    // Waiting for this count ensures that the voice thread has looked at the voice after the first
    // buffer ended, so the queue length below is no longer changing.
    ASSERT_TRUE(z64test::eventually([&] {
        stream->getStatus(nullptr, nullptr, &snapshot, nullptr);
        return snapshot == firstEnd * kPass;
    }));
    EXPECT_EQ(state(), STR_STREAM_PLAYING);
    EXPECT_EQ(queued(voice), 2u) << "nothing more was submitted";

    // The last buffer ends without an end of stream: the counter stops growing and the voice
    // drains to a stop.
    const std::uint32_t allEnd = 3 * kBufferFrames / kPass + 1;
    rig->render(static_cast<int>(allEnd - firstEnd));
    ASSERT_TRUE(z64test::eventually([&] { return state() == STR_STREAM_STOPPED; }));
    EXPECT_EQ(events.list(), (EventList{{STR_CALLBACK_STATE, STR_STREAM_PLAYING},
                                        {STR_CALLBACK_STATE, STR_STREAM_STOPPED}}));
    EXPECT_TRUE(voicesBackToBase());
    stream.reset();
    slot.releaseReader();
    // The failed read must not leave the file marked as in use.
    EXPECT_FALSE(file.isInUse());
}

// Each release of the semaphore has to stand for one finished descriptor. This breaks that rule on
// purpose and expects a failed stream, not a hang.
TEST_F(Xa2StreamTest, BufferEndOfAnUnfinishedDescriptorFailsTheStream) {
    openMemory(monoWave(streamSamples(40000), std::make_pair(0u, 39999u)));
    initialize();
    ASSERT_EQ(startStream(kEndless), win32::S_OK);
    ASSERT_EQ(xaudio2::hooks::liveVoices(), baseVoices + 1);
    // A buffer end without a finished descriptor (the semaphore is released all the same).
    stream->voiceCallback()->OnBufferEnd(nullptr);
    ASSERT_TRUE(z64test::eventually([&] { return state() == STR_STREAM_FAILED; }));
    EXPECT_TRUE(voicesBackToBase());
    // Only the states are compared, because the third primed buffer ends at the loop point (16384
    // + 16384 + 7232 = 40000) and adds a loop event.
    EXPECT_EQ(events.states(), (EventList{{STR_CALLBACK_STATE, STR_STREAM_PLAYING},
                                          {STR_CALLBACK_STATE, STR_STREAM_FAILED}}));
    // A failed stream counts as nothing to pause, the same as a stopped one.
    EXPECT_EQ(stream->pause(1), win32::S_FALSE);
    // A new start recovers.
    ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    ASSERT_EQ(startStream(kEndless), win32::S_OK);
    EXPECT_EQ(state(), STR_STREAM_PLAYING);
}

// A request that does not change the state answers S_FALSE and must leave both the voice and the
// callback alone.
TEST_F(Xa2StreamTest, PauseAndResumeOnlyInTheirStates) {
    openMemory(monoWave(streamSamples(40000), std::make_pair(0u, 39999u)));
    initialize();
    ASSERT_EQ(startStream(kEndless, STR_START_PAUSED), win32::S_OK);
    xaudio2::IXAudio2SourceVoice* voice = stream->sourceVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(state(), STR_STREAM_PAUSED);
    EXPECT_FALSE(voiceState(voice).started) << "started paused";
    // The paused start fills the queue like any other, so a resume has data at once.
    EXPECT_EQ(queued(voice), 3u) << "primed all the same";

    struct Step {
        std::uint32_t pause;
        win32::HRESULT result;
        std::uint32_t state;
    };
    // Each step begins in the state the one before it left, so the order matters. The 7 shows that
    // any nonzero value pauses, not just 1.
    const Step steps[] = {
        {1, win32::S_FALSE, STR_STREAM_PAUSED},  // pause while paused
        {0, win32::S_OK, STR_STREAM_PLAYING},
        {0, win32::S_FALSE, STR_STREAM_PLAYING},  // resume while playing
        {7, win32::S_OK, STR_STREAM_PAUSED},
        {0, win32::S_OK, STR_STREAM_PLAYING},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(stream->pause(s.pause), s.result) << s.pause;
        EXPECT_EQ(state(), s.state) << s.pause;
        // The engine's own flag has to follow the reported state after every step.
        EXPECT_EQ(voiceState(voice).started, s.state == STR_STREAM_PLAYING) << s.pause;
    }
    // Four events for the start and five steps: the two steps answered with S_FALSE add none.
    EXPECT_EQ(events.states(), (EventList{{STR_CALLBACK_STATE, STR_STREAM_PAUSED},
                                          {STR_CALLBACK_STATE, STR_STREAM_PLAYING},
                                          {STR_CALLBACK_STATE, STR_STREAM_PAUSED},
                                          {STR_CALLBACK_STATE, STR_STREAM_PLAYING}}));
}

// The same engine call fails at two moments, with different outcomes: a refused start leaves the
// old state, while a refused resume fails a stream that already existed.
TEST_F(Xa2StreamTest, EngineRefusalsFailTheStartAndTheResume) {
    openMemory(monoWave(streamSamples(40000), std::make_pair(0u, 39999u)));
    initialize();
    // A refused start of the voice: the error, no voice, the state unchanged.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::Start, win32::E_OUTOFMEMORY);
    EXPECT_EQ(startStream(kEndless), win32::E_OUTOFMEMORY);
    EXPECT_EQ(state(), STR_STREAM_STOPPED);
    // Checked without waiting, because the voice must be gone by the time the request is answered.
    EXPECT_EQ(xaudio2::hooks::liveVoices(), baseVoices);
    // Loop events may already have been reported while priming, so only state changes are ruled
    // out.
    EXPECT_TRUE(events.states().empty());

    // A refused resume: the stream fails and its voice goes.
    ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    // Started paused, so the engine's start is not called until the resume, where the refusal is
    // to strike.
    ASSERT_EQ(startStream(kEndless, STR_START_PAUSED), win32::S_OK);
    xaudio2::hooks::failCall(xaudio2::hooks::Call::Start, win32::E_OUTOFMEMORY);
    EXPECT_EQ(stream->pause(0), win32::E_OUTOFMEMORY);
    EXPECT_EQ(state(), STR_STREAM_FAILED);
    EXPECT_EQ(xaudio2::hooks::liveVoices(), baseVoices);
    EXPECT_EQ(events.states(), (EventList{{STR_CALLBACK_STATE, STR_STREAM_PAUSED},
                                          {STR_CALLBACK_STATE, STR_STREAM_FAILED}}));
}

TEST_F(Xa2StreamTest, LoopCountOnlyForALoopingStream) {
    openMemory(monoWave(streamSamples(40000)));
    initialize();
    ASSERT_EQ(startStream(3), win32::S_OK);
    // Any value but 0, so that the check below proves that getStatus wrote the 0.
    std::uint32_t loops = 99;
    stream->getStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, 0u) << "a stream without a loop keeps no count";
    // Drops the events of the start, so that what follows belongs to the request alone.
    events.clear();
    EXPECT_EQ(stream->setLoopCount(5), win32::S_FALSE);
    EXPECT_TRUE(events.list().empty());
    stream->getStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, 0u);

    // The reader lets go of the file before it is closed and opened again with other data.
    slot.releaseReader();
    memoryFile.close(nullptr);
    // Longer than the three primed buffers: no pass is counted before the request.
    openMemory(monoWave(streamSamples(60000), std::make_pair(100u, 59999u)));
    ASSERT_EQ(startStream(3), win32::S_OK);
    stream->getStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, 3u);
    events.clear();
    EXPECT_EQ(stream->setLoopCount(5), win32::S_OK);
    // Setting the count reports through the loop callback with the current state, although no loop
    // point was passed.
    EXPECT_EQ(events.list(), (EventList{{STR_CALLBACK_LOOP, STR_STREAM_PLAYING}}));
    stream->getStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, 5u);
}

// Each case starts a stream, makes one request and reads the effect back from the source voice, so
// the whole path through the voice thread is covered.
TEST_F(Xa2StreamTest, RequestsReachTheSourceVoice) {
    using xaudio2::hooks::VoiceState;
    // About 0.7071, the gain of each front channel when a mono voice is centred: equal power on
    // both sides.
    const float kHalf = std::sqrt(0.5f);
    SBiquadParams designed{};
    const SFilterDesc desc{1, 2000.0f, 1.5f, 1.0f};
    // Designed here with the function setFilterParams itself uses, so the parameters can be
    // compared byte for byte.
    ASSERT_TRUE(designFilter(designed, desc));
    float swap[64] = {};
    // An 8 by 8 identity in which channels 0 and 1 change places.
    for (int i = 2; i < 8; ++i) swap[i * 8 + i] = 1.0f;
    swap[0 * 8 + 1] = 1.0f;
    swap[1 * 8 + 0] = 1.0f;

    struct Case {
        const char* what;
        std::uint16_t channels;
        std::uint32_t flags;
        std::function<win32::HRESULT(CMsndXA2Stream&)> request;
        win32::HRESULT result;
        std::function<void(const VoiceState&)> check;
    };
    // For gains and ratios that come out of rounded arithmetic; values passed through unchanged
    // are compared exactly.
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
    const std::vector<Case> cases = {
        {"volume", 1, 0, [](CMsndXA2Stream& s) { return s.setVolume(0.25f); }, win32::S_OK,
         [](const VoiceState& v) { EXPECT_EQ(v.volume, 0.25f); }},
        {"track volume", 2, 0, [](CMsndXA2Stream& s) { return s.setTrackVolume(0, 0.5f); },
         win32::S_OK,
         [](const VoiceState& v) {
             // Track 0 covers both channels of a stereo stream.
             EXPECT_EQ(v.channelVolumes, (std::vector<float>{0.5f, 0.5f}));
         }},
        {"pitch", 1, 0, [](CMsndXA2Stream& s) { return s.setPitch(-1.0f); }, win32::S_OK,
         [&](const VoiceState& v) {
             // One octave down halves the frequency ratio: 2 to the power -1 is 0.5.
             EXPECT_TRUE(near(v.frequencyRatio, 0.5f)) << v.frequencyRatio;
         }},
        {"frequency ratio", 1, 0, [](CMsndXA2Stream& s) { return s.setFrequencyRatio(1.5f); },
         win32::S_OK, [](const VoiceState& v) { EXPECT_EQ(v.frequencyRatio, 1.5f); }},
        {"pan", 1, 0, [](CMsndXA2Stream& s) { return s.setPan(-1.0f); }, win32::S_OK,
         [&](const VoiceState& v) {
             // Fully to the left: all of the signal in the first output and none in the second.
             EXPECT_TRUE(near(v.sends[0].matrix[0], 1.0f) && near(v.sends[0].matrix[1], 0.0f));
         }},
        {"pan of a positional voice", 1, STR_START_POSITIONAL,
         [](CMsndXA2Stream& s) { return s.setPan(-1.0f); }, win32::S_FALSE,
         [&](const VoiceState& v) { EXPECT_TRUE(near(v.sends[0].matrix[0], kHalf)); }},
        {"pan 3D", 1, STR_START_POSITIONAL,
         [](CMsndXA2Stream& s) { return s.setPan3D(1.0f, -1.0f); }, win32::S_OK,
         [&](const VoiceState& v) {
             // Without the centre flag the signal stays in the front pair, and the centre at index
             // 2 gets nothing.
             EXPECT_TRUE(near(v.sends[0].matrix[0], 0.0f) && near(v.sends[0].matrix[1], 1.0f));
             EXPECT_TRUE(near(v.sends[0].matrix[2], 0.0f));
         }},
        {"pan 3D in centre mode", 1, STR_START_POSITIONAL | STR_START_FRONT_CENTRE,
         [](CMsndXA2Stream& s) { return s.setPan3D(0.0f, -1.0f); }, win32::S_OK,
         [&](const VoiceState& v) {
             // The same call on a stream with the centre flag: a source straight ahead comes from
             // the centre alone.
             EXPECT_TRUE(near(v.sends[0].matrix[0], 0.0f) && near(v.sends[0].matrix[1], 0.0f));
             EXPECT_TRUE(near(v.sends[0].matrix[2], 1.0f));
         }},
        {"pan 3D of a plain voice", 1, 0, [](CMsndXA2Stream& s) { return s.setPan3D(1.0f, -1.0f); },
         win32::S_FALSE,
         [&](const VoiceState& v) { EXPECT_TRUE(near(v.sends[0].matrix[0], kHalf)); }},
        {"front centre", 1, STR_START_FRONT_CENTRE, [](CMsndXA2Stream&) { return win32::S_OK; },
         win32::S_OK,
         [&](const VoiceState& v) {
             EXPECT_EQ(v.sends[0].matrix, (std::vector<float>{0, 0, 1, 0, 0, 0, 0, 0}));
         }},
        {"send level", 1, 0, [](CMsndXA2Stream& s) { return s.setSendLevel(0.5f); }, win32::S_OK,
         [&](const VoiceState& v) {
             ASSERT_GE(v.sends.size(), 2u);
             // The second send keeps the centred pan and scales it: 0.5 * 0.7071 is about 0.3536
             // on each side.
             EXPECT_TRUE(near(v.sends[1].matrix[0], 0.5f * kHalf)) << v.sends[1].matrix[0];
             EXPECT_TRUE(near(v.sends[1].matrix[1], 0.5f * kHalf)) << v.sends[1].matrix[1];
         }},
        {"filter", 1, 0, [&](CMsndXA2Stream& s) { return s.setFilterParams(1, desc); }, win32::S_OK,
         [&](const VoiceState& v) {
             // Filter 1 is the second effect in the voice's chain.
             ASSERT_EQ(v.effects.size(), 2u);
             ASSERT_EQ(v.effects[1].lastParameters.size(), sizeof(SBiquadParams));
             EXPECT_EQ(std::memcmp(v.effects[1].lastParameters.data(), &designed, sizeof(designed)),
                       0);
         }},
        {"matrix", 2, 0, [&](CMsndXA2Stream& s) { return s.setMatrix(swap); }, win32::S_OK,
         [](const VoiceState& v) {
             // Two entries for each output, one per source channel. Output 0 takes source 1 and
             // output 1 takes source 0; the outputs after them get nothing, as a stereo stream has
             // no more channels.
             EXPECT_EQ(v.sends[0].matrix,
                       (std::vector<float>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
         }},
    };
    initialize();
    // The stream is not stopped between cases, so every start but the first also replaces one that
    // is still playing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot.releaseReader();
        memoryFile.close(nullptr);
        // Twice the samples for stereo, so that the loop end at frame 19999 fits both channel
        // counts.
        std::vector<std::int16_t> samples = streamSamples(20000u * c.channels);
        openMemory(monoWave(samples, std::make_pair(0u, 19999u), c.channels));
        ASSERT_EQ(stream->start(&slot, 0, 1.0f, 1.0f, kEndless, c.flags, 0), win32::S_OK);
        EXPECT_EQ(c.request(*stream), c.result);
        // No waiting is needed: the request returned only after the voice thread had carried it
        // out.
        c.check(voiceState(stream->sourceVoice()));
        EXPECT_EQ(state(), STR_STREAM_PLAYING);
    }
}

// Goes through every way to end a stream (stop, start over itself, shutdown, destruction) and
// counts voices, threads and file use afterwards.
TEST_F(Xa2StreamTest, StartsStopsAndRestartsLeaveNothingBehind) {
    // The fixture's own stream is not initialized in this test, so it adds no thread to the count.
    const int baseThreads = z64test::processThreads();
    // 144000 frames are more than the 65536 the ring holds, so the stream is stopped long before
    // its data has been read to the end.
    const z64test::StreamBytes wave = monoWave(streamSamples(3 * 48000, 3));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        auto s = std::make_unique<CMsndXA2Stream>();
        ASSERT_EQ(s->initialize(rig->core()), win32::S_OK);
        // A disc stream, stopped while playing.
        ASSERT_EQ(discFile.open(wave), 0);
        ASSERT_EQ(slot.openReader(&discFile, 0), win32::S_OK);
        ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
        ASSERT_EQ(s->start(&slot, 0, 1.0f, 1.0f, 0, 0, 0), win32::S_OK);
        rig->render(3);
        EXPECT_EQ(s->stop(), win32::S_FALSE) << "the stop itself is answered after the stream";
        EXPECT_EQ(s->getStatus(nullptr, nullptr, nullptr, nullptr), STR_STREAM_STOPPED);
        EXPECT_EQ(xaudio2::hooks::liveVoices(), baseVoices);
        // Restarted, started again over itself, then destroyed while playing.
        ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 1000), win32::S_OK);
        ASSERT_EQ(s->start(&slot, 0, 1.0f, 1.0f, 0, 0, 0), win32::S_OK);
        rig->render(2);
        // Replaces the stream that is playing; one voice more than the base shows that the old one
        // is gone. Odd rounds leave the new stream paused, so destruction is tried from both
        // states.
        ASSERT_EQ(s->start(&slot, 0, 1.0f, 1.0f, 0, round % 2 != 0 ? STR_START_PAUSED : 0u, 0),
                  win32::S_OK);
        EXPECT_EQ(xaudio2::hooks::liveVoices(), baseVoices + 1);
        rig->render(2);
        // Rounds 2 and 3 shut down first, and the destructor's own shutdown then finds no thread.
        // Together with the paused rounds this gives all four combinations.
        if (round >= 2) s->shutdown();
        s.reset();
        EXPECT_EQ(xaudio2::hooks::liveVoices(), baseVoices);
        slot.releaseReader();
        // Proves that the reader has released the file before it is closed for the next round.
        EXPECT_FALSE(discFile.isInUse());
        discFile.close(nullptr);
    }
    // Polled, so that a thread which is just ending has time to disappear from the process's
    // count.
    EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() == baseThreads; }))
        << z64test::processThreads() << " threads, " << baseThreads << " before";
}

}  // namespace msnd_xa2_stream_test
