// Reads the samples of the program's mix (a WAV file written with Z64_AUDIO_WAV, its header
// checked by audio_wav_run.cmake) for the WAV run:
//   z64_audio_wav_check <mix.wav> silent
//     every sample is zero;
//   z64_audio_wav_check <mix.wav> music <track.zvs> <fade s> <min s> <max s> <factor>...
//     every sample before the first sound is zero, the first sound comes between min and max
//     seconds before the end, and from fade seconds after it to the end every 100 ms window
//     (one starting at each 10 ms pass) has an RMS of at least half the music's level: the
//     track's own RMS, decoded from the ".zvs" file, times the factors (a mono track reaches each
//     of the two channels at the centre pan's 1/sqrt 2).
// Prints what it found; exits 0 when the mix passes, 1 when it does not, 2 on bad arguments.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound/msnd/msnd_zvs.h"

namespace {

constexpr std::size_t kWavHeaderBytes = 46;
constexpr std::size_t kChannelsOffset = 22;
constexpr double kRate = 48000.0;
constexpr std::size_t kPassFrames = 480;
constexpr std::size_t kWindowFrames = 4800;
constexpr double kCentrePan = 0.70710678118654752;

// ---- the mix ----

// The mix from its first sound on; the silence before it is only counted.
struct Mix {
    std::size_t channels = 0;
    std::size_t frames = 0;      // in the whole file
    std::size_t first = 0;       // the first frame with a sample that is not all zero bits
    std::vector<float> samples;  // interleaved, from the first sound to the end
};

bool readMix(const char* path, Mix& mix) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[kWavHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        std::fprintf(stderr, "%s: shorter than its header\n", path);
        return false;
    }
    mix.channels = static_cast<std::size_t>(header[kChannelsOffset]) |
                   static_cast<std::size_t>(header[kChannelsOffset + 1]) << 8;
    if (mix.channels == 0) {
        std::fprintf(stderr, "%s: no channels\n", path);
        return false;
    }
    const std::size_t frameBytes = mix.channels * sizeof(float);
    std::vector<char> chunk(frameBytes * 4096);
    std::size_t samples = 0;
    bool sounding = false;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got % frameBytes != 0) {
            std::fprintf(stderr, "%s: its data is not whole frames of %zu channels\n", path,
                         mix.channels);
            return false;
        }
        std::size_t from = 0;
        if (!sounding) {
            while (from < got && chunk[from] == 0) ++from;
            from -= from % frameBytes;
            if (from == got) {
                samples += got / sizeof(float);
                continue;
            }
            sounding = true;
            samples += from / sizeof(float);
            mix.first = samples / mix.channels;
        }
        const std::size_t n = (got - from) / sizeof(float);
        mix.samples.resize(mix.samples.size() + n);
        std::memcpy(mix.samples.data() + mix.samples.size() - n, chunk.data() + from,
                    n * sizeof(float));
        samples += n;
    }
    mix.frames = samples / mix.channels;
    if (!sounding) mix.first = mix.frames;
    return true;
}

// ---- the track ----

struct MemoryStream {
    const std::vector<unsigned char>* bytes;
    std::size_t at = 0;
};

std::size_t readMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    const std::size_t left = s->bytes->size() - s->at;
    const std::size_t n = size == 0 ? 0 : std::min(count, left / size);
    std::memcpy(out, s->bytes->data() + s->at, n * size);
    s->at += n * size;
    return n;
}

struct TrackLevel {
    double rms = 0.0;  // over every sample of every channel
    int channels = 0;
    std::size_t frames = 0;
};

bool trackLevel(const char* path, TrackLevel& level) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    if (file.size() < msnd::zvs::kHeaderBytes ||
        std::memcmp(file.data(), msnd::zvs::kMagic, sizeof msnd::zvs::kMagic) != 0) {
        std::fprintf(stderr, "%s: not a .zvs file\n", path);
        return false;
    }
    std::size_t size = 0;
    for (std::size_t i = 4; i-- > 0;) size = size * 256 + file[msnd::zvs::kPayloadSizeOffset + i];
    if (size > file.size() - msnd::zvs::kHeaderBytes) {
        std::fprintf(stderr, "%s: its payload of %zu bytes runs past the file\n", path, size);
        return false;
    }
    const auto payloadStart = file.begin() + msnd::zvs::kHeaderBytes;
    std::vector<unsigned char> payload(payloadStart,
                                       payloadStart + static_cast<std::ptrdiff_t>(size));
    msnd::zvs::scramble(payload.data(), 0, payload.size());

    MemoryStream stream{&payload};
    const ov_callbacks callbacks = {readMemory, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) {
        std::fprintf(stderr, "%s: its payload is not Ogg Vorbis\n", path);
        return false;
    }
    level.channels = ov_info(&vf, -1)->channels;
    double sum = 0.0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (int c = 0; c < level.channels; ++c)
            for (long i = 0; i < n; ++i) sum += static_cast<double>(pcm[c][i]) * pcm[c][i];
        level.frames += static_cast<std::size_t>(n);
    }
    ov_clear(&vf);
    if (level.frames == 0) {
        std::fprintf(stderr, "%s: no samples decoded\n", path);
        return false;
    }
    level.rms = std::sqrt(sum / static_cast<double>(level.frames) / level.channels);
    return true;
}

