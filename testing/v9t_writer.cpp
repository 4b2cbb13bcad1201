// Writer of ".v9t" texture files.
#include "testing/v9t_writer.h"

#include <cstring>

namespace z64test {
namespace {

// Turns texture descriptions into the bytes of a file, low byte first. The size helpers build up
// from one dimension to a face, a level and the whole level data, and that total sizes the pattern
// v9tData makes for a texture without its own bytes. v9tFile gathers the tagged records, writes a
// table of positions worked out ahead, then writes the heads and data they point at, so both
// passes must agree byte for byte.
void v9tPut(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// Halves per level and stops at 1: log2 3 gives 8, 4, 2, 1, 1. The test also keeps the unsigned
// subtraction from wrapping once level exceeds log2.
std::uint64_t v9tDim(std::uint32_t log2, std::uint32_t level) {
    return level >= log2 ? 1 : std::uint64_t{1} << (log2 - level);
}

bool v9tHasExtension(const std::string& version) {
    return version == "0600" || version == "1600" || version == "2600";
}

bool v9tLongHeader(const std::string& version) {
    return version == "0500" || v9tHasExtension(version);
}

// Has to match the head bytes v9tFile writes, since the positions of later textures are summed
// from it.
std::uint32_t v9tHeadBytes(const V9tFile& file, const V9tTexture& t) {
    return 8 + (t.extension && v9tHasExtension(file.version) ? t.extensionSize : 0);
}

}  // namespace

// Zero for a code outside the table makes the computed size of a 2D or cube texture 0, so its
// pattern is empty.
std::uint32_t v9tBitsPerPixel(std::uint32_t format) {
    switch (format) {
        case 0:
        case 1:
        case 2:
        case 5:
        case 31:
        case 33:
        case 35:
        case 64:
        case 105:
            return 32;
        case 3:
        case 65:
        case 76:
            return 64;
        case 4:
            return 128;
        case 6:
            return 4;
        case 7:
        case 8:
        case 15:
            return 8;
        case 20:
        case 25:
        case 26:
        case 27:
        case 106:
            return 16;
        default:
            return 0;
    }
}

bool v9tBlockCompressed(std::uint32_t format) {
    return (format >= 6 && format <= 8) || (format >= 16 && format <= 18) || format == 71 ||
           format == 72 || (format >= 80 && format <= 83) || (format >= 86 && format <= 102);
}

std::uint64_t v9tFaceBytes(const V9tTexture& t, std::uint32_t level) {
    const std::uint64_t w = v9tDim(t.log2Width, level);
    const std::uint64_t h = v9tDim(t.kind == 1 ? t.log2Width : t.log2Height, level);
    const std::uint64_t bpp = v9tBitsPerPixel(t.format);
    const bool blocks = v9tBlockCompressed(t.format);
    // Volume slices take one byte per texel, or a quarter of that when compressed, whatever the
    // bits per pixel.
    if (t.kind == 2) return blocks ? w * h / 4 : w * h;
    // The block case does not round up to whole blocks: 4x4 at 4 bits gives 4 * 2 * 4 / 4 = 8
    // bytes, 1x1 gives 0.
    return blocks ? w * (bpp / 2) * h / 4 : w * (bpp / 8) * h;
}

std::uint64_t v9tLevelBytes(const V9tTexture& t, std::uint32_t level) {
    if (t.kind > 2) return 0;
    const std::uint64_t copies = t.kind == 1 ? 6 : t.kind == 2 ? v9tDim(t.log2Depth, level) : 1;
    return v9tFaceBytes(t, level) * copies;
}

std::uint64_t v9tLevelOffset(const V9tTexture& t, std::uint32_t level) {
    std::uint64_t offset = 0;
    for (std::uint32_t i = 0; i < level; ++i) offset += v9tLevelBytes(t, i);
    return offset;
}

std::uint64_t v9tDataBytes(const V9tTexture& t) { return v9tLevelOffset(t, t.levels); }

std::vector<std::uint8_t> v9tData(const V9tTexture& t, std::size_t index) {
    if (!t.data.empty()) return t.data;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(v9tDataBytes(t)));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // i * 7 alone repeats every 256 bytes; i / 251 breaks that period, so in texture 0 byte 0
        // is 1 and byte 256 is 2. The index term starts texture 1 at 30.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + index * 29 + 1);
    }
    return bytes;
}

