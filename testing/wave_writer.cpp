// The RIFF assembly, the format block and the wave writer with its faults.
#include "testing/wave_writer.h"

#include <cstring>

#include "testing/byte_writer.h"
#include "testing/tone_synth.h"

namespace z64test {
namespace wave_writer_riff {

// Builds RIFF wave files in memory for tests. waveFile turns a WaveFile into an ordered chunk
// list, taking the format body from waveFormatBlock, and riffFile serialises that list and patches
// the outer size last. Sizes and derived fields are computed from the real bytes unless an
// optional override is set, which is written as given without adding or removing bytes. The
// packers make the sample bytes beforehand, and waveFaults damages copies of one good file, mostly
// through those same fields.
void appendId(StreamBytes& out, const std::string& id) {
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < id.size() ? static_cast<std::uint8_t>(id[i]) : ' ');
}

}  // namespace wave_writer_riff

StreamBytes riffFile(const char* form, const std::vector<RiffChunk>& chunks,
                     std::optional<std::uint32_t> riffSize) {
    using wave_writer_riff::appendId;
    StreamBytes out;
    appendId(out, "RIFF");
    // Holds the place of the RIFF size, which is known once the chunks are written; bytes 4 to 7
    // are filled in below.
    appendWord(out, 0);
    appendId(out, form);
    for (const RiffChunk& c : chunks) {
        appendId(out, c.id);
        appendWord(out, c.size.value_or(static_cast<std::uint32_t>(c.data.size())));
        out.insert(out.end(), c.data.begin(), c.data.end());
        // The pad byte stays out of the chunk's own size but counts in the RIFF size: a 1-byte
        // chunk states size 1 and takes 8 + 1 + 1 = 10 bytes.
        if (c.data.size() % 2 != 0) out.push_back(0);
    }
    // Leaves out the "RIFF" id and the size field itself. A file with one empty chunk is 12 + 8 =
    // 20 bytes long and states 12.
    const std::uint32_t size = riffSize.value_or(static_cast<std::uint32_t>(out.size() - 8));
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

StreamBytes waveFormatBlock(const WaveFormat& f) {
    StreamBytes out;
    // 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 a byte rate of 176400. An overridden align
    // also feeds the byte rate unless that is overridden too.
    const auto align = f.blockAlign.value_or(static_cast<std::uint16_t>(f.channels * f.bits / 8));
    appendHalf(out, f.extensible ? 0xFFFE : f.tag);
    appendHalf(out, f.channels);
    appendWord(out, f.rate);
    appendWord(out, f.bytesPerSecond.value_or(align * f.rate));
    appendHalf(out, align);
    appendHalf(out, f.bits);
    if (f.extensible) {
        // The bytes that follow this field: 2 of valid bits, 4 of mask and 16 of sub-format GUID.
        appendHalf(out, 22);
        appendHalf(out, f.bits);
        appendWord(out, f.channelMask);
        // The sub-format GUID: the tag, then the fixed tail of the audio sub-format GUIDs.
        appendWord(out, f.tag);
        appendHalf(out, 0x0000);
        appendHalf(out, 0x0010);
        const std::uint8_t tail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), tail, tail + 8);
    } else if (f.extensionField) {
        appendHalf(out, 0);
    }
    return out;
}

StreamBytes waveFile(const WaveFile& file) {
    std::vector<RiffChunk> chunks = file.leadingChunks;
    chunks.push_back({"fmt ", waveFormatBlock(file.format), std::nullopt});
    chunks.insert(chunks.end(), file.middleChunks.begin(), file.middleChunks.end());
    RiffChunk smpl{"smpl", {}, std::nullopt};
    if (file.loop) {
        const WaveLoop& l = *file.loop;
        // Manufacturer, product, sample period, MIDI note, pitch fraction, SMPTE format and
        // offset: not read.
        for (int i = 0; i < 7; ++i) appendWord(smpl.data, 0);
        // The count is written as given, but one loop record follows whatever it says. Likewise
        // samplerDataSize is just a number here: no sampler data is appended for it.
        appendWord(smpl.data, l.loopCount);
        appendWord(smpl.data, l.samplerDataSize);
        appendWord(smpl.data, 0);  // cue point id
        appendWord(smpl.data, l.type);
        appendWord(smpl.data, l.start);
        appendWord(smpl.data, l.end);
        appendWord(smpl.data, 0);  // fraction
        appendWord(smpl.data, 0);  // play count
    }
    if (file.loop && !file.loop->afterData) chunks.push_back(smpl);
    chunks.push_back({"data", file.data, file.dataSize});
    if (file.loop && file.loop->afterData) chunks.push_back(smpl);
    return riffFile("WAVE", chunks, file.riffSize);
}

