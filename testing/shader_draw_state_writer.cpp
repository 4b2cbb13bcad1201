// The texture-stage layout and material record writers.
#include "testing/shader_draw_state_writer.h"

#include <algorithm>
#include <cstring>

namespace z64test {

namespace {

// Stores the low byte first; at + 1 must be inside the array, as nothing checks it. N lets it
// serve arrays of different sizes.
template <std::size_t N>
void putHalfAt(std::array<std::uint8_t, N>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putColour(std::array<std::uint8_t, kMaterialRecordBytes>& bytes, std::size_t at,
               const std::array<float, 4>& colour) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The float's bits are copied to an integer and split by shifts, so the output order
        // doesn't depend on the host: 1.0f is 3F800000 and is written 00 00 80 3F.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &colour[i], sizeof bits);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[at + 4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
}

}  // namespace

std::array<std::uint8_t, kStageLayoutBytes> shaderStageLayout(const ShaderStageLayout& layout) {
    // Zeroed first, so record slots that are not filled read as zeros.
    std::array<std::uint8_t, kStageLayoutBytes> out{};
    // An explicit count wins even if it disagrees with the list: two records with recordCount 20
    // store 20.
    const std::uint16_t count = layout.recordCount
                                    ? *layout.recordCount
                                    : static_cast<std::uint16_t>(layout.records.size());
    putHalfAt(out, kStageLayoutRecordCountField, count);
    putHalfAt(out, kStageLayoutStageCountField, layout.stageCount);
    // The signed index keeps its bit pattern, so -1 is stored as FF FF.
    putHalfAt(out, kStageLayoutSpecialField, static_cast<std::uint16_t>(layout.specialRecord));
    putHalfAt(out, 6, layout.word6);
    // Sixteen records end at 8 + 16 * 12 = 200, exactly the array's size; one more would write
    // past it. The stored count is not capped: 17 records store 17 but write 16.
    const std::size_t written = std::min(layout.records.size(), kStageLayoutMaxRecords);
    for (std::size_t i = 0; i < written; ++i) {
        const ShaderStageRecord& r = layout.records[i];
        // Record 2, for example, starts at 8 + 12 * 2 = 32.
        const std::size_t at = kStageLayoutRecordsField + kStageLayoutRecordBytes * i;
        putHalfAt(out, at + kStageRecordTextureField, r.textureIndex);
        putHalfAt(out, at + kStageRecordCoordinateField, r.coordinateSet);
        putHalfAt(out, at + kStageRecordCodeAField, r.codeA);
        putHalfAt(out, at + kStageRecordCodeBField, r.codeB);
        putHalfAt(out, at + kStageRecordOperationField, r.operation);
        putHalfAt(out, at + kStageRecordArgumentField, r.argument);
    }
    return out;
}

std::array<std::uint8_t, kMaterialRecordBytes> shaderMaterialRecord(
    const ShaderMaterial& material) {
    // Four colours of 16 bytes fill all 64 bytes, so material.drawStateWord is not part of the
    // result and must be passed on separately.
    std::array<std::uint8_t, kMaterialRecordBytes> out{};
    putColour(out, kMaterialDiffuseField, material.diffuse);
    putColour(out, kMaterialAmbientField, material.ambient);
    putColour(out, kMaterialSpecularField, material.specular);
    putColour(out, kMaterialEmissiveField, material.emissive);
    return out;
}

std::uint32_t shaderDrawStateWord(std::uint8_t diffuse, std::uint8_t ambient, std::uint8_t specular,
                                  std::uint8_t emissive, std::uint16_t high) {
    // Each value is masked before its shift so that it can't spill into the next nibble. Diffuse
    // 1, ambient 2, specular 3, emissive 4 and high 5 give 0x00054321; a diffuse of 0x1F counts as
    // 0xF.
    return (std::uint32_t{diffuse} & 0xF) | (std::uint32_t{ambient} & 0xF) << 4 |
           (std::uint32_t{specular} & 0xF) << 8 | (std::uint32_t{emissive} & 0xF) << 12 |
           std::uint32_t{high} << 16;
}

}  // namespace z64test
