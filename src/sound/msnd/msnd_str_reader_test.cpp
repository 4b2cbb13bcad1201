// The stream readers' common base through a pattern reader: the ring and its reader thread,
// consumption across wraps and loop seams, readiness, the common submit and its loop passes.
#include "sound/msnd/msnd_str_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"
#include "testing/audio_rig.h"
#include "testing/platform_hooks.h"
#include "testing/process_threads.h"

namespace msnd_str_reader_test {

using namespace msnd;

constexpr std::uint32_t kFrameBytes = 4;  // 16-bit stereo
constexpr std::uint32_t kEndless = 0xFFFFFFFFu;
constexpr std::uint32_t kFailPermit = 0xFFFFFFFFu;

// Frame f of the pattern: left f, right f ^ 0xA5A5 (16 bits each), so a frame names itself.
std::uint16_t leftOf(std::uint32_t f) { return static_cast<std::uint16_t>(f); }
std::uint16_t rightOf(std::uint32_t f) { return static_cast<std::uint16_t>(f ^ 0xA5A5u); }

void writePattern(std::uint8_t* dest, std::uint32_t first, std::uint32_t frames) {
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint16_t s[2] = {leftOf(first + i), rightOf(first + i)};
        std::memcpy(dest + std::size_t{i} * kFrameBytes, s, kFrameBytes);
    }
}

// The frame indices a buffer holds; a frame whose halves disagree reads as 0xFFFFFFFF.
std::vector<std::uint32_t> framesOf(const std::uint8_t* bytes, std::uint32_t frames) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::uint16_t s[2];
        std::memcpy(s, bytes + std::size_t{i} * kFrameBytes, kFrameBytes);
        out.push_back(s[1] == static_cast<std::uint16_t>(s[0] ^ 0xA5A5u) ? s[0] : 0xFFFFFFFFu);
    }
    return out;
}

// The frames a stream plays from 'start': to the loop end, then 'passes' times the loop, then
// on to the total.
std::vector<std::uint32_t> expectedFrames(std::uint32_t start, std::uint32_t total,
                                          std::uint32_t loopStart, std::uint32_t passes) {
    std::vector<std::uint32_t> out;
    std::uint32_t f = start;
    for (;;) {
        if (f == total) {
            if (passes == 0) break;
            --passes;
            f = loopStart;
        }
        out.push_back(f++);
    }
    return out;
}

struct PatternConfig {
    std::uint32_t totalFrames = 12000;
    std::uint32_t dataFrames = 0;  // frames the data really has; 0: the total
    std::uint32_t loopStart = 0;
    bool loops = false;
    std::uint32_t rate = 48000;
    bool knownByteRate = true;        // false: average bytes per second 0
    std::uint32_t chunkBytes = 4096;  // the most one ring fill delivers
};

// A stream reader over a deterministic pattern: fills can be held back and given a size or a
// failure one by one.
class PatternReader final : public CMsndStrReaderBase {
public:
    PatternReader(std::uint8_t* buffer, std::uint32_t size, const PatternConfig& config)
        : CMsndStrReaderBase(buffer, size), m_config(config) {}
    ~PatternReader() override {
        releaseGate();
        stopThread();
        releaseFile();
    }

    win32::HRESULT open(CMsndStrFile* file, std::uint64_t) override {
        close();
        if (file == nullptr || !file->isOpen()) return win32::E_FAIL;
        file->addUse();
        m_file = file;
        m_format = {};
        m_format.Format.wFormatTag = xaudio2::WAVE_FORMAT_PCM;
        m_format.Format.nChannels = 2;
        m_format.Format.nSamplesPerSec = m_config.rate;
        m_format.Format.wBitsPerSample = 16;
        m_format.Format.nBlockAlign = kFrameBytes;
        m_format.Format.nAvgBytesPerSec = m_config.knownByteRate ? m_config.rate * kFrameBytes : 0;
        m_totalFrames = m_config.totalFrames;
        m_loopStart = m_config.loopStart;
        m_loopFrames = m_config.loops ? m_totalFrames - m_loopStart : 0;
        return win32::S_OK;
    }
    void close() override {
        stopThread();
        releaseFile();
    }
    win32::HRESULT start(std::uint32_t startFrame, std::uint32_t loopStart) override {
        if (m_file == nullptr) return win32::E_FAIL;
        stopThread();
        m_requestedStart = startFrame;
        if (loopStart < m_totalFrames) {
            m_loopStart = loopStart;
            if (m_loopFrames != 0) m_loopFrames = m_totalFrames - loopStart;
        }
        m_position = startFrame;
        m_startFrame = m_currentFrame = startFrame;
        resetRing();
        if (isMemory()) return win32::S_OK;
        const std::uint64_t rest = std::uint64_t{m_totalFrames - startFrame} * kFrameBytes;
        return startRing(m_buffer, m_bufferSize, kFrameBytes, rest, m_loopFrames != 0);
    }
    win32::HRESULT submit(CMsndSourceVoice* voice, std::uint8_t* buffer, std::uint32_t byteCount,
                          SStrBufferDesc* desc, std::uint32_t* loopCount) override {
        return submitPcm(voice, buffer, byteCount, desc, loopCount);
    }

