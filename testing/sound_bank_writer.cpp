// Sound bank writer, MS ADPCM encoder, faults and fuzz corpus.
#include "testing/sound_bank_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "testing/byte_writer.h"
#include "testing/tone_synth.h"

namespace z64test {

namespace bankw {

// Turns a SoundBank description into a header payload and a data payload, coding ADPCM waves by
// trial, and derives damaged and framed variants from a sample bank. soundBankPayloads drives the
// writing: it lays out the cue records, appends each wave to the data, fills in offsets once they
// are known and records them in a layout. soundBankFaults uses that layout to find the bytes it
// changes. soundBankCorpus frames both payloads as files, joins them into single inputs and hands
// the list to saveSoundBankCorpus.
constexpr std::array<std::array<std::int32_t, 2>, 7> kCoefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};
// Indexed by the unsigned nibble, so entries 8 to 15 belong to the codes -8 to -1. Small codes
// shrink the step (230/256) and large ones widen it, up to 768/256 = 3 times for code -8.
constexpr std::array<std::int32_t, 16> kAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                      768, 614, 512, 409, 307, 230, 230, 230};
// Keeps a step times a code of at most 8 in magnitude, plus the prediction, within 32 bits.
constexpr std::int32_t kMaxDelta = (1 << 21) - 1;

