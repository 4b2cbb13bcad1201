// The WAV file sink: header and samples read back, the header kept current while open, and
// files that cannot be opened or written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/wav_sink.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "testing/scoped_env.h"

namespace x3_wav_test {
namespace {

using xaudio2::OutputSink;
using xaudio2::WavFileSink;

// At 48000 Hz a pass of 480 frames lasts 10 ms. The engine test also sizes its capture with this
// value, so it has to equal the engine's own pass length.
constexpr std::uint32_t kFrames = 480;

// A file that cannot be opened yields an empty vector, which the size assertion in expectWav then
// rejects.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads little-endian without a bounds check, so callers assert the size first. The top byte is
// widened before its shift because a byte of 128 or more moved up 24 bits does not fit a signed
// int.
std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}
std::uint16_t u16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::string tagAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4);
}

// A sample no two places share: pass, frame and channel in one value.
float sampleOf(std::uint32_t pass, std::uint32_t frame, std::uint32_t channel) {
    // Each term is a multiple of 1/1024 and small enough for a float to hold exactly, so the
    // read-back can compare with != and no tolerance. Pass 100, frame 256, channel 1 gives 100 +
    // 0.25 + 0.125 - 100 = 0.375.
    return static_cast<float>(pass) + static_cast<float>(frame) / 1024.0f +
           static_cast<float>(channel) / 8.0f - 100.0f;
}

// Pass numbers start at firstPass, so consecutive calls that continue the count produce the same
// samples as one long call, which is what expectWav checks from pass 0.
void feed(OutputSink& sink, std::uint32_t firstPass, std::uint32_t passes, std::uint32_t channels) {
    std::vector<float> pass(kFrames * channels);
    for (std::uint32_t p = firstPass; p < firstPass + passes; ++p) {
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            for (std::uint32_t c = 0; c < channels; ++c) pass[f * channels + c] = sampleOf(p, f, c);
        }
        sink.onPass(pass.data(), kFrames, channels);
    }
}