    // Fills wait for a permit each: a byte count (cut to whole frames) or kFailPermit.
    void gate() {
        std::lock_guard guard(m_gateMutex);
        m_gated = true;
    }
    void permit(std::uint32_t bytes) {
        std::lock_guard guard(m_gateMutex);
        m_permits.push_back(bytes);
        m_gateChanged.notify_all();
    }
    void releaseGate() {
        std::lock_guard guard(m_gateMutex);
        m_gated = false;
        m_gateChanged.notify_all();
    }
    // Waits until every permit is taken and the thread waits for the next (or has stopped
    // asking); answers whether it came to that.
    bool settle() {
        return z64test::eventually([&] {
            std::lock_guard guard(m_gateMutex);
            return m_permits.empty() && (m_waiting > 0 || !hasThread());
        });
    }
    void failDirect(bool fail) { m_failDirect = fail; }

    int fillCalls() const { return m_fillCalls.load(); }
    int seekCalls() const { return m_seekCalls.load(); }
    int directCalls() const { return m_directCalls; }
    std::uint32_t currentFrame() const { return m_currentFrame; }

protected:
    win32::HRESULT fillRing(std::uint8_t* dest, std::uint32_t* bytes) override {
        ++m_fillCalls;
        std::uint32_t allowed = 0xFFFFFFFEu;
        {
            std::unique_lock guard(m_gateMutex);
            if (m_gated) {
                ++m_waiting;
                const bool got = m_gateChanged.wait_for(
                    guard, std::chrono::seconds(5), [&] { return !m_gated || !m_permits.empty(); });
                --m_waiting;
                if (!got) return win32::E_FAIL;
                if (!m_permits.empty()) {
                    allowed = m_permits.front();
                    m_permits.pop_front();
                }
            }
        }
        if (allowed == kFailPermit) return win32::E_FAIL;
        const std::uint32_t frames = std::min(
            {*bytes, m_config.chunkBytes, allowed / kFrameBytes * kFrameBytes, dataLeft()});
        writePattern(dest, m_position, frames / kFrameBytes);
        m_position += frames / kFrameBytes;
        *bytes = frames;
        return win32::S_OK;
    }
    bool seekLoopStart() override {
        ++m_seekCalls;
        m_position = m_loopStart;
        return true;
    }
    win32::HRESULT fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                              std::uint32_t* delivered) override {
        ++m_directCalls;
        if (m_failDirect) return win32::E_FAIL;
        const std::uint32_t got = std::min(bytes / kFrameBytes * kFrameBytes, dataLeft());
        writePattern(dest, m_position, got / kFrameBytes);
        m_position += got / kFrameBytes;
        *delivered = got;
        return win32::S_OK;
    }

private:
    std::uint32_t dataLeft() const {
        const std::uint32_t end = m_config.dataFrames != 0 ? m_config.dataFrames : m_totalFrames;
        return m_position < end ? (end - m_position) * kFrameBytes : 0;
    }

    PatternConfig m_config;
    std::uint32_t m_position = 0;  // the data position in frames
    std::atomic<int> m_fillCalls{0};
    std::atomic<int> m_seekCalls{0};
    int m_directCalls = 0;
    bool m_failDirect = false;
    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_gated = false;
    std::deque<std::uint32_t> m_permits;
    int m_waiting = 0;
};

// A stream file that reports a file on a fixed disk (the pattern reader reads nothing).
class DiscFile final : public CMsndStrFile {
public:
    DiscFile() {
        m_kind = MSND_STRFILE_FIXED;
        m_size = 1;
    }
};