std::vector<std::uint8_t> v9tFile(const V9tFile& file) {
    const bool longHeader = v9tLongHeader(file.version);
    const std::uint32_t minimum = longHeader ? 28 : 20;
    const std::uint32_t headerSize = file.headerSize != 0 ? file.headerSize : minimum;
    const auto count = static_cast<std::uint32_t>(file.textures.size());

    std::vector<std::uint8_t> extra;
    for (const V9tTexture& t : file.textures) {
        for (const V9tTagged& r : t.tagged) {
            extra.push_back(static_cast<std::uint8_t>(r.key));
            extra.push_back(static_cast<std::uint8_t>(r.key >> 8));
            extra.push_back(static_cast<std::uint8_t>(r.words.size()));
            extra.push_back(r.lastFlag);
            for (std::uint32_t w : r.words) v9tPut(extra, w);
        }
    }

    std::vector<std::uint8_t> out = {'G', 'T', '9', 'V'};
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < file.version.size() ? file.version[i] : '0');
    v9tPut(out, file.unusedWord);
    v9tPut(out, headerSize);
    v9tPut(out, count);
    if (longHeader) {
        v9tPut(out, 0);
        v9tPut(out, static_cast<std::uint32_t>(extra.size()));
    }
    // Only grows: a header size below the fixed fields is stored as given but cuts nothing, and
    // the positions start from the real length.
    if (out.size() < headerSize) out.resize(headerSize, 0);

    // Heads follow the offset table and the extra block.
    std::uint64_t position = out.size() + std::uint64_t{count} * 4 + extra.size();
    // With a 28-byte header, two textures and no tagged records, the first head is at 28 + 2 * 4 =
    // 36; its 8 bytes and 16 bytes of data put the second at 60.
    for (std::size_t i = 0; i < file.textures.size(); ++i) {
        v9tPut(out, static_cast<std::uint32_t>(position));
        const V9tTexture& t = file.textures[i];
        // Takes the real data length, as a texture's own bytes need not match v9tDataBytes.
        position += v9tHeadBytes(file, t) + v9tData(t, i).size();
    }
    out.insert(out.end(), extra.begin(), extra.end());

    for (std::size_t i = 0; i < file.textures.size(); ++i) {
        const V9tTexture& t = file.textures[i];
        // The masks keep an oversized value out of its neighbour's bits; 16 tagged records would
        // store a count of 0.
        const std::uint32_t word0 = (t.kind & 15) | (t.levels & 15) << 4 | (t.format & 0xFF) << 8 |
                                    (t.log2Width & 15) << 16 | (t.log2Height & 15) << 20 |
                                    (t.log2Depth & 15) << 24 |
                                    static_cast<std::uint32_t>(t.tagged.size() & 15) << 28;
        v9tPut(out, word0);
        v9tPut(out, (t.sampler & 0x0FFFFFFFu) | (t.extension ? 1u << 28 : 0u));
        if (t.extension && v9tHasExtension(file.version)) {
            v9tPut(out, t.extensionSize);
            std::uint32_t bias;
            std::memcpy(&bias, &t.mipBias, 4);
            v9tPut(out, bias);
            v9tPut(out, (t.maxMipLevel & 15) | std::uint32_t{t.srgb} << 24);
            if (t.extensionSize > 12) out.resize(out.size() + (t.extensionSize - 12), 0);
        }
        const std::vector<std::uint8_t> data = v9tData(t, i);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// Log2 sizes of 2 and 2 with empty data give 28 + 4 + 8 + 64 = 104 bytes.
std::vector<std::uint8_t> v9tSingleTexture(std::uint32_t log2Width, std::uint32_t log2Height,
                                           std::vector<std::uint8_t> data) {
    V9tFile file;
    V9tTexture texture;
    texture.kind = 0;
    texture.levels = 1;
    texture.format = 1;
    texture.log2Width = log2Width;
    texture.log2Height = log2Height;
    texture.data = std::move(data);
    file.textures.push_back(std::move(texture));
    return v9tFile(file);
}

}  // namespace z64test