// Checks the header for `passes` passes and, when `samples`, every sample after it.
void expectWav(const std::vector<std::uint8_t>& bytes, std::uint32_t channels, std::uint32_t passes,
               bool samples) {
    // Four bytes per float sample: 100 stereo passes make 100 * 480 * 2 * 4 = 384000 bytes.
    const std::uint32_t dataBytes = passes * kFrames * channels * 4;
    // Guards the unchecked reads below. A failed ASSERT leaves only this helper; the calling test
    // carries on.
    ASSERT_GE(bytes.size(), WavFileSink::kHeaderBytes + std::size_t{dataBytes});
    EXPECT_EQ(tagAt(bytes, 0), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 8 + 18 for the format chunk
    // and 8 for the data chunk's header make 38.
    EXPECT_EQ(u32At(bytes, 4), 38 + dataBytes);
    EXPECT_EQ(tagAt(bytes, 8), "WAVE");
    EXPECT_EQ(tagAt(bytes, 12), "fmt ");
    // 18 is the 16-byte basic format plus the two-byte extension size, checked as zero at offset
    // 36.
    EXPECT_EQ(u32At(bytes, 16), 18u);
    EXPECT_EQ(u16At(bytes, 20), 3u);  // IEEE float
    EXPECT_EQ(u16At(bytes, 22), channels);
    EXPECT_EQ(u32At(bytes, 24), 48000u);
    EXPECT_EQ(u32At(bytes, 28), 48000u * channels * 4);
    EXPECT_EQ(u16At(bytes, 32), channels * 4);
    EXPECT_EQ(u16At(bytes, 34), 32u);
    EXPECT_EQ(u16At(bytes, 36), 0u);
    EXPECT_EQ(tagAt(bytes, 38), "data");
    EXPECT_EQ(u32At(bytes, 42), dataBytes);
    // While a sink is open the file may hold more samples than its header admits to, so the exact
    // size is checked only along with the samples.
    if (!samples) return;
    EXPECT_EQ(bytes.size(), WavFileSink::kHeaderBytes + std::size_t{dataBytes});
    // Mismatches are counted so that a broken file gives one failure instead of one per sample.
    std::size_t wrong = 0;
    for (std::uint32_t p = 0; p < passes; ++p) {
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                float value;
                std::memcpy(&value,
                            bytes.data() + WavFileSink::kHeaderBytes +
                                ((std::size_t{p} * kFrames + f) * channels + c) * 4,
                            4);
                wrong += value != sampleOf(p, f, c) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// The hook is a plain function pointer with no context argument, so the reports have to be
// collected in a global.
std::vector<std::string> g_reports;
void captureReport(const char* text) { g_reports.emplace_back(text); }

class WavSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests running in parallel out of each other's files; a
        // leftover folder of the same name is emptied first.
        folder = std::filesystem::temp_directory_path() /
                 ("z64_wav_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        g_reports.clear();
        win32::setDebugOutputHook(&captureReport);
    }
    void TearDown() override {
        win32::setDebugOutputHook(nullptr);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(WavSinkTest, FileReadsBackAsFedAfterAReleaseBetweenHeaderUpdates) {
    for (const std::uint32_t channels : {1u, 2u, 8u}) {
        // 1 and 237 stop between the updates made every hundred passes, so only the sink's
        // destruction can bring the header current. The path is reused, so each new sink must also
        // truncate: 237 mono passes are followed by an empty stereo file.
        for (const std::uint32_t passes : {0u, 1u, 100u, 237u}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(passes));
            const auto path = folder / "mix.wav";
            {
                WavFileSink sink(path.c_str(), channels, 48000);
                feed(sink, 0, passes, channels);
            }
            expectWav(readFile(path), channels, passes, true);
        }
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(WavSinkTest, HeaderIsCurrentAfterEveryHundredthPassWhileOpen) {
    const auto path = folder / "open.wav";
    WavFileSink sink(path.c_str(), 2, 48000);
    expectWav(readFile(path), 2, 0, true);  // a valid empty file from the start
    feed(sink, 0, 99, 2);
    // After 99 passes the header still declares no data; the hundredth pass brings it up to date.
    expectWav(readFile(path), 2, 0, false);
    feed(sink, 99, 1, 2);
    expectWav(readFile(path), 2, 100, true);
    feed(sink, 100, 150, 2);
    expectWav(readFile(path), 2, 200, false);
    feed(sink, 250, 50, 2);
    expectWav(readFile(path), 2, 300, true);
    // A pass of another channel count is dropped.
    const float stray[kFrames * 3] = {};
    // The stray pass must neither write samples nor count towards the next update, or the header
    // and size would not match exactly 400 passes below.
    sink.onPass(stray, kFrames, 3);
    feed(sink, 300, 100, 2);
    expectWav(readFile(path), 2, 400, true);
}

TEST_F(WavSinkTest, FileThatCannotBeOpenedOrWrittenIsReportedOnceAndPassesGoOn) {
    const auto missing = folder / "no such folder" / "mix.wav";
    {
        WavFileSink sink(missing.c_str(), 2, 48000);
        // 250 passes cross two header updates, so a sink that reported each failure would leave
        // more than one report.
        feed(sink, 0, 250, 2);
    }
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find(missing.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A device that takes no bytes: the first flush fails, once reported.
    if (std::filesystem::exists("/dev/full")) {
        g_reports.clear();
        {
            // Opening this device succeeds and writes to it fail for lack of space, which
            // exercises the write path, not the open path.
            WavFileSink sink("/dev/full", 2, 48000);
            feed(sink, 0, 250, 2);
        }
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_NE(g_reports[0].find("/dev/full"), std::string::npos);
    }
}

TEST_F(WavSinkTest, EnvironmentNamesTheFile) {
    z64test::ScopedEnv variable("Z64_AUDIO_WAV", std::nullopt);
    EXPECT_EQ(xaudio2::createWavSinkFromEnvironment(2, 48000), nullptr);
    variable.set("");
    EXPECT_EQ(xaudio2::createWavSinkFromEnvironment(2, 48000), nullptr);
    const auto path = folder / "env.wav";
    variable.set(path.string());
    std::unique_ptr<OutputSink> sink(xaudio2::createWavSinkFromEnvironment(6, 48000));
    ASSERT_NE(sink, nullptr);
    feed(*sink, 0, 3, 6);
    // Three passes reach no periodic update, so the sink has to be destroyed before the file is
    // read.
    sink.reset();
    expectWav(readFile(path), 6, 3, true);
}

// Through the engine's sink seam: the file holds what the engine captured, pass for pass, also
// when the engine is released between header updates.
TEST_F(WavSinkTest, EngineSinkWritesWhatWasCaptured) {
    const auto path = folder / "engine.wav";
    z64test::ScopedEnv variable("Z64_AUDIO_WAV", path.string());
    xaudio2::hooks::reset();
    xaudio2::registerOutputSinkFactory(&xaudio2::createWavSinkFromEnvironment);
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    xaudio2::IXAudio2* engine = xaudio2_test::createEngine();
    ASSERT_NE(engine, nullptr);
    xaudio2::IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 48000), win32::S_OK);
    // Not a multiple of 100: the header last updated at pass 100 must be completed by the engine's
    // release.
    constexpr std::uint32_t kPasses = 137;
    xaudio2::hooks::setCapturePasses(engine, kPasses);

    std::vector<std::int16_t> samples(kFrames * 120);  // ends before the last passes
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A sawtooth from -10000 to 9999; sample 1000 is 37000 % 20000 - 10000 = 7000.
        samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    }
    ASSERT_NE(xaudio2_test::playMono16(engine, samples), nullptr);
    ASSERT_EQ(xaudio2::renderPasses(engine, kPasses), static_cast<int>(kPasses));
    // Taken before the release, as the capture is looked up through the engine; the file is read
    // only after it.
    const std::vector<float> captured = xaudio2::hooks::capture(engine);
    engine->Release();
    xaudio2::unregisterOutputSinkFactory(&xaudio2::createWavSinkFromEnvironment);
    win32::CoUninitialize();

    ASSERT_EQ(captured.size(), std::size_t{kPasses} * kFrames * 2);
    // Frame 1000, first channel, lies well inside the source's 120 passes, so the comparison below
    // cannot succeed on silence alone.
    EXPECT_NE(captured[2 * 1000], 0.0f);
    const std::vector<std::uint8_t> bytes = readFile(path);
    // The samples are the engine's mix, not sampleOf values, so only the header is checked here;
    // size and contents are compared with the capture next.
    expectWav(bytes, 2, kPasses, false);
    ASSERT_EQ(bytes.size(), WavFileSink::kHeaderBytes + captured.size() * 4);
    EXPECT_EQ(
        std::memcmp(bytes.data() + WavFileSink::kHeaderBytes, captured.data(), captured.size() * 4),
        0);
    EXPECT_TRUE(g_reports.empty());
}

}  // namespace
}  // namespace x3_wav_test