// COM on the test thread, a plain stereo rig and a voice for the pattern's format.
class StrReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        m_rig = std::make_unique<z64test::AudioRig>(plainParams());
        ASSERT_EQ(m_rig->result(), MSND_OK);
        static const std::uint8_t kByte = 0;
        ASSERT_EQ(m_memory.openFromMemory(&kByte, 1, nullptr), MSND_STRFILE_OK);
    }
    void TearDown() override {
        m_voice.destroy();
        m_rig.reset();
        if (m_com) win32::CoUninitialize();
    }

    static SDeviceCoreParams plainParams() {
        SDeviceCoreParams params{};
        params.speakerChannels = 2;
        return params;
    }

    // A (new) voice for the reader's format.
    void makeVoice(const CMsndStrReaderBase& reader) {
        ASSERT_NE(reader.getFormat(), nullptr);
        ASSERT_EQ(m_voice.create(m_rig->core(), reader.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f,
                                 nullptr, 0, false, 0),
                  win32::S_OK);
    }
    // Lets the engine hand back what was submitted so that the queue never fills up.
    void drainVoice() {
        m_voice.voice()->FlushSourceBuffers();
        m_rig->render(1);
    }

    struct Taken {
        win32::HRESULT result = win32::S_OK;
        std::uint8_t flags = 0;
        std::uint32_t frames = 0;
        std::uint32_t endPosition = 0;
        std::vector<std::uint32_t> content;
    };
    // One submit of 'frames' frames; the descriptor and the buffer's frames on success.
    Taken submitOnce(CMsndStrReaderBase& reader, std::uint32_t frames, std::uint32_t* loopCount) {
        Taken t;
        m_bytes.assign(std::size_t{frames} * kFrameBytes + 3, 0xEE);
        SStrBufferDesc desc{};
        desc.clear();
        t.result = reader.submit(&m_voice, m_bytes.data(), frames * kFrameBytes, &desc, loopCount);
        if (t.result == win32::S_OK) {
            EXPECT_EQ(desc.state.load(), STR_BUFFER_SUBMITTED);
            t.flags = desc.flags;
            t.frames = desc.frames;
            t.endPosition = desc.endPosition;
            t.content = framesOf(m_bytes.data(), desc.frames);
            drainVoice();
        } else {
            EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
        }
        return t;
    }
    // Submits until the data is ready (bounded).
    Taken submitReady(CMsndStrReaderBase& reader, std::uint32_t frames, std::uint32_t* loopCount) {
        Taken t;
        z64test::eventually([&] {
            t = submitOnce(reader, frames, loopCount);
            return t.result != win32::S_FALSE;
        });
        return t;
    }

    std::unique_ptr<z64test::AudioRig> m_rig;
    CMsndSourceVoice m_voice;
    DiscFile m_disc;
    CMsndStrFile m_memory;
    std::vector<std::uint8_t> m_bytes;

private:
    bool m_com = false;
};

TEST_F(StrReaderTest, StreamThatFitsIsDecodedOnceAndNeverRefilled) {
    std::vector<std::uint8_t> buffer(128 * 1024);
    PatternConfig config;
    config.totalFrames = 12000;
    PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
    ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
    makeVoice(reader);

    reader.gate();
    ASSERT_EQ(reader.start(2000, 12000), win32::S_OK);
    EXPECT_TRUE(reader.hasThread());
    EXPECT_EQ(reader.state(), STR_READER_WHOLE);
    EXPECT_EQ(reader.getRingSize(), 10000u * kFrameBytes);  // exactly the rest
    EXPECT_EQ(reader.getStartFrame(), 2000u);
    EXPECT_EQ(reader.getRequestedStart(), 2000u);
    reader.releaseGate();
    ASSERT_TRUE(z64test::eventually([&] { return reader.state() == STR_READER_FINISHED; }));
    const int fills = reader.fillCalls();
    EXPECT_EQ(fills, (40000 + 4095) / 4096);  // no fill after the ring is full
    EXPECT_EQ(reader.getAvailable(), 40000u);
    EXPECT_EQ(reader.getBufferedFraction(), 1.0f);
    EXPECT_TRUE(reader.isReady());

    // Everything from the start frame, in order, then the last buffer; nothing refilled.
    std::uint32_t loops = 3;  // ignored: the stream does not loop
    std::vector<std::uint32_t> played;
    Taken a = submitOnce(reader, 8192, &loops);
    ASSERT_EQ(a.result, win32::S_OK);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(a.endPosition, 10192u);
    EXPECT_EQ(reader.getAvailable(), 40000u - 8192 * kFrameBytes);
    played.insert(played.end(), a.content.begin(), a.content.end());
    Taken b = submitOnce(reader, 8192, &loops);
    ASSERT_EQ(b.result, win32::S_OK);
    EXPECT_EQ(b.flags, STR_BUFFER_LAST);
    EXPECT_EQ(b.frames, 1808u);
    EXPECT_EQ(b.endPosition, 12000u);
    played.insert(played.end(), b.content.begin(), b.content.end());
    EXPECT_EQ(played, expectedFrames(2000, 12000, 0, 0));
    EXPECT_EQ(loops, 3u);
    EXPECT_EQ(submitOnce(reader, 8192, &loops).result, win32::S_FALSE);
    EXPECT_EQ(reader.state(), STR_READER_FINISHED);
    EXPECT_EQ(reader.fillCalls(), fills);
    EXPECT_EQ(reader.seekCalls(), 0);
}

