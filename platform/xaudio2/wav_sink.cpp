// The WAV file sink: a float RIFF WAVE file with its header kept current.
#include "platform/xaudio2/wav_sink.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/win32/win32.h"

namespace xaudio2 {
namespace {

static_assert(std::endian::native == std::endian::little, "samples are written as they lie");

// Low byte first, as RIFF wants; bits above the sixteenth are dropped.
void wavPutU16(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void wavPutU32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The RIFF size counts everything after its own field: 38 header bytes and the data.
constexpr std::uint64_t kWavMaxDataBytes = 0xFFFFFFFFull - (WavFileSink::kHeaderBytes - 8);

}  // namespace

WavFileSink::WavFileSink(const char* path, std::uint32_t channels, std::uint32_t sampleRate)
    : m_path(path != nullptr ? path : ""), m_channels(channels), m_sampleRate(sampleRate) {
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file == nullptr) {
        fail("cannot open", true);
        return;
    }
    // On failure the file stays open, but the sink is stopped; the destructor closes it.
    if (!writeHeader()) fail("cannot write", true);
}

WavFileSink::~WavFileSink() {
    if (m_file == nullptr) return;
    // Brings the sizes up to the last pass. A sink that stopped because it was full still gets
    // this, as only a broken file sets m_failed.
    if (!m_failed && !writeHeader()) fail("cannot write", true);
    std::fclose(m_file);
}

void WavFileSink::fail(const char* what, bool fileBroken) {
    m_stopped = true;
    if (fileBroken) m_failed = true;
    if (!m_reported) {
        m_reported = true;
        platform::CrtString text = "xaudio2: WAV output ";
        text += what;
        text += " \"";
        text += m_path;
        text += "\"\n";
        win32::OutputDebugStringA(text.c_str());
    }
}

// Writes the header at the start of the file, returns to its end and flushes.
bool WavFileSink::writeHeader() {
    // Loses nothing: onPass keeps the count at or below 4294967295 - 38 = 4294967257.
    const auto dataBytes = static_cast<std::uint32_t>(m_dataBytes);
    const std::uint32_t blockAlign = m_channels * 4;
    unsigned char header[kHeaderBytes];
    std::memcpy(header + 0, "RIFF", 4);
    // 38 for an empty file; after one stereo pass of 480 frames, 3840 data bytes make it 3878.
    wavPutU32(header + 4, kHeaderBytes - 8 + dataBytes);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    wavPutU32(header + 16, 18);
    wavPutU16(header + 20, WAVE_FORMAT_IEEE_FLOAT);
    wavPutU16(header + 22, m_channels);
    wavPutU32(header + 24, m_sampleRate);
    // Bytes per second: stereo at 48000 Hz gives 8 * 48000 = 384000.
    wavPutU32(header + 28, blockAlign * m_sampleRate);
    wavPutU16(header + 32, blockAlign);
    wavPutU16(header + 34, 32);
    wavPutU16(header + 36, 0);
    std::memcpy(header + 38, "data", 4);
    wavPutU32(header + 42, dataBytes);
    // The seek back to the end matters: onPass writes at the current position and would otherwise
    // overwrite data behind the header.
    return std::fseek(m_file, 0, SEEK_SET) == 0 &&
           std::fwrite(header, 1, sizeof header, m_file) == sizeof header &&
           std::fseek(m_file, 0, SEEK_END) == 0 && std::fflush(m_file) == 0;
}

void WavFileSink::onPass(const float* interleaved, std::uint32_t frames, std::uint32_t channels) {
    if (m_file == nullptr || m_stopped || channels != m_channels || interleaved == nullptr) {
        return;
    }
    const std::uint64_t bytes = std::uint64_t{frames} * channels * sizeof(float);
    // Tested before writing, so a pass goes in whole or not at all. The file itself is still good,
    // hence false.
    if (m_dataBytes + bytes > kWavMaxDataBytes) {
        fail("is full at", false);
        return;
    }
    const std::size_t samples = std::size_t{frames} * channels;
    if (std::fwrite(interleaved, sizeof(float), samples, m_file) != samples) {
        fail("cannot write", true);
        return;
    }
    // Counted only after a complete write, so the header does not claim samples of a pass that
    // failed.
    m_dataBytes += bytes;
    ++m_passes;
    // 100 passes of 480 frames are one second at 48000 Hz.
    if (m_passes % kPassesPerHeaderUpdate == 0 && !writeHeader()) fail("cannot write", true);
}

OutputSink* createWavSinkFromEnvironment(std::uint32_t channels, std::uint32_t sampleRate) {
    const char* path = std::getenv("Z64_AUDIO_WAV");
    if (path == nullptr || path[0] == '\0' || channels == 0 || channels > 64) return nullptr;
    // Running out of memory for the sink or its path costs only the recording: the caller gets
    // null, as when the variable is unset.
    try {
        return new WavFileSink(path, channels, sampleRate);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace xaudio2