StreamBytes pcm8Bytes(const std::vector<std::uint8_t>& samples) { return samples; }

StreamBytes pcm16Bytes(const std::vector<std::int16_t>& samples) {
    StreamBytes out;
    for (std::int16_t s : samples) appendHalf(out, static_cast<std::uint16_t>(s));
    return out;
}

StreamBytes pcm24Bytes(const std::vector<std::int32_t>& samples) {
    StreamBytes out;
    for (std::int32_t s : samples) {
        // Two's complement bits, low byte first: -2 becomes FE FF FF, and bits 24 to 31 are
        // dropped.
        const auto u = static_cast<std::uint32_t>(s);
        for (int i = 0; i < 3; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return out;
}

StreamBytes pcm32Bytes(const std::vector<std::int32_t>& samples) {
    StreamBytes out;
    for (std::int32_t s : samples) appendWord(out, static_cast<std::uint32_t>(s));
    return out;
}

StreamBytes floatBytes(const std::vector<float>& samples) {
    StreamBytes out;
    for (float s : samples) appendFloat(out, s);
    return out;
}

WaveFile pcm16Wave(std::uint16_t channels, std::uint32_t rate,
                   const std::vector<std::int16_t>& samples) {
    // The PCM tag and the 16 bits come from WaveFormat's defaults, which must keep matching the
    // packer used here.
    WaveFile file;
    file.format.channels = channels;
    file.format.rate = rate;
    file.data = pcm16Bytes(samples);
    return file;
}

std::vector<NamedStreamFile> waveFaults() {
    // The base of the cases: f is set back to it before each change, so one fault does not leak
    // into the next file.
    const WaveFile good = pcm16Wave(2, 44100, sineTone(256, 44100, 440.0, 12000, 2));
    std::vector<NamedStreamFile> out;
    auto add = [&out](const char* name, const WaveFile& f) { out.push_back({name, waveFile(f)}); };
    WaveFile f = good;
    f.format.bits = 0;
    add("zero_bits", f);
    f = good;
    f.format.blockAlign = 3;
    add("block_align", f);
    f = good;
    // Only the size field grows; the RIFF size still counts the bytes really present.
    f.dataSize = static_cast<std::uint32_t>(good.data.size() + 4096);
    add("data_past_end", f);
    f = good;
    f.format.channels = 9;
    // The samples are made anew for nine channels, to go with the computed block align of 9 * 16 /
    // 8 = 18.
    f.data = pcm16Bytes(sineTone(64, 44100, 440.0, 12000, 9));
    add("nine_channels", f);
    f = good;
    f.format.rate = 500;
    add("rate_500", f);
    f = good;
    f.format.tag = 2;
    add("adpcm_tag", f);
    f = good;
    f.format.tag = 3;
    add("float_16_bits", f);
    f = good;
    f.loop = WaveLoop{1, 0, 0, 300, 400, false};
    add("loop_beyond_total", f);
    f = good;
    f.loop = WaveLoop{1, 0, 0, 200, 100, false};
    add("loop_end_before_start", f);
    f = good;
    f.middleChunks.push_back({"fmt ", waveFormatBlock(good.format), std::nullopt});
    add("second_fmt", f);
    f = good;
    // 4 covers just the form id, so the chunks lie beyond the declared end.
    f.riffSize = 4;
    add("riff_size_small", f);
    StreamBytes bytes = waveFile(good);
    // The form sits at offset 8, after the id and the size. waveFile passes a fixed form, so it is
    // changed in the finished bytes.
    std::memcpy(bytes.data() + 8, "WAVX", 4);
    out.push_back({"not_wave", bytes});
    return out;
}

}  // namespace z64test