TEST_F(StrReaderTest, LoopingRingContinuesFromLoopStartAcrossWraps) {
    // A ring of 4000 frames for a loop of 7000: the ring wraps many times per pass.
    std::vector<std::uint8_t> buffer(16002);  // cut to whole frames
    PatternConfig config;
    config.totalFrames = 10000;
    config.loopStart = 3000;
    config.loops = true;
    config.chunkBytes = 1236;
    PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
    ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
    makeVoice(reader);
    ASSERT_EQ(reader.start(0, 3000), win32::S_OK);
    EXPECT_EQ(reader.getRingSize(), 16000u);
    EXPECT_EQ(reader.state(), STR_READER_STREAMING);

    // Request sizes that divide neither the ring nor the loop.
    const std::uint32_t sizes[] = {2000, 1234, 3001, 480, 3999};
    std::uint32_t loops = kEndless;
    std::vector<std::uint32_t> played;
    std::uint32_t position = 0;
    int passes = 0;
    for (int i = 0; played.size() < 80000; ++i) {
        const Taken t = submitReady(reader, sizes[i % 5], &loops);
        ASSERT_EQ(t.result, win32::S_OK) << "buffer " << i;
        ASSERT_GT(t.frames, 0u);
        ASSERT_LE(t.frames, sizes[i % 5]);
        const bool crossed = position + t.frames >= 10000;
        position = crossed ? position + t.frames - 7000 : position + t.frames;
        EXPECT_EQ(t.flags, crossed ? STR_BUFFER_LOOP_PASSED : 0) << "buffer " << i;
        EXPECT_EQ(t.endPosition, position) << "buffer " << i;
        passes += crossed ? 1 : 0;
        played.insert(played.end(), t.content.begin(), t.content.end());
        ASSERT_EQ(reader.state(), STR_READER_STREAMING);
    }
    EXPECT_EQ(loops, kEndless);
    const std::vector<std::uint32_t> want = expectedFrames(0, 10000, 3000, 20);
    ASSERT_GE(want.size(), played.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), want.begin()))
        << "the ring skipped or repeated a frame";
    EXPECT_GE(passes, 10);
    EXPECT_GE(reader.seekCalls(), passes);  // the decoder runs ahead of the consumer
}

// The loop passes of the common submit, with the reader thread and decoding straight into the
// buffer: the same frames, the passes counted, the last buffer flagged at the total.
TEST_F(StrReaderTest, SubmitCountsLoopPassesWithAndWithoutThread) {
    struct Case {
        std::uint32_t loopCount;
        std::uint32_t passes;  // passes expected before the end
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}};
    for (const bool memory : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (memory ? "memory" : "disc") << ", loop count " << c.loopCount);
            std::vector<std::uint8_t> buffer(20000);
            PatternConfig config;
            config.totalFrames = 6000;
            config.loopStart = 1500;
            config.loops = true;
            PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
            ASSERT_EQ(reader.open(memory ? &m_memory : &m_disc, 0), win32::S_OK);
            EXPECT_EQ(reader.isMemory(), memory);
            makeVoice(reader);
            ASSERT_EQ(reader.start(1000, 9999), win32::S_OK);  // loop start kept
            EXPECT_EQ(reader.hasThread(), !memory);

            std::uint32_t loops = c.loopCount;
            std::vector<std::uint32_t> played;
            std::uint32_t passed = 0;
            std::uint32_t position = 1000;
            bool last = false;
            for (int i = 0; i < 100 && !last; ++i) {
                const Taken t = submitReady(reader, 1700, &loops);
                ASSERT_EQ(t.result, win32::S_OK) << "buffer " << i;
                played.insert(played.end(), t.content.begin(), t.content.end());
                position += t.frames;
                if ((t.flags & STR_BUFFER_LOOP_PASSED) != 0) {
                    ++passed;
                    position -= 4500;
                    EXPECT_EQ(loops, c.loopCount - passed);
                    // Without a thread a buffer ends right at the loop end.
                    if (memory) {
                        EXPECT_EQ(t.endPosition, 1500u);
                    }
                }
                EXPECT_EQ(t.endPosition, position);
                EXPECT_EQ(reader.currentFrame(), position);
                last = (t.flags & STR_BUFFER_LAST) != 0;
            }
            EXPECT_TRUE(last);
            EXPECT_EQ(position, 6000u);
            EXPECT_EQ(passed, c.passes);
            EXPECT_EQ(loops, 0u);
            EXPECT_EQ(played, expectedFrames(1000, 6000, 1500, c.passes));
            if (memory) {
                EXPECT_EQ(reader.seekCalls(), static_cast<int>(c.passes));
            }
            // After the last buffer nothing more is submitted.
            EXPECT_NE(submitOnce(reader, 1700, &loops).result, win32::S_OK);
        }
    }
}

