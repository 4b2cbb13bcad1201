// The WAV file sink: what the mastering voice mixed, written as a RIFF WAVE file.
//
// Contract, in brief:
// - createWavSinkFromEnvironment (an OutputSinkFactory) answers a sink writing the file that
//   Z64_AUDIO_WAV names, or null when the variable is unset or empty (or the channel count is
//   not 1..64). The variable is read nowhere else.
// - The file: "RIFF" / "WAVE", a "fmt " chunk of 18 bytes (format tag 3, IEEE float, the sink's
//   channels and rate, 32 bits, no extension) and one "data" chunk of the interleaved floats
//   of every pass, in order (46 bytes of header). The header is written at open and brought up
//   to date (and the file flushed) after every 100th pass and when the sink is deleted, so a
//   killed run leaves a readable file up to its last whole second.
// - A file that cannot be opened or written is reported once on the debugger output; the sink
//   then drops what it is given and the run goes on. Passes of another channel count are
//   dropped; so is a pass that would take the data past the 4 GiB the header can count
//   (reported once).
// onPass runs on the rendering thread; creation and deletion on the engine's thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/crt/crt_alloc.h"
#include "platform/xaudio2/xaudio2.h"

namespace xaudio2 {

class WavFileSink final : public OutputSink {
public:
    static constexpr std::uint32_t kHeaderBytes = 46;
    static constexpr std::uint32_t kPassesPerHeaderUpdate = 100;

    WavFileSink(const char* path, std::uint32_t channels, std::uint32_t sampleRate);
    ~WavFileSink() override;
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    void onPass(const float* interleaved, std::uint32_t frames, std::uint32_t channels) override;

private:
    // Stops writing and reports once; a broken file also keeps its header as it is.
    void fail(const char* what, bool fileBroken);
    bool writeHeader();

    platform::CrtString m_path;
    std::FILE* m_file = nullptr;
    std::uint32_t m_channels;
    std::uint32_t m_sampleRate;
    std::uint64_t m_dataBytes = 0;
    std::uint64_t m_passes = 0;
    bool m_stopped = false;  // nothing more is written
    bool m_failed = false;   // the file cannot be written, its header included
    bool m_reported = false;
};

OutputSink* createWavSinkFromEnvironment(std::uint32_t channels, std::uint32_t sampleRate);

}  // namespace xaudio2