// ---- the checks ----

double seconds(std::size_t frames) { return static_cast<double>(frames) / kRate; }

int checkSilent(const Mix& mix) {
    if (mix.first < mix.frames) {
        std::fprintf(stderr, "the mix is not silence: frame %zu (%.2f s) is not zero\n", mix.first,
                     seconds(mix.first));
        return 1;
    }
    std::printf("%zu frames of silence\n", mix.frames);
    return 0;
}

int checkMusic(const Mix& mix, const TrackLevel& track, double gain, double fadeSeconds,
               double minSeconds, double maxSeconds) {
    if (mix.first == mix.frames) {
        std::fprintf(stderr, "the mix is silence: no sound in %zu frames\n", mix.frames);
        return 1;
    }
    const std::size_t sounding = mix.frames - mix.first;
    std::printf("first sound at frame %zu (pass %zu), %.2f s before the end\n", mix.first,
                mix.first / kPassFrames, seconds(sounding));
    if (seconds(sounding) < minSeconds || seconds(sounding) > maxSeconds) {
        std::fprintf(stderr, "the first sound comes %.2f s before the end, not %.1f to %.1f s\n",
                     seconds(sounding), minSeconds, maxSeconds);
        return 1;
    }

    const double expected = gain * track.rms * (track.channels == 1 ? kCentrePan : 1.0);
    // Sums of squares by frame from the first sound, so that each window's sum is a difference.
    std::vector<double> prefix(sounding + 1, 0.0);
    for (std::size_t f = 0; f < sounding; ++f) {
        double s = 0.0;
        for (std::size_t c = 0; c < mix.channels; ++c) {
            const double x = mix.samples[f * mix.channels + c];
            s += x * x;
        }
        prefix[f + 1] = prefix[f] + s;
    }
    const auto from = static_cast<std::size_t>(fadeSeconds * kRate);
    std::size_t windows = 0, low = 0, lowest = from;
    double lowestRms = INFINITY;
    for (std::size_t at = from; at + kWindowFrames <= sounding; at += kPassFrames) {
        const double rms = std::sqrt((prefix[at + kWindowFrames] - prefix[at]) /
                                     static_cast<double>(kWindowFrames * mix.channels));
        ++windows;
        if (rms < expected / 2) ++low;
        if (rms < lowestRms) {
            lowestRms = rms;
            lowest = at;
        }
    }
    std::printf(
        "track RMS %.5f (%d channel(s), %zu frames), music level %.5f; %zu windows of "
        "100 ms from %.2f s after the first sound: lowest RMS %.5f at %.2f s\n",
        track.rms, track.channels, track.frames, expected, windows, fadeSeconds, lowestRms,
        seconds(lowest));
    if (windows == 0 || low != 0) {
        std::fprintf(stderr, "%zu of %zu windows are below half the music's level %.5f\n", low,
                     windows, expected);
        return 1;
    }
    return 0;
}

bool number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

int usage() {
    std::fprintf(stderr,
                 "usage: z64_audio_wav_check <mix.wav> silent\n"
                 "       z64_audio_wav_check <mix.wav> music <track.zvs> <fade s> <min s> "
                 "<max s> <factor>...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const bool silent = std::strcmp(argv[2], "silent") == 0;
    if (silent ? argc != 3 : (std::strcmp(argv[2], "music") != 0 || argc < 8)) return usage();
    double fade = 0, minSeconds = 0, maxSeconds = 0, gain = 1;
    if (!silent) {
        if (!number(argv[4], fade) || !number(argv[5], minSeconds) || !number(argv[6], maxSeconds))
            return usage();
        for (int i = 7; i < argc; ++i) {
            double factor = 0;
            if (!number(argv[i], factor)) return usage();
            gain *= factor;
        }
    }
    Mix mix;
    if (!readMix(argv[1], mix)) return 1;
    if (silent) return checkSilent(mix);
    TrackLevel track;
    if (!trackLevel(argv[3], track)) return 1;
    return checkMusic(mix, track, gain, fade, minSeconds, maxSeconds);
}