TEST_F(StrReaderTest, EndlessLoopCountStaysEndless) {
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "disc");
        std::vector<std::uint8_t> buffer(20000);
        PatternConfig config;
        config.totalFrames = 3000;
        config.loopStart = 1000;
        config.loops = true;
        PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
        ASSERT_EQ(reader.open(memory ? &m_memory : &m_disc, 0), win32::S_OK);
        makeVoice(reader);
        ASSERT_EQ(reader.start(0, 3000), win32::S_OK);
        std::uint32_t loops = kEndless;
        std::vector<std::uint32_t> played;
        int passed = 0;
        for (int i = 0; i < 40; ++i) {
            const Taken t = submitReady(reader, 1100, &loops);
            ASSERT_EQ(t.result, win32::S_OK);
            EXPECT_EQ(t.flags & STR_BUFFER_LAST, 0);
            passed += (t.flags & STR_BUFFER_LOOP_PASSED) != 0 ? 1 : 0;
            played.insert(played.end(), t.content.begin(), t.content.end());
        }
        EXPECT_EQ(loops, kEndless);
        EXPECT_GE(passed, 15);
        const std::vector<std::uint32_t> want = expectedFrames(0, 3000, 1000, 40);
        EXPECT_TRUE(std::equal(played.begin(), played.end(), want.begin()));
    }
}

TEST_F(StrReaderTest, SubmitOfLessThanTenMillisecondsFails) {
    struct Case {
        std::uint32_t rate;
        std::uint32_t minimum;  // frames of 10 ms, rounded up
    };
    const Case cases[] = {{48000, 480}, {44100, 441}, {22050, 221}, {8000, 80}, {1000, 10}};
    for (const Case& c : cases) {
        for (const bool memory : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << (memory ? "memory" : "disc"));
            std::vector<std::uint8_t> buffer(64 * 1024);
            PatternConfig config;
            config.rate = c.rate;
            config.totalFrames = 5000;
            PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
            ASSERT_EQ(reader.open(memory ? &m_memory : &m_disc, 0), win32::S_OK);
            makeVoice(reader);
            ASSERT_EQ(reader.start(0, 5000), win32::S_OK);
            ASSERT_TRUE(z64test::eventually([&] { return reader.isReady(); }));
            // One byte short of the minimum is a frame short.
            std::vector<std::uint8_t> bytes(c.minimum * kFrameBytes);
            SStrBufferDesc desc{};
            desc.clear();
            EXPECT_EQ(
                reader.submit(&m_voice, bytes.data(), c.minimum * kFrameBytes - 1, &desc, nullptr),
                win32::E_FAIL);
            EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
            EXPECT_EQ(reader.currentFrame(), 0u);
            const Taken t = submitReady(reader, c.minimum, nullptr);
            EXPECT_EQ(t.result, win32::S_OK);
            EXPECT_EQ(t.content, expectedFrames(0, c.minimum, 0, 0));
        }
    }
}

