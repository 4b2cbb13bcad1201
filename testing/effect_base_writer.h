// Writer of effect-base tables ("Saves/effectBase/effectBaseData.bin"): the 20-byte header, the
// rows and the keys, little-endian. Every size, offset and count can be written wrong on
// request, so tests can build the files a reader must refuse. Also the sample data's table and
// the fuzz corpus. Functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct EffectBaseWriterKey {
    std::int16_t targets[4] = {-32768, -32768, -32768, -32768};
    std::int8_t channel = 0;
    std::uint8_t ease = 0;
    std::int16_t startFrame = 0;
    std::int16_t endFrame = 0;
    std::int16_t reserved = 0;
};

struct EffectBaseWriterRow {
    std::int16_t frameCount = 60;
    std::int16_t reserved[2] = {};
    std::int16_t position[3] = {};
    std::int16_t rotation[3] = {};
    std::int16_t scale[3] = {100, 100, 100};
    std::int16_t colour[4] = {255, 255, 255, 255};
    std::vector<EffectBaseWriterKey> keys;
    std::optional<std::int16_t> keyCount;  // written instead of the number of keys
};

struct EffectBaseWriterFile {
    std::uint32_t tag = 0x45425033u;  // "3PBE"
    std::optional<std::uint32_t> firstRow;  // default 20
    std::uint32_t rowBytes = 34;  // the stride the rows are written with (zero-filled past 34)
    std::optional<std::uint32_t> headerRowBytes;  // written instead of rowBytes
    std::optional<std::uint32_t> rowsEnd;         // default 20 + rows x rowBytes
    std::uint32_t keyBytes = 16;  // the stride of the keys (zero-filled past 16)
    std::optional<std::uint32_t> headerKeyBytes;  // written instead of keyBytes
    std::vector<EffectBaseWriterRow> rows;
    std::optional<std::size_t> cutTo;  // the file is cut to this many bytes
};

std::vector<std::uint8_t> effectBaseFile(const EffectBaseWriterFile& file);

// A key moving the given components (the others kept) on a channel over frames start..end.
EffectBaseWriterKey effectBaseKey(std::int8_t channel, std::int16_t start, std::int16_t end,
                                  std::int16_t x, std::int16_t y = -32768,
                                  std::int16_t z = -32768, std::int16_t w = -32768);

// The sample data's table: a few rows of our own (a wobble, a spin, a squash and a flash).
std::vector<std::uint8_t> effectBaseSampleTable();

// Inputs of the effect-base fuzz target. A valid input is one the table reads; its payload is
// "rows <count>\n", per row "row <i> keys <count> reserved <a> <b> frames <n> base <16 values>\n"
// and per key it holds "key <targets x4> <channel> <ease> <start> <end> <reserved>\n".
struct EffectBaseCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EffectBaseCorpusFile> effectBaseCorpus();

}  // namespace z64test
