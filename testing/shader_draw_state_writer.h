// Writers of the per-item draw state a model hands a shader: the 200-byte texture-stage
// layout, the 64-byte material record and its draw-state word. Little-endian; functions keep
// no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

// One 12-byte record of a texture-stage layout.
struct ShaderStageRecord {
    std::uint16_t textureIndex = 0;   // into the texture set
    std::uint16_t coordinateSet = 0;  // texture-coordinate set
    std::uint16_t codeA = 0;          // binding code, first half
    std::uint16_t codeB = 0;          // binding code, second half; in record 0 the stage kind
    std::uint16_t operation = 0, argument = 0;
};

// Records 0..stageCount-1 are texture stages; the rest are routed through their codes. The
// record count is records.size() unless recordCount says otherwise (to write a count the
// records do not back); at most 16 records are written.
struct ShaderStageLayout {
    std::uint16_t stageCount = 0;
    std::int16_t specialRecord = -1;  // the sphere-map record, -1: none
    std::uint16_t word6 = 0;          // not read by the shader
    std::vector<ShaderStageRecord> records;
    std::optional<std::uint16_t> recordCount;
};

constexpr std::size_t kStageLayoutBytes = 200;
constexpr std::size_t kStageLayoutRecordCountField = 0;
constexpr std::size_t kStageLayoutStageCountField = 2;
constexpr std::size_t kStageLayoutSpecialField = 4;
constexpr std::size_t kStageLayoutRecordsField = 8;
constexpr std::size_t kStageLayoutRecordBytes = 12;
constexpr std::size_t kStageLayoutMaxRecords = 16;
// Field offsets inside a record.
constexpr std::size_t kStageRecordTextureField = 0;
constexpr std::size_t kStageRecordCoordinateField = 2;
constexpr std::size_t kStageRecordCodeAField = 4;
constexpr std::size_t kStageRecordCodeBField = 6;
constexpr std::size_t kStageRecordOperationField = 8;
constexpr std::size_t kStageRecordArgumentField = 10;

std::array<std::uint8_t, kStageLayoutBytes> shaderStageLayout(const ShaderStageLayout& layout);

// A material: four colours of four floats, in record order. The draw-state word travels with
// the record to the shader.
struct ShaderMaterial {
    std::array<float, 4> diffuse{1, 1, 1, 1};
    std::array<float, 4> ambient{1, 1, 1, 1};
    std::array<float, 4> specular{0, 0, 0, 1};
    std::array<float, 4> emissive{0, 0, 0, 1};
    std::uint32_t drawStateWord = 0;
};

constexpr std::size_t kMaterialRecordBytes = 64;
constexpr std::size_t kMaterialDiffuseField = 0;
constexpr std::size_t kMaterialAmbientField = 16;
constexpr std::size_t kMaterialSpecularField = 32;
constexpr std::size_t kMaterialEmissiveField = 48;

std::array<std::uint8_t, kMaterialRecordBytes> shaderMaterialRecord(const ShaderMaterial& material);

// A draw-state word from its four control nibbles (diffuse, ambient, specular, emissive; only
// the low four bits of each are used) and the bits above them (from bit 16).
std::uint32_t shaderDrawStateWord(std::uint8_t diffuse, std::uint8_t ambient, std::uint8_t specular,
                                  std::uint8_t emissive, std::uint16_t high = 0);

}  // namespace z64test