TEST_F(StrReaderTest, SubmitWithoutVoiceOrBufferTakesNothing) {
    std::vector<std::uint8_t> buffer(64 * 1024);
    PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), {});
    ASSERT_EQ(reader.open(&m_memory, 0), win32::S_OK);
    ASSERT_EQ(reader.start(0, 12000), win32::S_OK);
    std::vector<std::uint8_t> bytes(4096 * kFrameBytes);
    SStrBufferDesc desc{};
    desc.clear();
    CMsndSourceVoice noVoice;
    EXPECT_EQ(reader.submit(nullptr, bytes.data(), 4096 * kFrameBytes, &desc, nullptr),
              win32::S_FALSE);
    EXPECT_EQ(reader.submit(&noVoice, bytes.data(), 4096 * kFrameBytes, &desc, nullptr),
              win32::S_FALSE);
    EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
    EXPECT_EQ(reader.directCalls(), 0);
    EXPECT_EQ(reader.currentFrame(), 0u);
    makeVoice(reader);
    EXPECT_EQ(reader.submit(&m_voice, nullptr, 4096 * kFrameBytes, &desc, nullptr), win32::E_FAIL);
    EXPECT_EQ(reader.submit(&m_voice, bytes.data(), 4096 * kFrameBytes, nullptr, nullptr),
              win32::E_FAIL);
    // A voice that refuses the buffer frees the descriptor and passes its answer on.
    std::vector<std::uint8_t> big(4096 * kFrameBytes);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(reader.start(0, 12000), win32::S_OK);
        ASSERT_EQ(reader.submit(&m_voice, big.data(), 480 * kFrameBytes, &desc, nullptr),
                  win32::S_OK);
    }
    EXPECT_EQ(reader.submit(&m_voice, big.data(), 480 * kFrameBytes, &desc, nullptr),
              xaudio2::XAUDIO2_E_INVALID_CALL);
    EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
    drainVoice();
}

