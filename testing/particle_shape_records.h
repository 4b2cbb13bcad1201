// Writer of emission-shape records as the bytes they have inside a particle-system
// block: size, kind, the operation-row word (any value in the file), the 4 x 4 placement matrix
// and the kind's parameters from byte 80, then its derived values, which the writer computes
// on its own (double-precision cosines and tangents, single-precision squares and cubes) or
// leaves zero for the shape's updateDerived. Any field can be written wrong on request, so
// tests can build the records a check must refuse. Pure bytes: nothing here includes the
// graphics library. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

constexpr std::uint32_t kEmissionShapeWriterKinds = 12;

// Record size of a kind (124, 92, 112, 108, 108, 88, 96, 108, 92, 84, 80, 152); 0 outside 0..11.
std::uint32_t emissionShapeRecordSize(std::uint32_t kind);
// Parameter and derived words from byte 80 (11, 3, 8, 7, 7, 2, 4, 7, 3, 1, 0, 0); 0 outside.
std::uint32_t emissionShapeWordCount(std::uint32_t kind);
// Leading parameter words (6, 3, 5, 5, 4, 2, 4, 5, 3, 1, 0, 0); 0 outside.
std::uint32_t emissionShapeUserWordCount(std::uint32_t kind);
// The defaults the shape constructors write (userWordCount values).
std::vector<float> emissionShapeDefaultParameters(std::uint32_t kind);
// The derived values of a kind from its parameters (wordCount − userWordCount values; missing
// parameters count as the kind's defaults).
std::vector<float> emissionShapeDerivedValues(std::uint32_t kind,
                                              const std::vector<float>& parameters);

using ShapeMatrix = std::array<float, 16>;
ShapeMatrix shapeIdentityMatrix();
// Rows 0..2 scaled by sx, sy, sz; row 3 the translation (tx, ty, tz, 1).
ShapeMatrix shapeScaleTranslateMatrix(float sx, float sy, float sz, float tx = 0.0f,
                                      float ty = 0.0f, float tz = 0.0f);

struct EmissionShapeRecord {
    std::uint32_t kind = 0;
    // Written instead of the kind's size (a larger one also pads the record to it, unless
    // recordBytes is given).
    std::optional<std::uint32_t> size;
    // The record's length in bytes (default: the kind's size; 80 plus the words written for a
    // kind outside 0..11).
    std::optional<std::uint32_t> recordBytes;
    // Bytes 8..15: the operation row as found in the file (any value).
    std::uint64_t operationWord = 0;
    ShapeMatrix matrix = shapeIdentityMatrix();
    // The user parameters; missing ones take the kind's defaults.
    std::vector<float> parameters;
    // Compute the derived values (false: left zero, for updateDerived to fill).
    bool deriveValues = true;
    // Written over the derived values when given (a kind's whole derived column).
    std::optional<std::vector<float>> derived;
    // Kind 11: the two pointer words at bytes 80 and 88 (zero in a valid file) and the
    // texture-source description from byte 96 (zero-padded to the record's end).
    std::uint64_t textureWords[2] = {0, 0};
    std::vector<std::uint8_t> textureSource;
};

std::vector<std::uint8_t> emissionShapeRecord(const EmissionShapeRecord& record);
// Places the record into a block at a 4-byte boundary; answers its offset.
std::size_t placeEmissionShape(ParticleBlockWriter& block, const EmissionShapeRecord& record);

}  // namespace z64test