// Overwrites four existing bytes, lowest first; the vector is not grown, so at + 4 must lie within
// it. Used for offsets whose value is known after their slot was written.
void putWord(BankBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putHalf(BankBytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint32_t getWord(const BankBytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Weighted sum of the newest sample s1 and the one before it, s2, in 1/256 units. Division
// truncates toward zero, so 255 is subtracted from negative sums to round down as an arithmetic
// shift by 8 would: -1 gives -256 / 256 = -1, and -256 gives -511 / 256 = -1.
std::int32_t predictOf(std::int32_t s1, std::int32_t s2, std::size_t p) {
    const std::int64_t w =
        std::int64_t{s1} * kCoefficients[p][0] + std::int64_t{s2} * kCoefficients[p][1];
    return static_cast<std::int32_t>((w >= 0 ? w : w - 255) / 256);
}

// Running state of one channel: the last two decoded samples, the current step and the coefficient
// row p, which stays fixed for a block.
struct ChannelCoder {
    std::int32_t s1, s2, delta;
    std::size_t p;
    // Codes x and returns the 4-bit code; the state follows the decoder.
    std::uint8_t code(std::int32_t x, std::int64_t* error) {
        const std::int32_t pred = predictOf(s1, s2, p);
        const double ideal = static_cast<double>(x - pred) / delta;
        // The code is the prediction error in whole steps, rounded and held to the signed 4-bit
        // range. With pred 100, delta 16 and x 150, 50 / 16 = 3.125 gives code 3 and the decoded
        // value 148.
        const auto c = static_cast<std::int32_t>(std::clamp(std::lround(ideal), -8L, 7L));
        const std::int32_t value = std::clamp(pred + c * delta, -32768, 32767);
        // The squared difference is formed in 64 bits, since a gap of 65535 would overflow 32.
        // Trials pass a sum here; the final encoding passes null.
        if (error != nullptr) *error += std::int64_t{x - value} * (x - value);
        // The history takes the decoded value, not x, so rounding errors feed into the next
        // prediction just as they do in a decoder. s2 must be set before s1 is overwritten.
        s2 = s1;
        s1 = value;
        const auto nibble = static_cast<std::uint8_t>(c & 15);
        // The step changes after the value was formed with the old one. Code 3 at delta 100 gives
        // 230 * 100 / 256 = 89; the floor of 16 keeps the step from dying out and the division in
        // code from reaching zero.
        const std::int64_t adapted = std::int64_t{kAdaptation[nibble]} * delta;
        delta = static_cast<std::int32_t>(std::clamp<std::int64_t>(adapted / 256, 16, kMaxDelta));
        return nibble;
    }
};

// Samples of channel ch, frames first..first+count, silence past the end.
std::vector<std::int32_t> channelRun(const std::vector<std::int16_t>& samples,
                                     std::uint32_t channels, std::size_t first, std::size_t count,
                                     std::uint32_t ch) {
    std::vector<std::int32_t> out(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (first + i) * channels + ch;
        if (at < samples.size()) out[i] = samples[at];
    }
    return out;
}

// Tries the 7 coefficient rows with 10 starting steps (16 to 8192, doubling) by coding the whole
// run, and keeps the pair with the least squared error. The run needs at least two samples,
// because the first two are stored as they are. They seed the state newest first: s1 is run[1] and
// s2 is run[0].
ChannelCoder bestStart(const std::vector<std::int32_t>& run) {
    ChannelCoder best{run[1], run[0], 16, 0};
    std::int64_t bestError = std::numeric_limits<std::int64_t>::max();
    for (std::size_t p = 0; p < kCoefficients.size(); ++p) {
        for (std::int32_t d = 16; d <= 8192; d *= 2) {
            ChannelCoder trial{run[1], run[0], d, p};
            std::int64_t error = 0;
            // A trial stops once it is no better than the best so far. Ties therefore keep the
            // earlier pair, and a run of just two samples keeps row 0 and step 16 with error 0.
            for (std::size_t i = 2; i < run.size() && error < bestError; ++i)
                trial.code(run[i], &error);
            if (error < bestError) {
                bestError = error;
                // Rebuilt from the starting values, because coding the run has moved the trial's
                // own state on.
                best = ChannelCoder{run[1], run[0], d, p};
            }
        }
    }
    return best;
}

// Rounds up to a multiple of 16: 17 gives 32, while 32 stays 32.
std::size_t align16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

BankBytes waveBytes(const SoundBankEntry& e) {
    if (e.kind == 1) return encodeMsAdpcm(e.samples, e.channels, e.blockSize);
    BankBytes out;
    for (std::int16_t s : e.samples) appendHalf(out, static_cast<std::uint16_t>(s));
    return out;
}

// Appends the 72 bytes of one entry. The order of the calls is the format: the packed word is at
// 0, block size at 4, samples per block at 6, channel mask at 8, length at 12, data offset at 16,
// data size at 20 and loop start at 24. soundBankFaults patches by these offsets, so a moved field
// must move there too.
void appendEntry(BankBytes& h, const SoundBankEntry& e, std::uint32_t dataOffset,
                 std::uint32_t dataSize) {
    const std::uint32_t frames =
        e.channels == 0 ? 0 : static_cast<std::uint32_t>(e.samples.size() / e.channels);
    // Rate in bits 0 to 19, kind in 20 to 23, channels from bit 24 up. Mono PCM at 22050 Hz
    // (0x5622) gives 0x01005622. Higher bits of the rate and kind are cut so that they cannot
    // spill into the next field.
    appendWord(h, (e.sampleRate & 0xFFFFFu) | std::uint32_t{e.kind & 0xFu} << 20 |
                      std::uint32_t{e.channels} << 24);
    appendHalf(h, e.kind == 1 ? e.blockSize : 0);
    appendHalf(h, e.samplesPerBlock.value_or(
                      e.kind == 1 ? adpcmSamplesPerBlock(e.blockSize, e.channels) : 0));
    appendWord(h, e.channelMask);
    appendWord(h, e.length.value_or(frames));
    appendWord(h, e.dataOffset.value_or(dataOffset));
    appendWord(h, e.dataSize.value_or(dataSize));
    appendWord(h, e.loopStart);
    h.push_back(e.flags);
    h.push_back(e.choice);
    h.push_back(e.lfeLevel);
    h.push_back(e.sendShare);
    appendFloat(h, e.volume);
    appendFloat(h, e.volumeRange);
    appendFloat(h, e.pitch);
    appendFloat(h, e.pitchRange);
    appendFloat(h, e.panX);
    appendFloat(h, e.panY);
    appendWord(h, e.cutoff);
    appendWord(h, e.cutoffRange);
    appendWord(h, e.delay);
    appendWord(h, e.delayRange);
}

}  // namespace bankw

// Each channel spends 7 header bytes (row 1, step 2, two samples 4), and those two samples count
// as frames; every further byte holds two codes. Mono with 256 bytes gives 2 + 249 * 2 = 500, and
// stereo with 512 gives 2 + 498 * 2 / 2 = 500. Zero channels or a block smaller than its header
// gives 0.
std::uint16_t adpcmSamplesPerBlock(std::uint16_t blockSize, std::uint32_t channels) {
    if (channels == 0 || blockSize < 7 * channels) return 0;
    return static_cast<std::uint16_t>(2 + (blockSize - 7 * channels) * 2 / channels);
}

BankBytes encodeMsAdpcm(const std::vector<std::int16_t>& samples, std::uint32_t channels,
                        std::uint16_t blockSize) {
    BankBytes out;
    const std::uint16_t perBlock = adpcmSamplesPerBlock(blockSize, channels);
    // Comes before the division by channels, as zero channels give perBlock 0 and leave here. An
    // impossible block size or more than two channels yields no bytes.
    if (perBlock < 2 || channels > 2) return out;
    const std::size_t frames = samples.size() / channels;
    // Each block starts afresh with its own row, step and samples, so it decodes without its
    // predecessors. 700 mono frames at 500 per block make two blocks, the second padded with 300
    // silent frames.
    for (std::size_t first = 0; first < frames; first += perBlock) {
        std::vector<std::vector<std::int32_t>> runs;
        std::vector<bankw::ChannelCoder> coders;
        for (std::uint32_t c = 0; c < channels; ++c) {
            runs.push_back(bankw::channelRun(samples, channels, first, perBlock, c));
            coders.push_back(bankw::bestStart(runs.back()));
        }
        BankBytes block;
        // The header is grouped by field, not by channel: all rows, then all steps, then all newer
        // samples, then all older ones. It must be written before the codes below, since coding
        // changes delta, s1 and s2.
        for (const bankw::ChannelCoder& k : coders) block.push_back(static_cast<std::uint8_t>(k.p));
        for (const bankw::ChannelCoder& k : coders)
            appendHalf(block, static_cast<std::uint16_t>(k.delta));
        for (const bankw::ChannelCoder& k : coders)
            appendHalf(block, static_cast<std::uint16_t>(k.s1));
        for (const bankw::ChannelCoder& k : coders)
            appendHalf(block, static_cast<std::uint16_t>(k.s2));
        std::size_t index = 0;
        for (std::size_t i = 2; i < perBlock; ++i) {
            // index counts codes across channels, high nibble first. In stereo a byte thus holds
            // channel 0 above channel 1; in mono it holds two successive samples.
            for (std::uint32_t c = 0; c < channels; ++c, ++index) {
                const std::uint8_t nibble = coders[c].code(runs[c][i], nullptr);
                if (index % 2 == 0)
                    block.push_back(static_cast<std::uint8_t>(nibble << 4));
                else
                    block.back() = static_cast<std::uint8_t>(block.back() | nibble);
            }
        }
        block.resize(blockSize, 0);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Builds both payloads in one pass, appending to the header and patching offsets back into it. The
// fixed part takes 24 bytes with the count at 6 and the name block offset at 20, so the cue table
// starts at 24. For the sample bank's four cues the first record lands at 24 + 16 = 40.
SoundBankPayloads soundBankPayloads(const SoundBank& bank) {
    SoundBankPayloads out;
    BankBytes& h = out.header;
    BankBytes& d = out.data;
    const auto count = static_cast<std::uint32_t>(bank.cues.size());
    h.insert(h.end(), {'Z', 'W', 'B', '2', 0, bank.priority});
    appendHalf(h, static_cast<std::uint16_t>(count));
    appendWord(h, 0);
    appendFloat(h, bank.volume);
    appendWord(h, bank.type);
    appendWord(h, 0);  // name block, patched below
    h.resize(h.size() + 4 * std::size_t{count}, 0);
    out.layout.cues.assign(count, 0);
    out.layout.entries.resize(count);
    for (std::uint32_t c = 0; c < count; ++c) {
        const SoundBankCue& cue = bank.cues[c];
        // Leaves the cue's zero in the offset table and in the layout, yet the cue keeps its
        // index, so later cues and names do not shift.
        if (!cue.present) continue;
        const auto record = static_cast<std::uint32_t>(h.size());
        out.layout.cues[c] = record;
        bankw::putWord(h, 24 + 4 * std::size_t{c}, record);
        const bool explicitTable = cue.entryOffset.has_value();
        appendHalf(h, explicitTable ? static_cast<std::uint16_t>(cue.flags | 0x4000u) : cue.flags);
        h.push_back(cue.priority);
        h.push_back(static_cast<std::uint8_t>(cue.entries.size()));
        h.insert(h.end(), {cue.instanceLimit, cue.family, cue.familyLimit, cue.choiceCount});
        appendFloat(h, cue.minDistance);
        appendFloat(h, cue.maxDistance);
        appendFloat(h, cue.factor3D);
        for (std::uint32_t v : {cue.stopTime, cue.stopRange, cue.fadeInTime, cue.fadeInRange,
                                cue.fadeOutTime, cue.fadeOutRange})
            appendWord(h, v);
        // 44 is the size of the record's fixed fields. An explicit table adds its offset and
        // stride as two halves at 44 and 46, ending the fields at 48.
        const std::uint32_t tableAt = explicitTable ? *cue.entryOffset : 44u;
        const std::uint32_t stride = explicitTable ? cue.entryStride.value_or(72) : 72u;
        if (explicitTable) {
            appendHalf(h, *cue.entryOffset);
            appendHalf(h, cue.entryStride.value_or(72));
        }
        for (std::size_t i = 0; i < cue.entries.size(); ++i) {
            const SoundBankEntry& e = cue.entries[i];
            const BankBytes wave = bankw::waveBytes(e);
            // Padding goes in before the offset is taken, so waveAt is aligned and the padding is
            // not counted in the wave's size.
            d.resize(bankw::align16(d.size()), 0);
            const auto waveAt = static_cast<std::uint32_t>(d.size());
            d.insert(d.end(), wave.begin(), wave.end());
            const std::size_t at = record + tableAt + stride * i;
            // Any gap before the table and any spare bytes between entries become zero; max keeps
            // the header from shrinking when the table offset points back into the record. In the
            // sample, cue 1 lies at 156, so its entries start at 216, 296 and 376.
            h.resize(std::max(h.size(), at + stride), 0);
            BankBytes entry;
            bankw::appendEntry(entry, e, waveAt, static_cast<std::uint32_t>(wave.size()));
            std::copy(entry.begin(), entry.end(), h.begin() + static_cast<std::ptrdiff_t>(at));
            out.layout.entries[c].push_back(static_cast<std::uint32_t>(at));
        }
    }
    if (bank.names) {
        const auto block = static_cast<std::uint32_t>(h.size());
        out.layout.nameBlock = block;
        bankw::putWord(h, 20, block);
        h.insert(h.end(), {'H', 'D', 'D', 'B'});
        appendWord(h, 0);
        appendWord(h, 16);
        appendWord(h, bank.nameRecordSize);
        // The name table covers at most the first 128 cues; names of later cues are not written.
        const std::uint32_t named = std::min<std::uint32_t>(count, 128);
        out.layout.nameTable = block + 16;
        h.resize(h.size() + std::size_t{bank.nameRecordSize} * named, 0);
        out.layout.names.assign(named, 0);
        for (std::uint32_t c = 0; c < named; ++c) {
            const std::string& name = bank.cues[c].name;
            if (name.empty()) continue;
            const std::uint32_t recordAt = out.layout.nameTable + bank.nameRecordSize * c;
            const auto nameAt = static_cast<std::uint32_t>(h.size());
            // The stored offset counts from the name's own record, not from the payload start. In
            // the sample the table is at 516 and the first name at 532, so record 0 holds 16;
            // record 1 at 520 holds 21 for the name at 541. A record left zero means no name.
            bankw::putWord(h, recordAt, nameAt - recordAt);
            h.insert(h.end(), name.begin(), name.end());
            h.push_back(0);
            out.layout.names[c] = nameAt;
        }
    }
    return out;
}

// The size word at offset 8 counts the 12 framing bytes as well as the payload. Exactly four bytes
// of tag are read.
BankBytes frameBankFile(const char* tag, const BankBytes& payload) {
    BankBytes out(tag, tag + 4);
    out.insert(out.end(), {'0', '0', '0', '0'});
    appendWord(out, static_cast<std::uint32_t>(payload.size() + 12));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

SoundBank sampleSoundBank() {
    SoundBank bank;
    bank.priority = 3;
    bank.volume = 0.5f;
    bank.type = 2;

    SoundBankCue loop;
    loop.name = "loop_hum";
    loop.flags = 0x0001;
    loop.priority = 10;
    loop.fadeInTime = 300;
    SoundBankEntry hum;
    hum.samples = sineTone(400, 22050, 441.0, 8000);
    hum.flags = 0x01;
    hum.loopStart = 100;
    loop.entries.push_back(hum);

    SoundBankCue choice;
    choice.name = "choice";
    choice.flags = 0x0020 | 0x2000;
    choice.choiceCount = 0;
    // Leaves 12 zero bytes after the 48-byte record, and the stride of 80 leaves 8 after each
    // entry, so a reader that assumes 44 and 72 finds the wrong bytes.
    choice.entryOffset = 60;
    choice.entryStride = 80;
    SoundBankEntry stereo;
    stereo.channels = 2;
    stereo.samples = squareTone(300, 44100, 500.0, 6000, 2);
    stereo.channelMask = 0x3;
    SoundBankEntry click;
    click.kind = 1;
    click.sampleRate = 11025;
    click.samples = clickTrain(700, 100, 12000);
    click.choice = 1;
    SoundBankEntry noise;
    noise.kind = 1;
    noise.channels = 2;
    noise.blockSize = 512;
    noise.samples = seededNoise(1200, 7, 4000, 2);
    noise.choice = 2;
    noise.flags = 0x01;
    // Lies inside the second block, which holds frames 500 to 999, so the loop does not begin on a
    // block boundary.
    noise.loopStart = 600;
    choice.entries = {stereo, click, noise};

    SoundBankCue absent;
    absent.present = false;
    SoundBankCue empty;
    empty.name = "silent";
    bank.cues = {loop, choice, absent, empty};
    return bank;
}

// Every fault starts from a fresh copy of the good payloads, so faults never add up. Positions
// come from the layout, which ties this list to the sample's cue and entry order: cue 0 needs one
// entry and cue 1 needs three.
std::vector<SoundBankFault> soundBankFaults() {
    const SoundBankPayloads good = soundBankPayloads(sampleSoundBank());
    const SoundBankLayout& l = good.layout;
    const std::uint32_t size = static_cast<std::uint32_t>(good.header.size());
    const std::uint32_t dataSize = static_cast<std::uint32_t>(good.data.size());
    const std::uint32_t pcm = l.entries[0][0];
    const std::uint32_t adpcm = l.entries[1][1];
    const std::uint32_t stereoAdpcm = l.entries[1][2];
    std::vector<SoundBankFault> out;
    auto patchWord = [&](const char* name, std::uint32_t at, std::uint32_t value) {
        SoundBankFault f{name, good.header, good.data};
        bankw::putWord(f.header, at, value);
        out.push_back(f);
    };
    auto patchHalf = [&](const char* name, std::uint32_t at, std::uint16_t value) {
        SoundBankFault f{name, good.header, good.data};
        bankw::putHalf(f.header, at, value);
        out.push_back(f);
    };
    auto patchByte = [&](const char* name, std::uint32_t at, std::uint8_t value) {
        SoundBankFault f{name, good.header, good.data};
        f.header[at] = value;
        out.push_back(f);
    };
    const auto format = [&](std::uint32_t at) { return bankw::getWord(good.header, at); };

    // Cuts the fixed part before the name block offset at 20.
    out.push_back(
        {"header_short", BankBytes(good.header.begin(), good.header.begin() + 20), good.data});
    patchHalf("cue_table_past_end", 6, 0xFFFF);
    patchWord("cue_record_past_end", 24, size - 20);
    patchByte("entry_table_past_end", l.cues[0] + 3, 200);
    patchHalf("explicit_stride_short", l.cues[1] + 46, 71);
    patchHalf("explicit_offset_past_end", l.cues[1] + 44, 0xFFF0);
    // Two bytes are left at that offset, too few for the four-byte block tag.
    patchWord("name_block_past_end", 20, size - 2);
    patchWord("name_table_past_end", l.nameBlock + 8, 0x10000);
    patchWord("name_record_past_end", l.nameBlock + 12, 0x01000000);
    patchWord("name_offset_past_end", l.nameTable, 0x7FFFFFFF);
    // The last byte is the terminator of the last name, because names end the header; replacing it
    // leaves that string running to the end.
    patchByte("name_unterminated", size - 1, 'x');
    patchWord("wave_offset_past_end", pcm + 16, dataSize - 2);
    patchWord("wave_size_past_end", stereoAdpcm + 20, dataSize);
    patchWord("rate_zero", pcm, format(pcm) & ~0xFFFFFu);
    patchWord("channels_zero", pcm, format(pcm) & 0x00FFFFFFu);
    // Mono 16-bit data holds size / 2 frames, so this asks for one more than is there.
    patchWord("pcm_length_past_data", pcm + 12, bankw::getWord(good.header, pcm + 20) / 2 + 1);
    // The same for ADPCM: whole 256-byte blocks times 500 frames, plus one. 512 bytes give 1001.
    patchWord("adpcm_length_past_data", adpcm + 12,
              bankw::getWord(good.header, adpcm + 20) / 256 * 500 + 1);
    patchHalf("adpcm_samples_per_block", adpcm + 6, 501);
    // One byte below the 14 that two channels need for their block headers.
    patchHalf("adpcm_block_below_header", stereoAdpcm + 4, 13);
    patchWord("loop_start_at_length", pcm + 24, bankw::getWord(good.header, pcm + 12));
    return out;
}

// The leading count lets a consumer find where the header file ends and the data file begins.
BankBytes soundBankFuzzInput(const BankBytes& headerFile, const BankBytes& dataFile) {
    // Sized once and copied into: growing by inserts trips a false overread warning at -O3.
    BankBytes size;
    appendWord(size, static_cast<std::uint32_t>(headerFile.size()));
    BankBytes out(size.size() + headerFile.size() + dataFile.size());
    auto at = std::copy(size.begin(), size.end(), out.begin());
    at = std::copy(headerFile.begin(), headerFile.end(), at);
    std::copy(dataFile.begin(), dataFile.end(), at);
    return out;
}

// Lists three valid banks with their expected payloads, then the faults and three framing errors.
// Entries built without the last two members keep valid false and an empty payload.
std::vector<SoundBankCorpusFile> soundBankCorpus() {
    std::vector<SoundBankCorpusFile> out;
    auto valid = [&](const char* name, const SoundBank& bank) {
        const SoundBankPayloads p = soundBankPayloads(bank);
        BankBytes payload = p.header;
        payload.insert(payload.end(), p.data.begin(), p.data.end());
        out.push_back(
            {name,
             soundBankFuzzInput(frameBankFile("_HBW", p.header), frameBankFile("_DBW", p.data)),
             true, payload});
    };
    SoundBank sample = sampleSoundBank();
    valid("sample_bank", sample);
    sample.names = false;
    sample.type = 4;
    valid("sample_bank_unnamed", sample);
    SoundBank single;
    SoundBankCue cue;
    SoundBankEntry six;
    six.channels = 6;
    six.samples = sineTone(64, 48000, 1000.0, 3000, 6);
    cue.entries.push_back(six);
    single.cues.push_back(cue);
    single.nameRecordSize = 8;
    valid("six_channels", single);

    for (const SoundBankFault& f : soundBankFaults()) {
        out.push_back({"fault_" + f.name, soundBankFuzzInput(frameBankFile("_HBW", f.header),
                                                             frameBankFile("_DBW", f.data))});
    }
    const SoundBankPayloads p = soundBankPayloads(sampleSoundBank());
    const BankBytes header = frameBankFile("_HBW", p.header);
    const BankBytes data = frameBankFile("_DBW", p.data);
    out.push_back({"tags_swapped", soundBankFuzzInput(frameBankFile("_DBW", p.header),
                                                      frameBankFile("_HBW", p.data))});
    BankBytes longSize = header;
    // Offset 8 is the size word of the framing; the value is one more than the file's length.
    bankw::putWord(longSize, 8, static_cast<std::uint32_t>(header.size() + 1));
    out.push_back({"size_past_file", soundBankFuzzInput(longSize, data)});
    BankBytes shortSize = header;
    bankw::putWord(shortSize, 8, 4);
    out.push_back({"size_below_framing", soundBankFuzzInput(shortSize, data)});
    return out;
}

// Uses &= rather than &&, so one failed write does not stop the remaining files, and the result is
// false if any write failed.
bool saveSoundBankCorpus(const std::filesystem::path& corpus) {
    auto save = [](const std::filesystem::path& path, const BankBytes& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
        return static_cast<bool>(file);
    };
    const std::filesystem::path folder = corpus / "sound_bank";
    bool ok = true;
    for (const SoundBankCorpusFile& f : soundBankCorpus()) {
        if (f.valid) {
            ok &= save(folder / "valid" / f.name, f.bytes);
            ok &= save(folder / "valid" / (f.name + ".expected"), f.payload);
        } else {
            ok &= save(folder / f.name, f.bytes);
        }
    }
    return ok;
}

}  // namespace z64test