// Readiness and the buffered fraction in every state, the ring filled permit by permit.
TEST_F(StrReaderTest, ReadinessAndFractionFollowTheRing) {
    std::vector<std::uint8_t> buffer(256000);
    const auto size = static_cast<std::uint32_t>(buffer.size());
    {
        // Without a file, and for a memory file.
        PatternReader reader(buffer.data(), size, {});
        EXPECT_EQ(reader.getBufferedFraction(), 0.0f);
        EXPECT_TRUE(reader.isReady());
        EXPECT_EQ(reader.getAvailable(), 0u);
        ASSERT_EQ(reader.open(&m_memory, 0), win32::S_OK);
        ASSERT_EQ(reader.start(0, 0), win32::S_OK);
        EXPECT_EQ(reader.getBufferedFraction(), 1.0f);
        EXPECT_TRUE(reader.isReady());
        EXPECT_EQ(reader.state(), STR_READER_IDLE);
    }
    struct Case {
        const char* label;
        std::uint32_t rate;
        bool knownByteRate;
        bool loops;
        std::uint32_t total;
        std::uint32_t ringBytes;
        std::uint32_t notReady;  // bytes available just short of ready
        std::int32_t state;
    };
    const Case cases[] = {
        // 5 s at 192000 bytes/s is beyond the ring: 0.9 of 256000 decides.
        {"0.9 of the ring", 48000, true, true, 1000000, 256000, 230396, STR_READER_STREAMING},
        // 5 s at 32000 bytes/s = 160000 bytes, before 0.9 of the ring.
        {"5 seconds", 8000, true, true, 1000000, 256000, 159996, STR_READER_STREAMING},
        {"no byte rate", 8000, false, true, 1000000, 256000, 230396, STR_READER_STREAMING},
        // The whole rest: a ring of 50000 frames, ready at 0.9 of it.
        {"whole rest", 48000, true, false, 50000, 200000, 179996, STR_READER_WHOLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PatternConfig config;
        config.rate = c.rate;
        config.knownByteRate = c.knownByteRate;
        config.loops = c.loops;
        config.totalFrames = c.total;
        config.chunkBytes = kStrDecodeStepBytes;
        PatternReader reader(buffer.data(), size, config);
        ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
        EXPECT_EQ(reader.getBufferedFraction(), 0.0f);  // opened, not started
        EXPECT_TRUE(reader.isReady());
        reader.gate();
        ASSERT_EQ(reader.start(0, 0), win32::S_OK);
        ASSERT_EQ(reader.getRingSize(), c.ringBytes);
        EXPECT_EQ(reader.state(), c.state);
        EXPECT_EQ(reader.getBufferedFraction(), 0.0f);
        EXPECT_FALSE(reader.isReady());

        const std::uint32_t half = c.notReady / 2 / kFrameBytes * kFrameBytes;
        reader.permit(half);
        reader.permit(c.notReady - half);
        ASSERT_TRUE(reader.settle());
        EXPECT_EQ(reader.getAvailable(), c.notReady);
        EXPECT_FLOAT_EQ(reader.getBufferedFraction(),
                        static_cast<float>(c.notReady) / static_cast<float>(c.ringBytes));
        EXPECT_FALSE(reader.isReady());
        reader.permit(kFrameBytes);
        ASSERT_TRUE(reader.settle());
        EXPECT_EQ(reader.getAvailable(), c.notReady + kFrameBytes);
        EXPECT_TRUE(reader.isReady());
        EXPECT_EQ(reader.state(), c.state);

        // Consuming brings readiness back down; the next permit fills again.
        makeVoice(reader);
        const std::uint32_t take = (c.notReady + kFrameBytes) / kFrameBytes;
        const int fills = reader.fillCalls();
        ASSERT_EQ(submitOnce(reader, take, nullptr).result, win32::S_OK);
        EXPECT_EQ(reader.getAvailable(), 0u);
        EXPECT_EQ(reader.getBufferedFraction(), 0.0f);
        EXPECT_FALSE(reader.isReady());
        reader.permit(kFrameBytes * 10);
        ASSERT_TRUE(reader.settle());
        EXPECT_EQ(reader.fillCalls(), fills + 1);
        EXPECT_EQ(reader.getAvailable(), kFrameBytes * 10);

        // The end of the data: finished, fully buffered and ready with what is left.
        reader.permit(kFailPermit);
        ASSERT_TRUE(z64test::eventually([&] { return reader.state() == STR_READER_FINISHED; }));
        EXPECT_EQ(reader.getBufferedFraction(), 1.0f);
        EXPECT_TRUE(reader.isReady());
        EXPECT_EQ(reader.getAvailable(), kFrameBytes * 10);

        reader.stop();
        EXPECT_EQ(reader.state(), STR_READER_IDLE);
        EXPECT_FALSE(reader.hasThread());
        EXPECT_EQ(reader.getRingSize(), 0u);
        EXPECT_EQ(reader.getAvailable(), 0u);
        EXPECT_EQ(reader.getBufferedFraction(), 0.0f);
        EXPECT_TRUE(reader.isReady());
    }
}

// A failing fill ends the data: the consumer gets what was decoded as a short last buffer, then
// a failure. The same when the data ends before the total.
TEST_F(StrReaderTest, FailedOrShortDataEndsTheStream) {
    struct Case {
        const char* label;
        bool fail;             // else the data runs out at 'frames' before the total
        std::uint32_t frames;  // decoded before the end
        std::uint32_t loops;
    };
    const Case cases[] = {{"failing fill", true, 3000, true},
                          {"failing fill, nothing decoded", true, 0, false},
                          {"data shorter than the total", false, 3000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> buffer(16000);  // smaller than the rest: streaming
        PatternConfig config;
        config.totalFrames = 20000;
        config.loops = c.loops;
        config.dataFrames = c.fail ? 0 : 500 + c.frames;
        config.chunkBytes = kStrDecodeStepBytes;
        PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
        ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
        makeVoice(reader);
        reader.gate();
        ASSERT_EQ(reader.start(500, 0), win32::S_OK);
        EXPECT_EQ(reader.state(), STR_READER_STREAMING);
        if (c.frames != 0) reader.permit(c.frames * kFrameBytes);
        reader.permit(c.fail ? kFailPermit : 1000 * kFrameBytes);
        ASSERT_TRUE(z64test::eventually([&] { return reader.state() == STR_READER_FINISHED; }));
        const int fills = reader.fillCalls();
        std::uint32_t loops = 2;
        if (c.frames != 0) {
            const Taken t = submitOnce(reader, 3500, &loops);
            ASSERT_EQ(t.result, win32::S_OK);
            EXPECT_EQ(t.flags, STR_BUFFER_LAST);
            EXPECT_EQ(t.frames, c.frames);
            EXPECT_EQ(t.endPosition, 500 + c.frames);
            EXPECT_EQ(t.content, expectedFrames(500, 500 + c.frames, 0, 0));
        }
        EXPECT_EQ(submitOnce(reader, 3500, &loops).result, win32::E_FAIL);
        EXPECT_EQ(reader.fillCalls(), fills);  // nothing decoded after the end
        EXPECT_EQ(reader.state(), STR_READER_FINISHED);
    }
}

TEST_F(StrReaderTest, DirectFillFailureOrShortDataWithoutThread) {
    PatternConfig config;
    config.totalFrames = 5000;
    config.dataFrames = 3000;
    PatternReader reader(nullptr, 0, config);
    ASSERT_EQ(reader.open(&m_memory, 0), win32::S_OK);
    makeVoice(reader);
    ASSERT_EQ(reader.start(1000, 5000), win32::S_OK);
    EXPECT_FALSE(reader.hasThread());
    EXPECT_EQ(reader.getRingSize(), 0u);
    reader.failDirect(true);
    EXPECT_EQ(submitOnce(reader, 1500, nullptr).result, win32::E_FAIL);
    EXPECT_EQ(reader.currentFrame(), 1000u);
    reader.failDirect(false);
    const Taken a = submitOnce(reader, 1500, nullptr);
    ASSERT_EQ(a.result, win32::S_OK);
    EXPECT_EQ(a.flags, 0);
    const Taken b = submitOnce(reader, 1500, nullptr);
    ASSERT_EQ(b.result, win32::S_OK);
    EXPECT_EQ(b.flags, STR_BUFFER_LAST);  // what was decoded before the data ended
    EXPECT_EQ(b.frames, 500u);
    EXPECT_EQ(b.endPosition, 3000u);
    EXPECT_EQ(b.content, expectedFrames(2500, 3000, 0, 0));
    EXPECT_EQ(submitOnce(reader, 1500, nullptr).result, win32::E_FAIL);
}

TEST_F(StrReaderTest, RingNeedsAWholeFrame) {
    struct Case {
        std::uint32_t bytes;
        win32::HRESULT result;
        std::uint32_t ring;
    };
    const Case cases[] = {{0, win32::E_FAIL, 0},
                          {3, win32::E_FAIL, 0},
                          {7, win32::S_OK, 4},
                          {4003, win32::S_OK, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<std::uint8_t> buffer(c.bytes + 1);
        PatternConfig config;
        config.loops = true;
        PatternReader reader(c.bytes != 0 ? buffer.data() : nullptr, c.bytes, config);
        ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
        EXPECT_EQ(reader.start(0, 0), c.result);
        EXPECT_EQ(reader.getRingSize(), c.ring);
        EXPECT_EQ(reader.hasThread(), c.result == win32::S_OK);
        EXPECT_EQ(reader.state(), c.result == win32::S_OK ? STR_READER_STREAMING : STR_READER_IDLE);
    }
}

// Starting again seeks: the ring starts over at the new frame. Stopping, closing and destroying
// leave no thread behind.
TEST_F(StrReaderTest, RestartSeeksAndNothingIsLeftBehind) {
    std::vector<std::uint8_t> buffer(32000);
    PatternConfig config;
    config.totalFrames = 30000;
    config.loopStart = 100;
    config.loops = true;
    const long threads = z64test::processThreads();
    {
        PatternReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()), config);
        ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
        EXPECT_TRUE(m_disc.isInUse());
        makeVoice(reader);
        for (const std::uint32_t start : {0u, 17000u, 29500u, 5u}) {
            SCOPED_TRACE(start);
            ASSERT_EQ(reader.start(start, 30000), win32::S_OK);
            EXPECT_EQ(reader.getStartFrame(), start);
            EXPECT_EQ(reader.getLoopStart(), 100u);
            std::uint32_t loops = kEndless;
            const Taken a = submitReady(reader, 2000, &loops);
            ASSERT_EQ(a.result, win32::S_OK);
            const Taken b = submitReady(reader, 2000, &loops);
            ASSERT_EQ(b.result, win32::S_OK);
            std::vector<std::uint32_t> played = a.content;
            played.insert(played.end(), b.content.begin(), b.content.end());
            const std::vector<std::uint32_t> want = expectedFrames(start, 30000, 100, 1);
            EXPECT_TRUE(std::equal(played.begin(), played.end(), want.begin()));
        }
        // A new loop start moves the loop.
        ASSERT_EQ(reader.start(29000, 20000), win32::S_OK);
        EXPECT_EQ(reader.getLoopStart(), 20000u);
        std::uint32_t loops = 1;
        std::vector<std::uint32_t> played;
        for (int i = 0; i < 3; ++i) {
            const Taken t = submitReady(reader, 800, &loops);
            ASSERT_EQ(t.result, win32::S_OK);
            played.insert(played.end(), t.content.begin(), t.content.end());
        }
        const std::vector<std::uint32_t> want = expectedFrames(29000, 30000, 20000, 1);
        EXPECT_TRUE(std::equal(played.begin(), played.end(), want.begin()));

        reader.stop();
        EXPECT_FALSE(reader.hasThread());
        EXPECT_EQ(reader.state(), STR_READER_IDLE);
        EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() == threads; }));
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(reader.start(static_cast<std::uint32_t>(i) * 1000, 30000), win32::S_OK);
            if (i % 2 == 0) reader.stop();
        }
        reader.close();
        EXPECT_FALSE(reader.hasThread());
        EXPECT_FALSE(m_disc.isInUse());
        EXPECT_EQ(reader.start(0, 0), win32::E_FAIL);
        ASSERT_EQ(reader.open(&m_disc, 0), win32::S_OK);
        ASSERT_EQ(reader.start(0, 0), win32::S_OK);
    }  // destroyed while its thread runs
    EXPECT_FALSE(m_disc.isInUse());
    EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() == threads; }));
}

}  // namespace msnd_str_reader_test
