// Vorbis encoding over libvorbisenc and the reference decode over vorbisfile.
#include "testing/vorbis_writer.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace z64test {
namespace vorbis_writer_io {

// Encodes interleaved 16-bit samples into an Ogg Vorbis stream in memory and decodes such a stream
// back to PCM bytes. vorbisStream sends the headers first, then feeds the samples in chunks and
// calls drainEncoder after each, which carries finished packets into pages that appendPage copies
// out. decodeVorbis runs vorbisfile over a byte vector through the memory callbacks. Codec state
// lives in locals of the two calls, so nothing carries over between streams.
void appendPage(StreamBytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every finished block through analysis and the bitrate manager into pages.
void drainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream,
                  StreamBytes& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // The null packet leaves the output to the bitrate manager, which the inner loop empties.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
            // pageout yields a page only once enough data has gathered; the remainder waits in the
            // stream for the final flush.
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
        }
    }
}

// Borrows the bytes, which must outlive the decode. position stays within 0 to size: reads advance
// by at most what is left, and seeks outside are refused.
struct MemorySource {
    const StreamBytes* bytes;
    std::size_t position;
};

size_t memoryRead(void* buffer, size_t size, size_t count, void* source) {
    auto* src = static_cast<MemorySource*>(source);
    const std::size_t left = src->bytes->size() - src->position;
    // Whole items only, as with fread: 10 bytes left, size 4 and count 5 copy 8 bytes and return
    // 2.
    const std::size_t n = size == 0 ? 0 : std::min(left / size, count) * size;
    if (n != 0) std::memcpy(buffer, src->bytes->data() + src->position, n);
    src->position += n;
    return size == 0 ? 0 : n / size;
}

int memorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* src = static_cast<MemorySource*>(source);
    const auto size = static_cast<ogg_int64_t>(src->bytes->size());
    ogg_int64_t base = 0;
    if (origin == SEEK_CUR)
        base = static_cast<ogg_int64_t>(src->position);
    else if (origin == SEEK_END)
        base = size;
    else if (origin != SEEK_SET)
        return -1;
    const ogg_int64_t target = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to find the length.
    if (target < 0 || target > size) return -1;
    src->position = static_cast<std::size_t>(target);
    return 0;
}

long memoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

}  // namespace vorbis_writer_io

StreamBytes vorbisStream(const VorbisTone& tone) {
    using vorbis_writer_io::appendPage;
    using vorbis_writer_io::drainEncoder;
    StreamBytes out;
    if (tone.channels == 0 || tone.channels > 8) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Surround streams are encoded uncoupled: libvorbisenc's coupled surround set-up leaks a
    // block, which the sanitizer builds would report.
    int coupling = 0;
    // Coupling has to be set before vorbis_encode_setup_init, which fixes the settings. The ||
    // chain keeps that order and stops at the first refusal.
    if (vorbis_encode_setup_vbr(&info, static_cast<long>(tone.channels),
                                static_cast<long>(tone.rate), tone.quality) != 0 ||
        (tone.channels > 2 && vorbis_encode_ctl(&info, OV_ECTL_COUPLING_SET, &coupling) != 0) ||
        vorbis_encode_setup_init(&info) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& c : tone.comments) vorbis_comment_add(&comment, c.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, tone.serial);

    ogg_packet id, comments, books;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &books);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &books);
    ogg_page page;
    // The headers end on a page of their own so that audio starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Drops a trailing partial frame: 5 stereo samples make 2 frames.
    const std::size_t frames = tone.samples.size() / tone.channels;
    constexpr std::size_t kChunk = 1024;
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        // Splits the channels into separate arrays scaled from -1 to just below 1: -32768 becomes
        // -1.0.
        for (std::size_t i = 0; i < n; ++i)
            for (std::uint32_t c = 0; c < tone.channels; ++c)
                buffer[c][i] =
                    static_cast<float>(tone.samples[(at + i) * tone.channels + c]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drainEncoder(dsp, block, stream, out);
    }
    // Zero frames marks the end of input, so the encoder releases its last blocks; without it the
    // tail of the tone would be lost.
    vorbis_analysis_wrote(&dsp, 0);
    drainEncoder(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // info is cleared last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

VorbisDecode decodeVorbis(const StreamBytes& ogg) {
    VorbisDecode result;
    vorbis_writer_io::MemorySource source{&ogg, 0};
    // No close callback, as the caller owns the bytes. Having seek and tell makes the stream
    // seekable, which ov_pcm_total needs.
    const ov_callbacks callbacks{vorbis_writer_io::memoryRead, vorbis_writer_io::memorySeek,
                                 nullptr, vorbis_writer_io::memoryTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) return result;
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr) {
        ov_clear(&file);
        return result;
    }
    result.channels = info->channels;
    result.rate = info->rate;
    result.totalFrames = ov_pcm_total(&file, -1);
    if (const vorbis_comment* c = ov_comment(&file, -1)) {
        for (int i = 0; i < c->comments; ++i)
            result.comments.emplace_back(c->user_comments[i],
                                         static_cast<std::size_t>(c->comment_lengths[i]));
    }
    char buffer[4096];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. A negative result, which includes a gap
        // in the stream, returns with ok still false and the PCM so far kept.
        const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n < 0) {
            ov_clear(&file);
            return result;
        }
        if (n == 0) break;
        result.pcm.insert(result.pcm.end(), buffer, buffer + n);
    }
    ov_clear(&file);
    result.ok = true;
    return result;
}

// An odd last byte is dropped. Bytes 0x00, 0x80 join to 0x8000, which is -32768.
std::vector<std::int16_t> pcmSamples(const StreamBytes& pcm) {
    std::vector<std::int16_t> samples(pcm.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
    return samples;
}

}  // namespace z64test
