// Effect-base table writer, sample table and fuzz corpus.
#include "testing/effect_base_writer.h"

namespace z64test {
namespace {

using EffectBaseBytes = std::vector<std::uint8_t>;

// Lays out effect-base tables byte by byte, and derives from the same description the text a
// reader is expected to report. effectBaseFile writes the header, then the rows, then the keys
// grouped in row order, so the key counts alone tie keys to rows. The corpus marks the well-formed
// tables valid and gives them a payload; the refused ones are copies of the sample table with one
// setting changed.
void effectBaseWord(EffectBaseBytes& out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// The value passes through the unsigned type, so the shift brings in no sign bits: -32768 is
// stored as 00 80.
void effectBaseHalf(EffectBaseBytes& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

// The record's start offset must be taken before its first field is written. A record already as
// long as the stride or longer is left alone, never cut.
void padTo(EffectBaseBytes& out, std::size_t from, std::uint32_t stride) {
    while (out.size() - from < stride) out.push_back(0);
}

// Counts come from the key vectors and not from keyCount, so the text matches the bytes only for a
// file without overriding values. Rows come first and keys after them, in the order of the file.
std::string effectBasePayload(const EffectBaseWriterFile& file) {
    std::string text = "rows " + std::to_string(file.rows.size()) + "\n";
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        const EffectBaseWriterRow& r = file.rows[i];
        text += "row " + std::to_string(i) + " keys " + std::to_string(r.keys.size()) +
                " reserved " + std::to_string(r.reserved[0]) + " " + std::to_string(r.reserved[1]) +
                " frames " + std::to_string(r.frameCount) + " base";
        const std::int16_t* vectors[3] = {r.position, r.rotation, r.scale};
        // Each three-component vector is followed by a literal 0. With the colour this makes the
        // 16 base values: a default scale prints as 100 100 100 0.
        for (const std::int16_t* v : vectors)
            text += " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                    std::to_string(v[2]) + " 0";
        for (int c = 0; c < 4; ++c) text += " " + std::to_string(r.colour[c]);
        text += "\n";
    }
    for (const EffectBaseWriterRow& r : file.rows) {
        for (const EffectBaseWriterKey& k : r.keys) {
            text += "key";
            for (int c = 0; c < 4; ++c) text += " " + std::to_string(k.targets[c]);
            // to_string sees the 8-bit channel and ease promoted to int, so they print as numbers
            // and not as characters.
            text += " " + std::to_string(k.channel) + " " + std::to_string(k.ease) + " " +
                    std::to_string(k.startFrame) + " " + std::to_string(k.endFrame) + " " +
                    std::to_string(k.reserved) + "\n";
        }
    }
    return text;
}

EffectBaseCorpusFile effectBaseCorpusFile(std::string name, const EffectBaseWriterFile& file,
                                          bool valid) {
    EffectBaseCorpusFile out{std::move(name), effectBaseFile(file), valid, {}};
    if (valid) {
        const std::string text = effectBasePayload(file);
        out.payload.assign(text.begin(), text.end());
    }
    return out;
}

// Fields not given here keep the writer's defaults, such as scale 100 and colour 255.
EffectBaseWriterRow effectBaseRow(std::int16_t frames, std::vector<EffectBaseWriterKey> keys) {
    EffectBaseWriterRow row;
    row.frameCount = frames;
    row.keys = std::move(keys);
    return row;
}

// The sample rows: 0 a wobble up and down, 1 a turn about y, 2 a squash with an eased return,
// 3 a red flash after a pause.
EffectBaseWriterFile effectBaseSampleFile() {
    EffectBaseWriterFile file;
    // The keys join end to end (0-15, 15-45, 45-60) and fill the row's 60 frames. x stays at
    // -32768, the value for a kept component, while y goes to 20, -20 and back to 0.
    file.rows.push_back(effectBaseRow(
        60, {effectBaseKey(0, 0, 15, -32768, 20), effectBaseKey(0, 15, 45, -32768, -20),
             effectBaseKey(0, 45, 60, -32768, 0)}));
    file.rows.push_back(
        effectBaseRow(90, {effectBaseKey(1, 0, 45, -32768, 180), effectBaseKey(1, 45, 90, -32768, 360)}));
    EffectBaseWriterKey squash = effectBaseKey(2, 0, 10, 120, 70, 120);
    EffectBaseWriterKey back = effectBaseKey(2, 10, 40, 100, 100, 100);
    // effectBaseKey takes no ease and leaves it 0, so it is set on the finished key before the key
    // is copied into the row.
    back.ease = 72 + 3;
    file.rows.push_back(effectBaseRow(40, {squash, back}));
    file.rows.push_back(effectBaseRow(
        50, {effectBaseKey(3, 10, 20, 255, 64, 64), effectBaseKey(3, 30, 50, 255, 255, 255)}));
    return file;
}

}  // namespace

std::vector<std::uint8_t> effectBaseFile(const EffectBaseWriterFile& file) {
    EffectBaseBytes out;
    // An overriding value changes only the header word. The rows are still written straight after
    // the 20 header bytes, which is how a header that contradicts its file is made.
    const std::uint32_t first = file.firstRow.value_or(20);
    const std::uint32_t count = static_cast<std::uint32_t>(file.rows.size());
    effectBaseWord(out, file.tag);
    effectBaseWord(out, first);
    effectBaseWord(out, file.headerRowBytes.value_or(file.rowBytes));
    // The computed end is also where the keys begin: four rows of 34 bytes give 20 + 136 = 156.
    // This holds only while rowBytes is at least 34, because shorter strides do not shorten the
    // rows.
    effectBaseWord(out, file.rowsEnd.value_or(20 + count * file.rowBytes));
    effectBaseWord(out, file.headerKeyBytes.value_or(file.keyBytes));
    for (const EffectBaseWriterRow& r : file.rows) {
        const std::size_t from = out.size();
        // An overriding count leaves the number of keys written below unchanged.
        effectBaseHalf(out, r.keyCount.value_or(static_cast<std::int16_t>(r.keys.size())));
        effectBaseHalf(out, r.reserved[0]);
        effectBaseHalf(out, r.reserved[1]);
        effectBaseHalf(out, r.frameCount);
        // Four halves, nine vector components and four colour values make the row's 34 bytes
        // before padding.
        for (const std::int16_t* v : {r.position, r.rotation, r.scale})
            for (int c = 0; c < 3; ++c) effectBaseHalf(out, v[c]);
        for (int c = 0; c < 4; ++c) effectBaseHalf(out, r.colour[c]);
        padTo(out, from, file.rowBytes);
    }
    // A second pass is needed because the keys follow the last row. A row stores no key offset, so
    // changing the order here would hand keys to the wrong rows.
    for (const EffectBaseWriterRow& r : file.rows) {
        for (const EffectBaseWriterKey& k : r.keys) {
            const std::size_t from = out.size();
            for (int c = 0; c < 4; ++c) effectBaseHalf(out, k.targets[c]);
            out.push_back(static_cast<std::uint8_t>(k.channel));
            out.push_back(k.ease);
            effectBaseHalf(out, k.startFrame);
            effectBaseHalf(out, k.endFrame);
            effectBaseHalf(out, k.reserved);
            padTo(out, from, file.keyBytes);
        }
    }
    // The cut comes last and only shortens; the header keeps describing the whole file.
    if (file.cutTo && *file.cutTo < out.size()) out.resize(*file.cutTo);
    return out;
}

// Components left at the default -32768 are kept: effectBaseKey(3, 0, 30, 0) moves only the first
// one.
EffectBaseWriterKey effectBaseKey(std::int8_t channel, std::int16_t start, std::int16_t end,
                                  std::int16_t x, std::int16_t y, std::int16_t z,
                                  std::int16_t w) {
    EffectBaseWriterKey key;
    key.targets[0] = x;
    key.targets[1] = y;
    key.targets[2] = z;
    key.targets[3] = w;
    key.channel = channel;
    key.startFrame = start;
    key.endFrame = end;
    return key;
}

std::vector<std::uint8_t> effectBaseSampleTable() { return effectBaseFile(effectBaseSampleFile()); }

std::vector<EffectBaseCorpusFile> effectBaseCorpus() {
    std::vector<EffectBaseCorpusFile> out;
    const EffectBaseWriterFile sample = effectBaseSampleFile();
    out.push_back(effectBaseCorpusFile("sample", sample, true));
    out.push_back(effectBaseCorpusFile("no_rows", EffectBaseWriterFile(), true));

    // Wider rows and keys, a looping-length row and keys of every channel and odd ranges.
    EffectBaseWriterFile wide;
    // With these strides each row gets 6 bytes of zeros and each key 4, so a reader that assumes
    // 34 and 16 instead of using the header goes astray.
    wide.rowBytes = 40;
    wide.keyBytes = 20;
    // The second key ends before it starts and the third starts at a negative frame. The file is
    // still marked valid, so reading must not depend on sensible frame ranges.
    EffectBaseWriterRow odd = effectBaseRow(3, {effectBaseKey(5, 0, 2, 7, 7, 7, 7),
                                                effectBaseKey(1, 2, 1, 90, 90, 90),
                                                effectBaseKey(2, -5, 0, 0, 0, 0, 0)});
    odd.keys[0].ease = 200;
    odd.keys[2].ease = 10;
    odd.reserved[0] = 4;
    odd.reserved[1] = -4;
    odd.position[0] = 12;
    odd.colour[3] = 128;
    wide.rows = {odd, effectBaseRow(0, {}), effectBaseRow(-30, {effectBaseKey(3, 0, 30, 0)})};
    out.push_back(effectBaseCorpusFile("wide_rows_odd_keys", wide, true));

    // Refused headers and short files.
    auto broken = [&](const char* name, auto change) {
        // Each case changes its own copy, so no damage carries over to the next one.
        EffectBaseWriterFile f = sample;
        change(f);
        out.push_back(effectBaseCorpusFile(name, f, false));
    };
    broken("bad_tag", [](EffectBaseWriterFile& f) { f.tag = 0x45425034u; });
    broken("bad_first_row", [](EffectBaseWriterFile& f) { f.firstRow = 24; });
    broken("zero_row_size", [](EffectBaseWriterFile& f) { f.headerRowBytes = 0; });
    // One byte less than the 34 that a row's fields take.
    broken("short_row_size", [](EffectBaseWriterFile& f) { f.headerRowBytes = 33; });
    broken("zero_key_size", [](EffectBaseWriterFile& f) { f.headerKeyBytes = 0; });
    broken("rows_past_end", [](EffectBaseWriterFile& f) { f.rowsEnd = 0x7FFFFFF0u; });
    broken("end_before_rows", [](EffectBaseWriterFile& f) { f.rowsEnd = 4; });
    // Row 1 still has its two keys in the file; only the count claims more.
    broken("huge_key_count", [](EffectBaseWriterFile& f) { f.rows[1].keyCount = 32767; });
    broken("negative_key_count", [](EffectBaseWriterFile& f) { f.rows[0].keyCount = -3; });
    // The rows end at 156 and the cut is at 176, which leaves the first key whole and 4 bytes of
    // the second.
    broken("cut_keys", [](EffectBaseWriterFile& f) { f.cutTo = 20 + 4 * 34 + 20; });
    // Three header words and one byte of the fourth remain.
    broken("cut_header", [](EffectBaseWriterFile& f) { f.cutTo = 13; });
    return out;
}

}  // namespace z64test
