// Writer of emission-shape records: header, matrix, parameters and derived values as bytes.
#include "testing/particle_shape_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "testing/byte_writer.h"

namespace z64test {

namespace {

// Builds an emission-shape record from front to back: a 16-byte head, the 64-byte matrix, the
// parameters and then the values derived from them, with the length settled at the end. Tables
// indexed by kind hold the sizes and word counts, and kinds beyond them answer 0. Parameters are
// laid over the kind's defaults by position, both when they are written and when values are
// derived from them. Kind 11 takes a separate path, with two 64-bit words and a byte description
// in place of floats.
constexpr std::uint32_t kShapeRecordSizes[kEmissionShapeWriterKinds] = {
    124, 92, 112, 108, 108, 88, 96, 108, 92, 84, 80, 152};
// For kinds 0..10 the size above is 80 + 4 times this count, as in 80 + 4 * 11 = 124 for kind 0.
// Kind 11 does not follow this, as its bytes from 80 are not counted here.
constexpr std::uint32_t kShapeRecordWords[kEmissionShapeWriterKinds] = {11, 3, 8, 7, 7, 2,
                                                                        4,  7, 3, 1, 0, 0};
// The count above minus this one must equal the number of values emissionShapeDerivedValues
// returns: 11 - 6 = 5 for kind 0. The zero fill in emissionShapeRecord relies on that difference.
constexpr std::uint32_t kShapeRecordUserWords[kEmissionShapeWriterKinds] = {6, 3, 5, 5, 4, 2,
                                                                            4, 5, 3, 1, 0, 0};
constexpr float kShapeRecordPi = 3.1415927f;

float shapeRecordCos(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}
// The float limits ±3.1415927 lie slightly beyond ±π, so their tangents come out near ±8.7e-8
// rather than zero.
float shapeRecordTan(float angle) {
    return static_cast<float>(std::tan(static_cast<double>(angle)));
}

// The low half goes first: 0x0000000100000002 appends the word 2 and then the word 1.
void appendShapeRecordU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    appendWord(out, static_cast<std::uint32_t>(value));
    appendWord(out, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace

std::uint32_t emissionShapeRecordSize(std::uint32_t kind) {
    return kind < kEmissionShapeWriterKinds ? kShapeRecordSizes[kind] : 0;
}

std::uint32_t emissionShapeWordCount(std::uint32_t kind) {
    return kind < kEmissionShapeWriterKinds ? kShapeRecordWords[kind] : 0;
}

std::uint32_t emissionShapeUserWordCount(std::uint32_t kind) {
    return kind < kEmissionShapeWriterKinds ? kShapeRecordUserWords[kind] : 0;
}

std::vector<float> emissionShapeDefaultParameters(std::uint32_t kind) {
    const float pi = kShapeRecordPi;
    switch (kind) {
        case 0:
            return {0.0f, 100.0f, -pi, pi, 0.0f, pi};
        case 1:
            return {100.0f, 100.0f, 100.0f};
        case 2:
            return {0.0f, 100.0f, -pi, pi, 100.0f};
        case 3:
            return {100.0f, -pi, pi, 0.0f, pi};
        case 4:
            return {0.0f, 100.0f, -pi, pi};
        case 5:
            return {100.0f, 100.0f};
        case 6:
            return {100.0f, -pi, pi, 100.0f};
        case 7:
            return {0.0f, 100.0f, -pi, pi, 0.5235988f};
        case 8:
            return {100.0f, -pi, pi};
        case 9:
            return {100.0f};
        // Kinds 10 and 11 take no float parameters, and unknown kinds have no defaults.
        default:
            return {};
    }
}

std::vector<float> emissionShapeDerivedValues(std::uint32_t kind,
                                              const std::vector<float>& parameters) {
    std::vector<float> p = emissionShapeDefaultParameters(kind);
    // Values past the kind's count are ignored here. For kind 2, a single parameter 50 keeps the
    // outer radius of 100, so the first derived value is 10000 - 2500 = 7500.
    for (std::size_t i = 0; i < p.size() && i < parameters.size(); ++i) p[i] = parameters[i];
    switch (kind) {
        case 0:  // rInner, rOuter, φMin, φMax, θMin, θMax
            // The value for the upper angle comes before the one for the lower. With the default θ
            // range of 0 to π, the two cosines are -1 and then 1.
            return {p[1] * p[1] * p[1] - p[0] * p[0] * p[0], shapeRecordCos(p[5]),
                    shapeRecordCos(p[4]), shapeRecordTan(p[3]), shapeRecordTan(p[2])};
        case 2:  // rInner, rOuter, φMin, φMax, height
        case 4:  // rInner, rOuter, φMin, φMax
            return {p[1] * p[1] - p[0] * p[0], shapeRecordTan(p[3]), shapeRecordTan(p[2])};
        case 3:  // radius, φMin, φMax, θMin, θMax
            return {shapeRecordCos(p[4]), shapeRecordCos(p[3])};
        case 7:  // sInner, sOuter, φMin, φMax, halfAngle
            return {p[1] * p[1] - p[0] * p[0], shapeRecordCos(p[4])};
        default:
            return {};
    }
}

ShapeMatrix shapeIdentityMatrix() { return shapeScaleTranslateMatrix(1.0f, 1.0f, 1.0f); }

ShapeMatrix shapeScaleTranslateMatrix(float sx, float sy, float sz, float tx, float ty, float tz) {
    // The braces zero all sixteen elements, which leaves the off-diagonal ones at 0.
    ShapeMatrix m{};
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    m[15] = 1.0f;
    return m;
}

std::vector<std::uint8_t> emissionShapeRecord(const EmissionShapeRecord& record) {
    const std::uint32_t kind = record.kind;
    std::vector<std::uint8_t> out;
    appendWord(out, record.size.value_or(emissionShapeRecordSize(kind)));
    appendWord(out, kind);
    appendShapeRecordU64(out, record.operationWord);
    // Sixteen floats bring the buffer to byte 80, where the kind's own words begin.
    for (float v : record.matrix) appendFloat(out, v);

    if (kind == 11) {
        appendShapeRecordU64(out, record.textureWords[0]);
        appendShapeRecordU64(out, record.textureWords[1]);
        // The description starts at 96. More than 56 bytes of it make the record longer than the
        // kind's 152.
        out.insert(out.end(), record.textureSource.begin(), record.textureSource.end());
    } else {
        std::vector<float> words = emissionShapeDefaultParameters(kind);
        // Each value past the defaults is appended and moves the derived values back by four
        // bytes. Kind 3 with six parameters has them from 104 instead of 100.
        for (std::size_t i = 0; i < record.parameters.size(); ++i) {
            if (i < words.size()) {
                words[i] = record.parameters[i];
            } else {
                words.push_back(record.parameters[i]);  // a kind outside 0..11: as given
            }
        }
        std::vector<float> derived;
        // Explicit values win over computed ones, even when their number differs from the kind's.
        // Zeros are used only when neither is asked for.
        if (record.derived) {
            derived = *record.derived;
        } else if (record.deriveValues) {
            // The given parameters are enough here, since the callee fills in the defaults itself.
            derived = emissionShapeDerivedValues(kind, record.parameters);
        } else {
            derived.assign(emissionShapeWordCount(kind) - emissionShapeUserWordCount(kind), 0.0f);
        }
        for (float v : words) appendFloat(out, v);
        for (float v : derived) appendFloat(out, v);
    }

    // An explicit length is final and may cut the record short. Otherwise the record is at least
    // the kind's size and never shorter than the bytes written.
    std::size_t length = record.recordBytes.value_or(
        std::max<std::size_t>(emissionShapeRecordSize(kind), out.size()));
    // Only a larger size word lengthens the record: kind 9 with size 100 grows from 84 to 100
    // bytes, while size 40 leaves it at 84.
    if (!record.recordBytes && record.size && *record.size > length) length = *record.size;
    out.resize(length, 0);
    return out;
}

std::size_t placeEmissionShape(ParticleBlockWriter& block, const EmissionShapeRecord& record) {
    return block.place(emissionShapeRecord(record), 4);
}

}  // namespace z64test
